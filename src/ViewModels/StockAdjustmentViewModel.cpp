/*
 * Backs the stock adjustment sheet: it reads and checks the typed quantity and unit cost, builds
 * the cost preview for a delivery, and runs one of three operations through the inventory service
 * inside a unit of work. Every setter goes through assign, which ignores an unchanged value, lets
 * the current error message check itself again and emits changed. apply() checks the fields first
 * and gives each field message a test that keeps it only while that field still fails. A service
 * error is shown after this operation's own changes are rolled back. The parsing and formatting
 * helpers are static, so they need no instance.
 */
#include "ViewModels/StockAdjustmentViewModel.h"

#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/InventoryError.h"
#include "Services/InventoryService.h"
#include "Services/InventoryServicing.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/LocaleNumber.h"
#include "Models/Quantity.h"
#include "Utilities/Rounding.h"
#include "ViewModels/InventoryViewModel.h"

#include <cmath>

namespace {

// The cost price as the unit-cost field first shows it: two decimals in the running locale's
// notation, as the reader takes them back.
QString twoDecimals(double value) { return LocaleNumber::fixed(value, 2); }

} // namespace

const std::vector<StockAdjustmentViewModel::Mode>& StockAdjustmentViewModel::allModes()
{
    // A function-local static, built on the first call; its order is the picker order.
    static const std::vector<Mode> modes{Mode::stockIn, Mode::stockOut, Mode::adjust};
    return modes;
}

QString StockAdjustmentViewModel::label(Mode mode)
{
    switch (mode) {
    case Mode::stockIn: return QStringLiteral("Stock In");
    case Mode::stockOut: return QStringLiteral("Stock Out");
    case Mode::adjust: return QStringLiteral("Adjust");
    }
    // Reached only for a value outside the three enumerators, such as a cast integer; the label is
    // then empty.
    return QString();
}

std::optional<StockAdjustmentViewModel::Mode> StockAdjustmentViewModel::modeFromLabel(const QString& text)
{
    // Compares against each label exactly, letter case included, so "stock in" gives none.
    for (Mode m : allModes()) {
        if (label(m) == text)
            return m;
    }
    return std::nullopt;
}

std::optional<double> StockAdjustmentViewModel::readQuantity(const QString& text, SellingUnit unit)
{
    const std::optional<double> value = DecimalInput::readTyped(text, DecimalInput::quantity).value;
    // The negated test also refuses NaN, since any comparison with NaN is false; "0" and "-1" are
    // refused here.
    if (!value || !(*value > 0))
        return std::nullopt;
    // Rounds to three decimals, so 0.0004 becomes 0 and is caught by the later check.
    const double q = Rounding::quantity(*value);
    // The whole-number test looks at the rounded value, so 2.0004 pieces count as 2.
    if (!Quantity::fitsUnit(q, unit))
        return std::nullopt;
    // A tiny amount rounds to nothing, which no operation accepts.
    if (!(q > 0))
        return std::nullopt;
    return q;
}

std::optional<double> StockAdjustmentViewModel::readUnitCost(const QString& text)
{
    // No sign check here: costPreview() and apply() each refuse a negative or NaN result
    // themselves.
    return DecimalInput::readTyped(text, DecimalInput::cost).value;
}

QString StockAdjustmentViewModel::quantityMessage(SellingUnit unit) { return Quantity::enterMessage(unit); }

double StockAdjustmentViewModel::newCostPrice(double stock, double cost, double quantity, double unitCost)
{
    // Delegating keeps the preview and the stored cost on the same formula.
    return InventoryService::costAfterDelivery(stock, cost, quantity, unitCost);
}

QString StockAdjustmentViewModel::costPreviewText(double stock, double cost, double quantity, double unitCost, SellingUnit unit)
{
    // The preview and the movement cost lines write money with the cedi sign.
    const QString symbol = QStringLiteral("₵");
    const QString newCost = QStringLiteral("New cost price ") + Currency::format(newCostPrice(stock, cost, quantity, unitCost), symbol);
    // Zero, negative and NaN stock all take this branch, which names no stock or cost figures.
    if (!(stock > 0))
        return newCost + QStringLiteral(" — nothing on hand, so it's the delivery's cost.");
    return newCost + QStringLiteral(" — ") + Quantity::format(stock, unit) + QStringLiteral(" on hand at ") + Currency::format(cost, symbol)
        + QStringLiteral(" + ") + Quantity::format(quantity, unit) + QStringLiteral(" delivered at ") + Currency::format(unitCost, symbol)
        + QStringLiteral(".");
}

// The supplier starts as the product's own and the unit cost as its current cost price; the mode
// starts as Stock In, with quantity and reason empty.
StockAdjustmentViewModel::StockAdjustmentViewModel(Product& product, AppEnvironment* environment, SessionStore* session, QObject* parent)
    : QObject(parent), m_product(product), m_environment(environment), m_session(session), m_supplier(product.supplier()),
      m_unitCostText(twoDecimals(product.costPrice()))
{
}

SellingUnit StockAdjustmentViewModel::unit() const { return m_product.sellingUnit(); }

