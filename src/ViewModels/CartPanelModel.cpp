/*
 * Gives the point-of-sale cart panel its texts and its actions on the POSViewModel's cart. Reads
 * format the lines and totals from Cart::calculation, using the session's tax setting and currency
 * symbol. Each change copies the cart, edits the copy and hands it back through setCart only when
 * the edit succeeded. Discounts, price changes and No Sale can need approval: they are packed into
 * an ApprovalRequest that ask stores and announces, and the sheet later calls perform or onCancel.
 * A StoreWatch signals storeChanged when settings, products, customers or staff change, and
 * re-reads the active staff when staff change.
 */
#include "ViewModels/CartPanelModel.h"

#include "Models/AppSettings.h"
#include "Models/AuditEntry.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Models/Staff.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/ApprovalService.h"
#include "Services/Cart.h"
#include "Services/CashDrawerError.h"
#include "Services/CashDrawerOpening.h"
#include "Services/DeviceJob.h"
#include "Services/DeviceNotices.h"
#include "Services/ProductFormatting.h"
#include "Services/ReceiptData.h"
#include "Services/SalesError.h"
#include "Services/SessionStore.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Currency.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/DecimalText.h"
#include "Utilities/Rounding.h"
#include "ViewModels/ApprovalSummaries.h"
#include "ViewModels/CustomerPickerModel.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

#include <cmath>

namespace {

// Two decimal places, so 2.5 reads as "2.50".
QString cartPanelFixed2(double value) { return QString::fromStdString(DecimalText::fixed(value, 2)); }

const CartLine* cartPanelLine(const Cart& cart, const QUuid& lineID) { return cart.line(lineID); }

} // namespace

// The customer picker gets a context only when there is an environment. Without one, the
// constructor stops after filling the sale discount field, leaving no store watch and no staff
// list.
CartPanelModel::CartPanelModel(POSViewModel& viewModel, SessionStore& session, AppEnvironment* environment, QObject* parent)
    : QObject(parent), m_viewModel(viewModel), m_session(session), m_environment(environment),
      m_customerPicker(new CustomerPickerModel(viewModel, environment ? &environment->modelContext() : nullptr, this))
{
    // The sale discount field starts from the cart's current sale discount.
    refillSaleDiscountText();
    if (!m_environment)
        return;
    m_watch = new StoreWatch(&m_environment->modelContext(),
                             {AppSettings::entityDescriptor().name, Product::entityDescriptor().name, Customer::entityDescriptor().name,
                              StaffMember::entityDescriptor().name},
                             [this](const QStringList& changed) {
                                 // Staff are re-read only when staff records changed; every
                                 // watched change still emits storeChanged.
                                 if (changed.contains(StaffMember::entityDescriptor().name))
                                     readStaff();
                                 emit storeChanged();
                             },
                             this);
    readStaff();
}

CartPanelModel::~CartPanelModel() = default;

void CartPanelModel::readStaff()
{
    // Only active staff, sorted by name in the locale's text order.
    FetchDescriptor<StaffMember> staff;
    staff.where(QStringLiteral("isActive"), true).sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized));
    try {
        m_activeStaff = m_environment->modelContext().fetch<StaffMember>(staff);
    } catch (const StoreError& e) {
        // The staff stay as they were; the next change tries again.
        qCWarning(lcViewModels) << "The staff could not be read for the cart:" << e.message();
    }
}

// Without a settings record, prices are treated as excluding tax.
bool CartPanelModel::taxInclusive() const { return m_session.settings() && m_session.settings()->taxInclusivePricing(); }

QString CartPanelModel::currencySymbol() const
{
    // Without a settings record a fixed symbol is shown.
    return m_session.settings() ? m_session.settings()->currencySymbol() : QStringLiteral("₵");
}

bool CartPanelModel::saleActionsEnabled() const { return !m_viewModel.cart().lines.empty(); }

QString CartPanelModel::customerLabel(const Cart& cart)
{
    const Customer* customer = cart.customer();
    if (!customer)
        return QStringLiteral("Add Customer");
    // Fewer than one point shows the name alone; 12 points show the name, a dot and "12 pts".
    if (customer->loyaltyPoints() < 1)
        return customer->name();
    return customer->name() + QStringLiteral(" · ") + QString::number(customer->loyaltyPoints()) + QStringLiteral(" pts");
}

