/*
 * Holds the till's cart and the prompts around it, and routes each change through setters that
 * compare before storing and emit only on a real change. Adding goes from addIfSellable or
 * submitSearch to addToCart, which hands measured products to a pending prompt that addMeasured
 * answers. Each change is tried on a copy of the cart, which is stored through setCart only when
 * the cart accepts it. The recalled held sale is tracked by id alone and fetched again whenever
 * checkout, hold or discard needs it; each of these clears that id before emptying the cart.
 */
#include "ViewModels/POSViewModel.h"

#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/HeldSale.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/Staff.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/InventoryError.h"
#include "Services/SalesService.h"
#include "Services/SessionStore.h"
#include "Services/StaffService.h"
#include "Services/TillError.h"
#include "Utilities/TextCase.h"
#include "ViewModels/ProductSearchText.h"

#include <algorithm>

POSViewModel::POSViewModel(const SessionStore& session, QObject* parent) : QObject(parent), m_session(session) {}

void POSViewModel::setCart(const Cart& cart)
{
    // A cart taken from a held sale whose lines have all gone, however they went, is no longer that
    // sale's: the held sale goes back to Held Sales as it was held, and the till starts afresh, so
    // nothing of it (customer, discount, points, approvals) goes into the next sale, which is its own.
    if (m_recalledHeldSaleID && cart.lines.empty()) {
        // The id is reset here directly, not through setRecalledHeldSaleID, so
        // recalledHeldSaleChanged is emitted by hand after cartChanged, even when the cart was
        // already empty.
        m_recalledHeldSaleID.reset();
        // Worked out before the overwrite, since afterwards the two would always compare equal.
        const bool changed = !(m_cart == Cart());
        m_cart = Cart();
        if (changed)
            emit cartChanged();
        emit recalledHeldSaleChanged();
        return;
    }
    if (m_cart == cart)
        return;
    m_cart = cart;
    emit cartChanged();
}

void POSViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    // The lowered copy is refreshed only here, so each filter call compares against it without
    // lowering again; the text must be set through this setter.
    m_loweredSearchText = TextCase::lowercased(text);
    emit searchTextChanged();
}

void POSViewModel::setSelectedCategoryID(const std::optional<QUuid>& id)
{
    if (m_selectedCategoryID == id)
        return;
    m_selectedCategoryID = id;
    emit selectedCategoryIDChanged();
}

void POSViewModel::setErrorMessage(const std::optional<QString>& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void POSViewModel::setLastCompletedSale(Sale* sale)
{
    if (m_lastCompletedSale == sale)
        return;
    m_lastCompletedSale = sale;
    emit lastCompletedSaleChanged();
}

void POSViewModel::setPendingRecall(HeldSale* heldSale)
{
    if (m_pendingRecall == heldSale)
        return;
    m_pendingRecall = heldSale;
    emit pendingRecallChanged();
}

void POSViewModel::setPendingMeasuredProduct(Product* product)
{
    if (m_pendingMeasuredProduct == product)
        return;
    m_pendingMeasuredProduct = product;
    emit pendingMeasuredProductChanged();
}

void POSViewModel::setEditingQuantityLineID(const std::optional<QUuid>& id)
{
    if (m_editingQuantityLineID == id)
        return;
    m_editingQuantityLineID = id;
    emit editingQuantityLineIDChanged();
}

void POSViewModel::setRecalledHeldSaleID(const std::optional<QUuid>& id)
{
    if (m_recalledHeldSaleID == id)
        return;
    m_recalledHeldSaleID = id;
    emit recalledHeldSaleChanged();
}

HeldSale* POSViewModel::recalledHeldSale(AppEnvironment& environment) const
{
    if (!m_recalledHeldSaleID)
        return nullptr;
    // Fetched by id at each call, not cached, so callers see the held sale as the store has it
    // now.
    return environment.modelContext().first<HeldSale>(FetchDescriptor<HeldSale>{}.where(QStringLiteral("id"), *m_recalledHeldSaleID));
}

std::vector<Product*> POSViewModel::filteredProducts(const std::vector<Product*>& products) const
{
    std::vector<Product*> out;
    for (Product* p : products)
        if (p && passesFilter(*p))
            out.push_back(p);
    return out;
}

bool POSViewModel::passesFilter(const Product& p) const
{
    // The product's search text is built only when there is something to search for; with an empty
    // search, passesCategoryAndSearch never reads the empty view it gets.
    return p.isActive()
        && passesCategoryAndSearch(p, m_searchText.isEmpty() ? QString() : ProductSearchText::of(p, ProductSearchText::Letters::Lowered));
}

bool POSViewModel::passesCategoryAndSearch(const Product& p, QStringView searchText) const
{
    if (!m_searchText.isEmpty()) {
        // The barcode first: a scanned code is found there without comparing letters.
        const bool found = ProductSearchText::finds(
            p, searchText, ProductSearchText::Letters::Lowered,
            m_searchText.contains(ProductSearchText::gap) || m_loweredSearchText.contains(ProductSearchText::gap),
            [this](QStringView barcode) { return barcode.contains(m_searchText); },
            [this](QStringView nameOrSku) { return nameOrSku.contains(m_loweredSearchText); });
        if (!found)
            return false;
    }
    // With no category chosen, every product that got this far passes; with one chosen, a product
    // with no category is refused.
    return !m_selectedCategoryID || (p.category() && p.category()->id() == *m_selectedCategoryID);
}

bool POSViewModel::searchNarrows(const QString& before) const
{
    // A match is found in the lower-cased name or SKU, or in the barcode as typed; a search in
    // plain ASCII and one beyond it are matched in different ways, so one does not narrow the other.
    const QString lowered = TextCase::lowercased(before);
    // A text counts as ASCII when every code unit is below 0x80; an empty text counts too, as
    // all_of over nothing is true.
    const auto ascii = [](const QString& t) { return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80; }); };
    // For example, "co" then "cof" narrows, as both are ASCII and contained; "caf" then "café"
    // does not, because the ASCII test differs, so the list is filtered anew.
    return m_searchText.contains(before) && m_loweredSearchText.contains(lowered) && ascii(lowered) == ascii(m_loweredSearchText);
}