template <class T> void StockAdjustmentViewModel::assign(T& field, const T& value)
{
    // An equal value returns early, so no changed signal is sent and the message is not checked
    // again.
    if (field == value)
        return;
    field = value;
    // Checked before the signal, so a view reading errorMessage on changed already sees whether
    // the message went.
    m_message.recheck();
    emit changed();
}

void StockAdjustmentViewModel::setMode(Mode mode) { assign(m_mode, mode); }
void StockAdjustmentViewModel::setQuantityText(const QString& text) { assign(m_quantityText, text); }
void StockAdjustmentViewModel::setReason(const QString& text) { assign(m_reason, text); }
void StockAdjustmentViewModel::setSupplier(const QString& text) { assign(m_supplier, text); }
void StockAdjustmentViewModel::setUnitCostText(const QString& text) { assign(m_unitCostText, text); }
void StockAdjustmentViewModel::setErrorMessage(const QString& message, std::function<bool()> stillWrong)
{
    // Compared before set: the same text with a new test updates quietly, without a changed
    // signal.
    const bool changedText = m_message.text() != message;
    m_message.set(message, std::move(stillWrong));
    if (changedText)
        emit changed();
}

QString StockAdjustmentViewModel::title() const { return QStringLiteral("Adjust Stock — ") + m_product.name(); }

QString StockAdjustmentViewModel::quantityLabel() const
{
    // In adjust the typed number is the counted total, not an amount moved.
    return m_mode == Mode::adjust ? QStringLiteral("New Quantity") : QStringLiteral("Quantity");
}

QString StockAdjustmentViewModel::unitText() const { return SellingUnits::shortName(unit()); }

QString StockAdjustmentViewModel::unitCostLabel() const
{
    const QString u = unitText();
    // Pieces give an empty unit text, so the label then has no "per" part.
    return u.isEmpty() ? QStringLiteral("Unit Cost") : QStringLiteral("Unit Cost (per ") + u + QStringLiteral(")");
}

QString StockAdjustmentViewModel::currencySymbol() const
{
    // Uses the inventory screen's rule for the symbol, including its handling of an absent
    // session.
    return InventoryViewModel::currencySymbol(m_session);
}

std::optional<QString> StockAdjustmentViewModel::costPreview() const
{
    const auto u = unitCost();
    const auto q = quantity();
    // Computed whatever the mode; showsDeliveryFields decides whether it is shown.
    if (!u || !(*u >= 0) || !q)
        return std::nullopt;
    return costPreviewText(m_product.stockQuantity(), m_product.costPrice(), *q, *u, unit());
}

bool StockAdjustmentViewModel::apply()
{
    // Returns without setting any message.
    if (!m_environment)
        return false;

    std::optional<double> q;
    // readQuantity refuses zero, but a count of zero is a valid adjustment; only the literal "0"
    // after trimming spaces and tabs counts, so "0.0" is still refused.
    if (m_mode == Mode::adjust && DecimalInput::trimSpacesAndTabs(m_quantityText) == QLatin1String("0"))
        q = 0.0; // a count of nothing
    else
        q = quantity();
    if (!q) {
        // The reader's result is asked for its message with the unit's message passed in; the test
        // repeats the zero exception so typing "0" in adjust clears the message.
        setErrorMessage(DecimalInput::readTyped(m_quantityText, DecimalInput::quantity).message(quantityMessage(unit())), [this] {
            const bool countOfNothing = m_mode == Mode::adjust && DecimalInput::trimSpacesAndTabs(m_quantityText) == QLatin1String("0");
            return !countOfNothing && !quantity();
        });
        return false;
    }

    std::optional<double> cost;
    // Only a delivery needs a cost; the other modes leave it empty and never read it.
    if (m_mode == Mode::stockIn) {
        cost = unitCost();
        if (!cost || !(*cost >= 0)) {
            setErrorMessage(DecimalInput::readTyped(m_unitCostText, DecimalInput::cost).message(InventoryError::invalidCost().message()), [this] {
                const auto c = unitCost();
                return !c || !(*c >= 0);
            });
            return false;
        }
    }

    // With no session or no signed-in user the change is recorded with no person.
    User* user = m_session ? m_session->currentUser() : nullptr;
    InventoryServicing& service = m_environment->inventoryService();
    ModelContext& context = m_environment->modelContext();
    // Whatever this operation changed is undone when it fails, leaving other pending edits alone.
    UnitOfWork unit(context);
    try {
        switch (m_mode) {
        case Mode::stockIn:
            // The supplier is trimmed before recording; the reason is passed as typed.
            service.recordDelivery(m_product, *q, m_supplier.trimmed(), m_reason, cost, user);
            unit.commit();
            break;
        case Mode::stockOut:
            service.stockOut(m_product, *q, m_reason, user);
            break;
        case Mode::adjust:
            service.adjust(m_product, *q, m_reason, user);
            break;
        }
    } catch (const DravikError& error) {
        unit.rollback();
        setErrorMessage(error.message());
        return false;
    }
    // Reached only when the service call returned without throwing.
    emit applied();
    return true;
}