QString CartPanelModel::heldSalesLabel(int heldSaleCount)
{
    // Zero or a negative count gives the bare label.
    if (heldSaleCount >= 1)
        return QStringLiteral("Held Sales (") + QString::number(heldSaleCount) + QLatin1Char(')');
    return QStringLiteral("Held Sales");
}

CartLineRowText CartPanelModel::lineRow(const CartLine& line, double lineTotal, const QString& symbol)
{
    CartLineRowText row;
    // A line without a product is treated as sold each and shows an empty name.
    const SellingUnit unit = line.product ? line.product->sellingUnit() : SellingUnit::each;
    row.name = line.product ? line.product->name() : QString();
    row.unitPrice = Currency::format(line.unitPrice(), symbol);
    // Any unit other than each adds its short name after the price.
    if (unit != SellingUnit::each)
        row.unitPrice += QStringLiteral(" / ") + SellingUnits::shortName(unit);
    row.priceChanged = line.priceOverride.has_value();
    // Shown for a discount of a cent or more: 0.004 off is no discount to the cashier.
    if (Currency::shownCents(line.lineDiscount) > 0)
        row.discountNote = Currency::deduction(line.lineDiscount, symbol) + QStringLiteral(" disc.");
    row.measured = SellingUnits::isMeasured(unit);
    // Measured quantities are formatted with their unit, all others as a plain count.
    row.quantity = row.measured ? Quantity::format(line.quantity, unit) : Quantity::format(line.quantity);
    row.lineTotal = Currency::format(lineTotal, symbol);
    row.quantityMenuTitle = row.measured ? QStringLiteral("Change Amount…") : QStringLiteral("Change Quantity…");
    // staffAssigned follows the staff id, while the label follows the stored name.
    row.staffLabel = line.staffName.isEmpty() ? QStringLiteral("Who?") : line.staffName;
    row.staffAssigned = line.staffID.has_value();
    return row;
}

std::vector<CartLineRowText> CartPanelModel::lineRows() const
{
    const Cart& cart = m_viewModel.cart();
    // The calculation is done once for all the rows.
    const CartCalculation calculation = cart.calculation(taxInclusive());
    const QString symbol = currencySymbol();
    std::vector<CartLineRowText> rows;
    rows.reserve(cart.lines.size());
    for (size_t i = 0; i < cart.lines.size(); ++i) {
        const CartLine& line = cart.lines[i];
        // If the calculation holds fewer lines than the cart, the line's gross amount is shown as
        // its total.
        rows.push_back(lineRow(line, i < calculation.lines.size() ? calculation.lines[i].lineTotal : line.grossAmount(), symbol));
    }
    return rows;
}

std::vector<CartTotalsRow> CartPanelModel::totalsRows(const Cart& cart, bool taxInclusive, const QString& symbol)
{
    // Subtotal and tax rows are always present. The line discount and points rows appear only when
    // they come to at least a shown cent, so 0.004 of line discounts adds no row.
    const CartCalculation c = cart.calculation(taxInclusive);
    std::vector<CartTotalsRow> rows;
    rows.push_back({QStringLiteral("Subtotal"), Currency::format(c.subtotal, symbol)});
    if (Currency::shownCents(c.lineDiscountTotal) > 0)
        rows.push_back({QStringLiteral("Line Discounts"), Currency::deduction(c.lineDiscountTotal, symbol)});
    if (Currency::shownCents(c.pointsDiscount) > 0)
        rows.push_back({QStringLiteral("Points (") + QString::number(cart.pointsToRedeem) + QLatin1Char(')'),
                        Currency::deduction(c.pointsDiscount, symbol)});
    rows.push_back({ReceiptData::taxRowLabel(QStringLiteral("Tax"), taxInclusive), Currency::format(c.taxTotal, symbol)});
    return rows;
}

std::vector<CartTotalsRow> CartPanelModel::totalsRows() const { return totalsRows(m_viewModel.cart(), taxInclusive(), currencySymbol()); }

QString CartPanelModel::totalText() const { return Currency::format(m_viewModel.cart().calculation(taxInclusive()).total, currencySymbol()); }

// The edit works on a copy, and setCart is called only when the change returns true, so a refused
// change leaves the view model's cart as it was.
void CartPanelModel::updateCart(const std::function<bool(Cart&)>& change)
{
    Cart cart = m_viewModel.cart();
    if (change(cart))
        m_viewModel.setCart(cart);
}