bool POSViewModel::checkTillOpen()
{
    if (m_session.currentTillShift())
        return true;
    setErrorMessage(TillError(TillError::Kind::noOpenShift).message());
    return false;
}

void POSViewModel::addIfSellable(Product* product)
{
    // A null product is dropped with no message; the till check comes before the active check, so
    // a closed till's message wins.
    if (!product || !checkTillOpen())
        return;
    if (!product->isActive()) {
        setErrorMessage(product->name() + QStringLiteral(" is inactive and cannot be sold."));
        return;
    }
    addToCart(product);
}

void POSViewModel::addToCart(Product* product)
{
    if (!product || !checkTillOpen())
        return;
    // Nothing is added here; the amount comes back through addMeasured.
    if (SellingUnits::isMeasured(product->sellingUnit())) {
        setPendingMeasuredProduct(product);
        return;
    }
    Cart cart = m_cart;
    // A refusal is judged on what the line would hold, not on the 1 added: a line holding 2.5 of a
    // whole-unit product gives 3.5, and so the whole-number message.
    if (cart.addOrIncrement(product, 1))
        setCart(cart);
    else
        setErrorMessage(refusedQuantityMessage(*product, quantityAfterAdding(cart, *product, 1)));
}

void POSViewModel::submitSearch(const std::vector<Product*>& products)
{
    const QString query = m_searchText.trimmed();
    // The empty check comes first, so a blank submit shows no till message.
    if (query.isEmpty() || !checkTillOpen())
        return;
    const QString lowered = TextCase::lowercased(query);
    for (Product* p : products) {
        if (!p)
            continue;
        if (p->barcode() == query || TextCase::lowercased(p->sku()) == lowered) {
            // The search text is cleared before adding, even when addIfSellable then refuses an
            // inactive product; with no match, the text stays and no message is shown.
            setSearchText(QString());
            addIfSellable(p);
            return;
        }
    }
}

double POSViewModel::quantityAfterAdding(const Cart& cart, const Product& product, double quantity)
{
    for (const CartLine& line : cart.lines)
        if (line.product && line.product->id() == product.id())
            return line.quantity + quantity;
    return quantity;
}

QString POSViewModel::refusedQuantityMessage(const Product& product, double quantity)
{
    // The sign is checked first, so -1 gets the invalid-quantity message even for a whole-unit
    // product, while 1.5 of a whole-unit product gets the whole-number one.
    if (quantity > 0 && !Quantity::fitsUnit(quantity, product.sellingUnit()))
        return InventoryError::notWholeNumber().message();
    return InventoryError::invalidQuantity().message();
}

void POSViewModel::addMeasured(Product* product, double quantity)
{
    // The prompt is closed before any check, so a refused or cancelled amount still dismisses it;
    // !(quantity > 0) also turns away NaN.
    setPendingMeasuredProduct(nullptr);
    if (!product || !(quantity > 0) || !checkTillOpen())
        return;
    Cart cart = m_cart;
    if (cart.addOrIncrement(product, quantity))
        setCart(cart);
    else
        setErrorMessage(refusedQuantityMessage(*product, quantityAfterAdding(cart, *product, quantity)));
}