double CartPanelModel::stepped(const CartLine& line, bool up)
{
    if (line.product && !SellingUnits::allowsFractions(line.product->sellingUnit())) {
        // At three places, as the quantity is shown: 2.0004 pieces are 2, and step to 3 or 1.
        const double shown = Rounding::quantity(line.quantity);
        // Steps land on whole numbers: a quantity of 2.6 steps up to floor(2.6) + 1 = 3 and down
        // to ceil(2.6) - 1 = 2.
        return up ? std::floor(shown) + 1 : std::ceil(shown) - 1;
    }
    // Units that allow fractions step by one whole unit from where they are; Cart::updateQuantity
    // decides whether the result is taken.
    return up ? line.quantity + 1 : line.quantity - 1;
}

void CartPanelModel::increment(const QUuid& lineID)
{
    updateCart([&](Cart& cart) {
        // A line no longer in the cart makes the change return false, so nothing is set.
        const CartLine* line = cart.line(lineID);
        return line && cart.updateQuantity(lineID, stepped(*line, true));
    });
}

void CartPanelModel::decrement(const QUuid& lineID)
{
    updateCart([&](Cart& cart) {
        const CartLine* line = cart.line(lineID);
        return line && cart.updateQuantity(lineID, stepped(*line, false));
    });
}

void CartPanelModel::remove(const QUuid& lineID)
{
    updateCart([&](Cart& cart) {
        // Reported as a change whether or not the line was present.
        cart.removeLine(lineID);
        return true;
    });
}

void CartPanelModel::chooseStaff(const QUuid& lineID, const StaffMember* staff)
{
    updateCart([&](Cart& cart) {
        cart.setStaff(lineID, staff);
        return true;
    });
}

QString CartPanelModel::discountTextFor(const QUuid& lineID) const
{
    const CartLine* line = cartPanelLine(m_viewModel.cart(), lineID);
    // A missing line shows "0.00".
    return cartPanelFixed2(line ? line->lineDiscount : 0);
}

QString CartPanelModel::priceTextFor(const QUuid& lineID) const
{
    const CartLine* line = cartPanelLine(m_viewModel.cart(), lineID);
    return cartPanelFixed2(line ? line->unitPrice() : 0);
}

QString CartPanelModel::usualPriceText(const QUuid& lineID) const
{
    const CartLine* line = cartPanelLine(m_viewModel.cart(), lineID);
    if (!line || !line->product)
        return QString();
    // Empty when the line or its product is missing, so no usual price is offered.
    return QStringLiteral("Usual price ") + ProductFormatting::priceLabel(*line->product, currencySymbol());
}

void CartPanelModel::applyLineDiscount(const QUuid& lineID, const QString& text)
{
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::money);
    // A blank field passes. Text that is not an amount posts the message and stops here.
    if (refusedTyped(typed, SalesError(SalesError::Kind::invalidDiscount).message()))
        return;
    // An empty field takes the discount off.
    const double amount = typed.value.value_or(0);
    // No revert is given, so cancelling the approval runs nothing for a line discount.
    applyDiscount([lineID, amount](Cart& cart) { return cart.setLineDiscount(lineID, amount); }, {});
}

void CartPanelModel::setSaleDiscountText(const QString& text)
{
    if (m_saleDiscountText == text)
        return;
    m_saleDiscountText = text;
    emit saleDiscountTextChanged();
}

void CartPanelModel::refillSaleDiscountText()
{
    const double current = m_viewModel.cart().saleDiscount;
    // A zero discount leaves the field empty; 5 shows as "5.00".
    setSaleDiscountText(current == 0 ? QString() : cartPanelFixed2(current));
}

void CartPanelModel::applySaleDiscount()
{
    // The field loses the focus to the approval sheet; the request already waiting stands.
    if (m_approvalRequest)
        return;
    const DecimalInput::Typed typed = DecimalInput::readTyped(m_saleDiscountText, DecimalInput::money);
    // No amount of money: the field goes back to the cart's discount, the message saying why.
    if (refusedTyped(typed, SalesError(SalesError::Kind::invalidDiscount).message())) {
        refillSaleDiscountText();
        return;
    }
    double amount = typed.value.value_or(0);
    // Negative amounts and NaN become 0. The negated comparison catches NaN, which fails every
    // comparison.
    if (!(amount > 0))
        amount = 0;
    // An amount equal to the cart's to the cent is not applied again and asks for no approval.
    if (Rounding::sameCents(amount, m_viewModel.cart().saleDiscount))
        return;
    applyDiscount(
        [amount](Cart& cart) {
            cart.saleDiscount = amount;
            return true;
        },
        [this] { refillSaleDiscountText(); });
}