void POSViewModel::setQuantity(const QUuid& lineID, double quantity)
{
    // The editor closes whatever the outcome.
    setEditingQuantityLineID(std::nullopt);
    Cart cart = m_cart;
    // An id with no line in the cart is refused silently; a line without a product falls back to
    // the invalid-quantity message.
    if (cart.updateQuantity(lineID, quantity))
        setCart(cart);
    else if (const CartLine* line = cart.line(lineID))
        setErrorMessage(line->product ? refusedQuantityMessage(*line->product, quantity) : InventoryError::invalidQuantity().message());
}

Sale* POSViewModel::checkout(const std::vector<PaymentInput>& payments, AppEnvironment& environment)
{
    // A sale belongs to the shift it was taken in.
    if (!m_session.currentTillShift())
        throw TillError(TillError::Kind::noOpenShift);
    // The second argument says whether any active staff exist; a refusal throws before the sale
    // service runs, leaving the cart and the recall untouched.
    StaffService::checkStaff(m_cart, !environment.staffService().activeStaff().empty());
    // The sale service also writes the sale's audit entries, in the same save as the sale.
    Sale* sale = environment.salesService().checkout(m_cart, payments, m_session.currentUser(), m_session.currentTillShift(), m_session.settings(),
                                                     recalledHeldSale(environment));
    setLastCompletedSale(sale);
    // The id is cleared before the cart is emptied, so setCart takes its plain path rather than
    // its recall-ending branch; neither runs if the service threw.
    setRecalledHeldSaleID(std::nullopt);
    setCart(Cart());
    return sale;
}

void POSViewModel::ringUp(const Appointment& appointment, AppEnvironment& environment)
{
    // A booking is sold once: the sale that already carries it is the one to finish.
    if (!m_cart.lines.empty() && m_cart.appointmentID == appointment.id())
        return;
    if (!m_cart.lines.empty()) {
        setErrorMessage(QStringLiteral("Finish or hold the sale in progress first, then Ring Up the appointment."));
        return;
    }
    try {
        HeldSale* held = environment.modelContext().first<HeldSale>(FetchDescriptor<HeldSale>{}
                                                                        .where(QStringLiteral("appointmentID"), appointment.id())
                                                                        .where(QStringLiteral("statusRaw"), QStringLiteral("active")));
        // An active held sale carrying this booking is brought back instead of building a second
        // cart for it.
        const Cart cart = held ? SalesService::recallForSale(*held) : environment.staffService().cart(appointment);
        // Its held sale stays held until the booking's sale (or a hold or a discard) ends it.
        setRecalledHeldSaleID(held ? std::optional<QUuid>(held->id()) : std::nullopt);
        setCart(cart);
    } catch (const DravikError& e) {
        setErrorMessage(e.message());
    }
}

void POSViewModel::holdCurrentSale(AppEnvironment& environment)
{
    // The recalled held sale is passed in so the same save ends it; the id and the cart are reset
    // only once hold returns.
    environment.salesService().hold(m_cart, m_session.currentUser(), QString(), std::nullopt, recalledHeldSale(environment));
    setRecalledHeldSaleID(std::nullopt);
    setCart(Cart());
}

void POSViewModel::recall(HeldSale* heldSale, AppEnvironment& /*environment*/)
{
    // Any replace-cart prompt is dismissed first, whether or not the recall then goes ahead.
    if (m_pendingRecall)
        setPendingRecall(nullptr);
    if (!heldSale || !checkTillOpen())
        return;
    try {
        // If recallForSale throws, neither the id nor the cart changes.
        const Cart cart = SalesService::recallForSale(*heldSale);
        // Nothing is written here: the held sale whose cart this replaces is simply held again,
        // and this one stays held until its cart is sold, held or thrown away.
        setRecalledHeldSaleID(heldSale->id());
        // A held sale whose cart comes back with no lines is set above and then at once forgotten
        // by setCart's empty-cart rule.
        setCart(cart);
    } catch (const DravikError& e) {
        setErrorMessage(e.message());
    }
}

void POSViewModel::discardCart(AppEnvironment& environment)
{
    // With no recall, or one the store does not return, only the cart is emptied.
    if (HeldSale* held = recalledHeldSale(environment))
        environment.salesService().discardRecalled(*held);
    setRecalledHeldSaleID(std::nullopt);
    setCart(Cart());
}

void POSViewModel::clearError() { setErrorMessage(std::nullopt); }

bool POSViewModel::shouldOpenDrawer(const AppSettings* settings, const std::vector<PaymentInput>& payments)
{
    // A null settings opens nothing, and both drawer switches must be on; then any one cash
    // payment is enough, so card plus cash opens the drawer while card alone does not.
    if (!settings || !settings->cashDrawerEnabled() || !settings->cashDrawerOpenOnCashSale())
        return false;
    return std::any_of(payments.begin(), payments.end(), [](const PaymentInput& p) { return p.method == PaymentMethodType::cash; });
}