// The change is tried on a copy first; a refused change stops here. When no approval is needed,
// the copy is set at once. Otherwise the request keeps the change itself, not the copy:
// proposedNow applies it again to the cart as it is whenever the summary is redrawn or the
// approval arrives.
void CartPanelModel::applyDiscount(const std::function<bool(Cart&)>& change, std::function<void()> revert)
{
    Cart proposed = m_viewModel.cart();
    if (!change(proposed))
        return;
    const AppSettings* settings = m_session.settings();
    const User* user = m_session.currentUser();
    if (!ApprovalService::discountNeedsApproval(proposed, user, settings)) {
        m_viewModel.setCart(proposed);
        return;
    }
    ApprovalRequest request;
    request.action = AuditAction::discount;
    // Without a settings record the rules still ask (they fail closed), but there is no limit to name.
    request.summary = ApprovalSummaries::discount(proposed, settings, currencySymbol());
    // An item scanned while the sheet is open goes into the sale: the summary tells of the sale as
    // it is, and the approval gives the discount to that sale, the item in it.
    const auto proposedNow = [this, change] {
        Cart now = m_viewModel.cart();
        change(now);
        return now;
    };
    // The second function redraws the summary on each cartChanged. context is the connection's
    // receiver, so the connection ends when that object is destroyed.
    request.followedSummary = {[this, proposedNow] { return ApprovalSummaries::discount(proposedNow(), m_session.settings(), currencySymbol()); },
                               [this](QObject* context, std::function<void()> changed) {
                                   connect(&m_viewModel, &POSViewModel::cartChanged, context, std::move(changed));
                               }};
    // A PIN is needed and a reason is asked for, but it may be left empty.
    request.needsPIN = true;
    request.askReason = true;
    request.reasonRequired = false;
    request.onCancel = std::move(revert);
    request.perform = [this, proposedNow](User* approver, const QString& reason) {
        // The approval is recorded on the cart before it is set. With no approver, the name is
        // empty.
        Cart approved = proposedNow();
        approved.recordDiscountApproval(approver ? approver->name() : QString(), reason);
        m_viewModel.setCart(approved);
    };
    ask(std::move(request));
}

void CartPanelModel::applyPriceText(const QUuid& lineID, const QString& text)
{
    const CartLine* line = cartPanelLine(m_viewModel.cart(), lineID);
    const double current = line ? line->unitPrice() : 0;
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::money);
    if (refusedTyped(typed, SalesError(SalesError::Kind::invalidPrice).message()))
        return;
    // A blank field keeps the line's current price; a missing line counts as 0.
    changePrice(lineID, typed.value.value_or(current));
}

bool CartPanelModel::refusedTyped(const DecimalInput::Typed& typed, const QString& fieldMessage)
{
    // Only text that is neither blank nor a readable amount is refused, with the field's message
    // passed to typed.message.
    if (typed.isBlank() || typed.value)
        return false;
    m_viewModel.setErrorMessage(typed.message(fieldMessage));
    return true;
}

void CartPanelModel::changePrice(const QUuid& lineID, double price)
{
    const CartLine* line = cartPanelLine(m_viewModel.cart(), lineID);
    if (!line)
        return;
    // NaN and negatives become 0 before rounding to money, so -3 becomes 0. An amount outside
    // AmountLimits::isMoney is dropped without a message.
    const double newPrice = Rounding::money(std::isnan(price) ? 0.0 : std::max(price, 0.0));
    if (!AmountLimits::isMoney(newPrice))
        return;
    const Product* product = line->product;
    // A line without a product is compared against a catalogue price of 0.
    const double catalogue = product ? product->sellingPrice() : 0;
    // Approval is asked for only when the price differs from the catalogue price to the cent and
    // the rules require it for this user. Setting the catalogue price back goes straight to the
    // cart.
    if (!Rounding::sameCents(newPrice, catalogue)
        && ApprovalService::needsApproval(AuditAction::priceChange, m_session.currentUser(), m_session.settings())) {
        ApprovalRequest request;
        request.action = AuditAction::priceChange;
        request.summary = ApprovalSummaries::priceChange(product, newPrice, currencySymbol());
        request.needsPIN = true;
        request.askReason = true;
        request.reasonRequired = false;
        // The price fixed when asking is applied once approved, together with the approver's name
        // and the reason.
        request.perform = [this, lineID, newPrice](User* approver, const QString& reason) {
            updateCart([&](Cart& cart) { return cart.setPrice(lineID, newPrice, approver ? approver->name() : QString(), reason); });
        };
        ask(std::move(request));
        return;
    }
    // No approval was needed, so the price is set with an empty approver and reason.
    updateCart([&](Cart& cart) { return cart.setPrice(lineID, newPrice, QString(), QString()); });
}

QString CartPanelModel::noSaleSummary()
{
    return QStringLiteral("Opens the cash drawer without a sale — for example to give change. It's recorded in the Audit Log with the reason.");
}

void CartPanelModel::requestNoSale()
{
    ApprovalRequest request;
    request.action = AuditAction::noSale;
    request.summary = noSaleSummary();
    // A reason is always required; a PIN only when the rules ask for it for this user.
    request.needsPIN = ApprovalService::needsApproval(AuditAction::noSale, m_session.currentUser(), m_session.settings());
    request.askReason = true;
    request.reasonRequired = true;
    request.perform = [this](User* approver, const QString& reason) {
        // Without an environment there is no drawer, and perform does nothing.
        if (!m_environment)
            return;
        const AppSettings* settings = m_session.settings();
        if (!settings || !settings->cashDrawerEnabled())
            throw CashDrawerError::notConfigured();
        // A drawer that can't open says so in the sheet. The kick itself runs off the window's
        // thread; the entry is written once the drawer has been told to open. A problem then comes
        // after the sheet has closed, when the cashier may be scanning: it is told in the
        // workspace's notice, which leaves the keyboard where it is, in the system's own words
        // however the printing system's program failed.
        DeviceJob kick = DeviceJobs::inPlainWords(m_environment->cashDrawer().prepareOpening());
        const User* cashier = m_session.currentUser();
        // The names are taken now, before the job runs. A dash stands for the cashier when nobody
        // is signed in.
        const QString cashierName = cashier ? cashier->name() : QStringLiteral("—");
        const QString approverName = approver ? approver->name() : QString();
        const QString why = reason.trimmed();
        // The completion keeps the environment pointer, its notices and the copied texts, and does
        // not capture this.
        AppEnvironment* environment = m_environment;
        DeviceNotices& notices = environment->deviceNotices();
        DeviceJobs::run(environment->deviceJobRunner(), &notices, std::move(kick),
                        [environment, &notices, cashierName, approverName, why](const std::optional<QString>& problem) {
                            const QString subject = QStringLiteral("No Sale");
                            // When the drawer did not open, a notice is posted and no audit entry
                            // is written.
                            if (problem) {
                                notices.post(subject, QStringLiteral("The cash drawer didn't open: ") + *problem);
                                return;
                            }
                            // The entry is this action's own change: a failed save takes back only it, and says so.
                            ModelContext& context = environment->modelContext();
                            UnitOfWork unit(context);
                            // The entry records the action, the cashier, the approver and the
                            // trimmed reason; the remaining fields are left empty.
                            context.create<AuditEntry>(AuditAction::noSale, cashierName, approverName, std::nullopt, QString(), why, QString());
                            try {
                                unit.commit();
                            } catch (const DravikError& e) {
                                notices.post(subject, QStringLiteral("The drawer opened, but the No Sale wasn't recorded: ") + e.message());
                            }
                        });
    };
    ask(std::move(request));
}

void CartPanelModel::ask(ApprovalRequest request)
{
    // A new request replaces any one still stored, and the signal tells the sheet there is one to
    // show.
    m_approvalRequest = std::move(request);
    emit approvalRequested();
}

// Clearing the request also lets applySaleDiscount apply again, since it returns early while a
// request is stored.
void CartPanelModel::clearApprovalRequest() { m_approvalRequest.reset(); }
