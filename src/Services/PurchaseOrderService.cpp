/*
 * Runs purchase orders from draft to receipt: numbering, editing lines, sending, cancelling,
 * closing short, deleting, and receiving deliveries into stock through an inventory service. It
 * also produces the email text, a printable document and two reports. Each change first checks
 * status and amounts and throws PurchaseOrderError before touching anything, then makes its edits
 * inside poInUnit, so a throw rolls the unit of work back. New order numbers come from the highest
 * number among stored orders and a counter in AppSettings that insertOrder raises.
 * createFromLowStock groups products by supplier and calls insertOrder and addLine (with save
 * false) inside one unit of its own.
 */
#include "Services/PurchaseOrderService.h"

#include "Models/AppSettings.h"
#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Quantity.h"
#include "Models/Supplier.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/InventoryService.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Brand.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/LocalizedOrder.h"
#include "Utilities/PesewaShares.h"
#include "Utilities/Rounding.h"
#include "Utilities/TextCase.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <type_traits>

namespace {

const QString poSeparator = QStringLiteral(" · ");
const QString poCedi = QStringLiteral("₵");

QString poMoney(double amount) { return Currency::format(amount, poCedi); }

// A raw unit that cannot be read falls back to each, so quantity rules and labels then treat the
// line as pieces.
SellingUnit poUnit(const QString& raw) { return Enums::fromRaw(raw, SellingUnit::each); }

QString poLongDate(const QDateTime& instant) { return DateHelpers::longDate(instant); }

// The number an order number holds: "PO-" removed wherever it stands, then a whole decimal
// number with an optional sign and nothing else. Only 1 up to the largest number count.
std::optional<qint64> poNumberOf(const QString& number)
{
    // Every "PO-" is removed, wherever it stands: "PO-0042" leaves "0042", while "XPO-7" leaves
    // "X7" and is refused below.
    QString rest = number;
    rest.remove(QStringLiteral("PO-"));
    qsizetype i = 0;
    // At most one leading sign is accepted. "+5" yields 5, and "-5" passes the digit check but
    // fails the range check.
    if (i < rest.size() && (rest[i] == QLatin1Char('+') || rest[i] == QLatin1Char('-')))
        ++i;
    // An empty or sign-only remainder is refused before toLongLong is asked.
    if (i == rest.size())
        return std::nullopt;
    // Each remaining character must be an ASCII digit, so spaces, decimal points and other digit
    // scripts are refused.
    for (qsizetype j = i; j < rest.size(); ++j) {
        if (rest[j] < QLatin1Char('0') || rest[j] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = rest.toLongLong(&ok);
    // `ok` is false when the digits overflow qint64. Only 1 up to kLargestNumber counts, so
    // "PO-0000" gives no number.
    if (!ok || value < 1 || value > PurchaseOrderService::kLargestNumber)
        return std::nullopt;
    return value;
}

// The number is zero-padded to at least four digits: 42 gives "PO-0042", while 12345 stays
// "PO-12345".
QString poFormatNumber(qint64 n) { return QStringLiteral("PO-%1").arg(n, 4, 10, QLatin1Char('0')); }

// The quantity rule: finite, above zero at three decimals, whole unless sold by measure.
void poValidateQuantity(double quantity, SellingUnit unit, const QString& name)
{
    if (!std::isfinite(quantity))
        throw PurchaseOrderError::invalidQuantity(name);
    // The checks below use the value rounded to three decimals, so 0.0004 rounds to 0 and is
    // refused as not above zero.
    const double rounded = Rounding::quantity(quantity);
    if (!(rounded > 0))
        throw PurchaseOrderError::invalidQuantity(name);
    // Whether a fraction is allowed depends on the unit: 2.5 passes for a measured unit and is
    // refused for pieces.
    if (!Quantity::fitsUnit(rounded, unit))
        throw PurchaseOrderError::invalidQuantity(name);
    // The bound is checked last, on the rounded value, so an oversized fraction for pieces is
    // reported as invalid rather than as too large.
    if (rounded > AmountLimits::maxQuantity)
        throw PurchaseOrderError::quantityTooLarge(name);
}

// The cost rule: finite, zero or more, and within the money bound.
void poValidateCost(double cost, const QString& name)
{
    // NaN, infinities and negatives are refused; zero is a valid cost.
    if (!std::isfinite(cost) || cost < 0)
        throw PurchaseOrderError::invalidCost(name);
    if (cost > AmountLimits::maxMoney)
        throw PurchaseOrderError::costTooLarge(name);
}

// The status text for a line's order, "closed" when it belongs to none.
QString poLineStatus(const PurchaseOrderLine& line) { return line.order() ? line.order()->statusText() : QStringLiteral("closed"); }

void poRequireEditableLine(const PurchaseOrderLine& line)
{
    // A line without an order counts as not editable and is reported with the status "closed".
    if (!line.order() || !line.order()->isEditable())
        throw PurchaseOrderError::notEditable(poLineStatus(line));
}

// Runs the changes in a unit of work and saves: when anything throws, exactly these changes go.
template <class F> auto poInUnit(ModelContext& context, F&& changes)
{
    UnitOfWork unit(context);
    try {
        // The compile-time branch lets one helper serve both kinds of lambda: a void lambda just
        // commits, and any other lambda has its result returned after the commit.
        if constexpr (std::is_void_v<decltype(changes())>) {
            changes();
            unit.commit();
        } else {
            auto result = changes();
            unit.commit();
            return result;
        }
    } catch (...) {
        // The unit is rolled back and the same exception is rethrown, so callers still receive the
        // original PurchaseOrderError or store error.
        unit.rollback();
        throw;
    }
}

} // namespace

// Without an injected service, an InventoryService is created on the same context and owned here.
// m_inventory then refers to whichever of the two is in use.
PurchaseOrderService::PurchaseOrderService(ModelContext& modelContext, InventoryServicing* inventory)
    : m_modelContext(modelContext),
      m_ownInventory(inventory ? nullptr : std::make_unique<InventoryService>(modelContext)),
      m_inventory(inventory ? *inventory : *m_ownInventory)
{
}

PurchaseOrderService::~PurchaseOrderService() = default;

// Creates the settings record when none exists. Callers run inside a unit, so that creation is
// rolled back together with their other changes.
AppSettings& PurchaseOrderService::settingsRecord()
{
    if (AppSettings* settings = m_modelContext.first<AppSettings>())
        return *settings;
    return *m_modelContext.create<AppSettings>();
}

// Takes the highest of the stored order numbers and the settings counter, plus one. For example,
// PO-0003, PO-0007 and a counter of 9 give "PO-0010". Because the counter is kept, a deleted
// order's number is not given again.
QString PurchaseOrderService::nextNumber()
{
    // Orders that cannot be read fail the new order: counting them as none would give a number twice.
    qint64 highest = 0;
    // An order whose number cannot be read is skipped, so it has no effect on the next number.
    for (const PurchaseOrder* order : m_modelContext.fetch<PurchaseOrder>()) {
        if (auto n = poNumberOf(order->number()))
            highest = std::max(highest, *n);
    }
    if (const AppSettings* settings = m_modelContext.first<AppSettings>())
        highest = std::max(highest, std::clamp<qint64>(settings->highestPurchaseOrderNumber(), 0, kLargestNumber));
    // Past the last number there is none left to give, rather than one given twice.
    return highest >= kLargestNumber ? QString() : poFormatNumber(highest + 1);
}

PurchaseOrder* PurchaseOrderService::insertOrder(Supplier* supplier, const QString& supplierName, User* createdBy)
{
    const QString number = nextNumber();
    if (number.isEmpty())
        throw PurchaseOrderError::numbersUsedUp();
    auto* order = m_modelContext.create<PurchaseOrder>(number, supplier, supplierName, createdBy);
    AppSettings& settings = settingsRecord();
    // The number was just formatted here, so it always parses. Taking the max means the counter
    // never goes down.
    settings.setHighestPurchaseOrderNumber(std::max(settings.highestPurchaseOrderNumber(), poNumberOf(number).value_or(0)));
    return order;
}

PurchaseOrder* PurchaseOrderService::createOrder(User* createdBy)
{
    // The new draft has no supplier and an empty supplier name; markSent refuses it until one is
    // set.
    return poInUnit(m_modelContext, [&] { return insertOrder(nullptr, QString(), createdBy); });
}

void PurchaseOrderService::setSupplier(Supplier* supplier, PurchaseOrder& order)
{
    // The status is checked outside the unit, so a refused change opens no unit at all.
    if (!order.isEditable())
        throw PurchaseOrderError::notEditable(order.statusText());
    poInUnit(m_modelContext, [&] {
        order.setSupplier(supplier);
        // The supplier's name is copied onto the order so it keeps a name of its own. A null
        // supplier clears both the link and the name.
        order.setSupplierName(supplier ? supplier->name() : QString());
    });
}

PurchaseOrderLine* PurchaseOrderService::addLine(PurchaseOrder& order, Product& product, double quantity, std::optional<double> unitCost,
                                                 bool save)
{
    if (!order.isEditable())
        throw PurchaseOrderError::notEditable(order.statusText());
    if (!product.tracksStock())
        throw PurchaseOrderError::notStockTracked(product.name());
    poValidateQuantity(quantity, product.sellingUnit(), product.name());
    // With no cost given, the product's current cost price is used, and it is validated like an
    // entered one.
    const double cost = unitCost.value_or(product.costPrice());
    poValidateCost(cost, product.name());
    // This check runs before any change. If the product already has a line, the sum of the two
    // quantities must also stay within maxQuantity after rounding.
    for (const PurchaseOrderLine* line : order.lines()) {
        // Adding to the product's line must not take it beyond the bound either.
        if (line->product() && line->product()->id() == product.id()
            && Rounding::quantity(line->quantityOrdered() + quantity) > AmountLimits::maxQuantity)
            throw PurchaseOrderError::quantityTooLarge(product.name());
    }

    // Lines are matched by product id. On a match only the quantity grows, and the line keeps its
    // earlier unit cost.
    auto change = [&]() -> PurchaseOrderLine* {
        for (PurchaseOrderLine* line : order.lines()) {
            if (line->product() && line->product()->id() == product.id()) {
                line->setQuantityOrdered(Rounding::quantity(line->quantityOrdered() + quantity));
                return line;
            }
        }
        // A new line sorts after every existing line: indexes 0, 1 and 4 give 5, and an empty
        // order gives 0.
        qint64 sortIndex = 0;
        if (!order.lines().empty()) {
            for (const PurchaseOrderLine* line : order.lines())
                sortIndex = std::max(sortIndex, line->sortIndex());
            ++sortIndex;
        }
        auto* line = m_modelContext.create<PurchaseOrderLine>(&product, Rounding::quantity(quantity), Rounding::cost(cost), sortIndex);
        line->setOrder(&order);
        return line;
    };
    // With save false the change runs in the caller's unit of work, which is how
    // createFromLowStock adds its lines.
    if (!save)
        return change();
    return poInUnit(m_modelContext, change);
}

void PurchaseOrderService::updateLine(PurchaseOrderLine& line, double quantity, double unitCost)
{
    poRequireEditableLine(line);
    // The line's stored unit decides whether fractions are allowed, not the product's current
    // unit.
    poValidateQuantity(quantity, poUnit(line.sellingUnitRaw()), line.productName());
    poValidateCost(unitCost, line.productName());
    poInUnit(m_modelContext, [&] {
        line.setQuantityOrdered(Rounding::quantity(quantity));
        line.setUnitCost(Rounding::cost(unitCost));
    });
}

void PurchaseOrderService::removeLine(PurchaseOrderLine& line)
{
    poRequireEditableLine(line);
    poInUnit(m_modelContext, [&] { m_modelContext.remove(&line); });
}

void PurchaseOrderService::markSent(PurchaseOrder& order)
{
    // Only a draft can be sent; any other status is reported as not editable.
    if (order.status() != PurchaseOrderStatus::draft)
        throw PurchaseOrderError::notEditable(order.statusText());
    if (order.lines().empty())
        throw PurchaseOrderError::noLines();
    // A supplier name made only of spaces or tabs counts as none.
    if (DecimalInput::trimSpacesAndTabs(order.supplierName()).isEmpty())
        throw PurchaseOrderError::noSupplier();
    poInUnit(m_modelContext, [&] {
        order.setStatusRaw(PurchaseOrderStatuses::rawValue(PurchaseOrderStatus::sent));
        order.setSentAt(Clock::now());
    });
}

void PurchaseOrderService::closeShort(PurchaseOrder& order)
{
    // Closing short turns a partly received order into received, marks it closedShort and stamps
    // the time of receipt.
    if (PurchaseOrderStatuses::fromRaw(order.statusRaw()) != PurchaseOrderStatus::partlyReceived)
        throw PurchaseOrderError::cannotCloseShort();
    poInUnit(m_modelContext, [&] {
        order.setStatusRaw(PurchaseOrderStatuses::rawValue(PurchaseOrderStatus::received));
        order.setClosedShort(true);
        order.setReceivedAt(Clock::now());
    });
}

void PurchaseOrderService::cancel(PurchaseOrder& order)
{
    // Each status has its own case, so a partly received order gets its own refusal pointing the
    // user to Close Order.
    switch (order.status()) {
    case PurchaseOrderStatus::partlyReceived:
        throw PurchaseOrderError::cannotCancelAfterReceiving();
    case PurchaseOrderStatus::received:
    case PurchaseOrderStatus::cancelled:
        throw PurchaseOrderError::notOpen(order.statusText());
    case PurchaseOrderStatus::draft:
    case PurchaseOrderStatus::sent:
        break;
    }
    poInUnit(m_modelContext, [&] {
        order.setStatusRaw(PurchaseOrderStatuses::rawValue(PurchaseOrderStatus::cancelled));
        order.setCancelledAt(Clock::now());
    });
}

void PurchaseOrderService::deleteOrder(PurchaseOrder& order)
{
    // Any line with a non-zero received quantity blocks deletion, whatever the order's status.
    const bool received = std::any_of(order.lines().begin(), order.lines().end(),
                                      [](const PurchaseOrderLine* l) { return l->quantityReceived() != 0; });
    const auto status = order.status();
    if (received || (status != PurchaseOrderStatus::draft && status != PurchaseOrderStatus::cancelled))
        throw PurchaseOrderError::cannotDelete();
    poInUnit(m_modelContext, [&] { m_modelContext.remove(&order); });
}

void PurchaseOrderService::receive(PurchaseOrder& order, const std::vector<ReceiveLineInput>& lines, User* by)
{
    // Only open orders accept deliveries.
    if (!PurchaseOrderStatuses::isOpen(order.status()))
        throw PurchaseOrderError::notOpen(order.statusText());
    std::vector<ReceiveLineInput> taking;
    // Entries of zero are dropped. If nothing else remains, the delivery is refused.
    for (const ReceiveLineInput& input : lines) {
        if (input.quantity != 0)
            taking.push_back(input);
    }
    if (taking.empty())
        throw PurchaseOrderError::nothingToReceive();
    for (const ReceiveLineInput& input : taking) {
        // A non-zero entry without a line is refused the same way.
        if (!input.line)
            throw PurchaseOrderError::nothingToReceive();
        const PurchaseOrderLine& line = *input.line;
        // The entry's line must belong to this order; a line on another order names that order in
        // the message.
        if (line.order() != &order)
            throw PurchaseOrderError::lineNotOnOrder(line.productName(), line.order() ? line.order()->number() : QString());
        // Every entry is validated before any write, so one bad entry leaves the whole delivery
        // unreceived. Negative quantities fail here.
        poValidateQuantity(input.quantity, poUnit(line.sellingUnitRaw()), line.productName());
        poValidateCost(input.unitCost, line.productName());
        if (!line.product())
            throw PurchaseOrderError::productMissing(line.productName());
        if (!line.product()->tracksStock())
            throw PurchaseOrderError::notStockTracked(line.product()->name());
    }
    // The stock each product would reach, counting every entry for it in this delivery.
    std::vector<std::pair<const Product*, double>> arriving;
    // Entries for the same product are summed, so two lines for one product are checked against
    // the stock bound together.
    for (const ReceiveLineInput& input : taking) {
        const Product* product = input.line->product();
        auto it = std::find_if(arriving.begin(), arriving.end(), [product](const auto& a) { return a.first == product; });
        if (it == arriving.end())
            arriving.emplace_back(product, Rounding::quantity(input.quantity));
        else
            it->second += Rounding::quantity(input.quantity);
    }
    // stockBeyondBound gives the resulting stock only when it would go past the bound, and that
    // value goes into the message.
    for (const auto& [product, quantity] : arriving)
        if (const auto result = InventoryService::stockBeyondBound(*product, quantity))
            throw PurchaseOrderError::stockOutOfRange(product->name(), *result);

    poInUnit(m_modelContext, [&] {
        const QString reason = QStringLiteral("Received on ") + order.number();
        for (const ReceiveLineInput& input : taking) {
            PurchaseOrderLine& line = *input.line;
            const double q = Rounding::quantity(input.quantity);
            // The movement is tagged with the order number, which is what deliveries() and
            // purchasesBySupplier use to find it.
            InventoryMovement* movement = m_inventory.recordDelivery(*line.product(), q, order.supplierName(), reason, input.unitCost, by);
            movement->setPurchaseOrderNumber(order.number());
            line.setQuantityReceived(Rounding::quantity(line.quantityReceived() + q));
            // The received value grows by the rounded quantity times the cost rounded like a
            // stored cost.
            line.setReceivedValue(line.receivedValue() + PesewaShares::productMoney(q, Rounding::cost(input.unitCost)));
        }
        // Receiving on an order that was never sent stamps it as sent now, so its document has an
        // order date from the delivery.
        if (!order.sentAt())
            order.setSentAt(Clock::now());
        // Each line's outstanding quantity is rounded to three decimals; a line received in full
        // or beyond counts as done.
        const bool stillExpected = std::any_of(order.lines().begin(), order.lines().end(), [](const PurchaseOrderLine* l) {
            return Rounding::quantity(l->quantityOrdered() - l->quantityReceived()) > 0;
        });
        if (stillExpected) {
            order.setStatusRaw(PurchaseOrderStatuses::rawValue(PurchaseOrderStatus::partlyReceived));
        } else {
            order.setStatusRaw(PurchaseOrderStatuses::rawValue(PurchaseOrderStatus::received));
            order.setReceivedAt(Clock::now());
        }
    });
}

double PurchaseOrderService::suggestedQuantity(const Product& product)
{
    // Suggests enough to reach twice the reorder level. For example, reorder level 5 and stock 2
    // give 8, while stock 12 gives -2, which is raised to 1.
    double s = 2 * product.reorderLevel() - product.stockQuantity();
    // The negated test also turns NaN into 1.
    if (!(s > 1))
        s = 1;
    // Measured units keep three decimals; other units round up, so 7.2 becomes 8.
    if (SellingUnits::allowsFractions(product.sellingUnit()))
        return Rounding::quantity(s);
    // Three decimals first, so binary noise such as 8.000000000000002 does not round up to 9.
    return std::ceil(Rounding::quantity(s));
}

// Lines with no order, or on received or cancelled orders, add nothing. An over-received line adds
// 0 rather than a negative amount.
double PurchaseOrderService::onOrder(const Product& product)
{
    double sum = 0;
    for (const PurchaseOrderLine* line : product.purchaseOrderLines()) {
        const PurchaseOrder* order = line->order();
        if (!order || order->statusRaw() == QStringLiteral("received") || order->statusRaw() == QStringLiteral("cancelled"))
            continue;
        sum += std::max(0.0, Rounding::quantity(line->quantityOrdered() - line->quantityReceived()));
    }
    return sum;
}

bool PurchaseOrderService::isLowStockCandidate(const Product& product)
{
    // A product is low when it is active, tracks stock, and its stock is at or below its reorder
    // level; being equal counts.
    return product.isActive() && product.tracksStock() && product.stockQuantity() <= product.reorderLevel();
}

LowStockOrderResult PurchaseOrderService::createFromLowStock(const std::vector<Product*>& products, const std::vector<Supplier*>& suppliers,
                                                             User* by)
{
    std::vector<Product*> candidates;
    std::copy_if(products.begin(), products.end(), std::back_inserter(candidates), [](const Product* p) { return isLowStockCandidate(*p); });
    // The sort is stable, so products whose names compare equal keep their input order within a
    // supplier group.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Product* a, const Product* b) { return LocalizedOrder::less(a->name(), b->name()); });

    struct Group {
        QString displayName;
        std::vector<Product*> products;
    };
    // By key in code-point order; the products that name no supplier come last.
    std::map<QString, Group> groups;
    LowStockOrderResult result;
    for (Product* p : candidates) {
        // A product with anything still on order gets no new line; it is reported by name in
        // alreadyOnOrder instead.
        if (onOrder(*p) > 0) {
            result.alreadyOnOrder << p->name();
            continue;
        }
        const QString trimmed = p->supplier().trimmed();
        // Groups by the trimmed, lower-cased supplier name. The first product in each group gives
        // the spelling the order will show.
        Group& group = groups[TextCase::lowercased(trimmed)];
        if (group.products.empty())
            group.displayName = trimmed;
        group.products.push_back(p);
    }
    std::vector<std::pair<QString, Group*>> ordered;
    // Named groups come first in key order; the group with an empty key is placed last.
    for (auto& [key, group] : groups) {
        if (!key.isEmpty())
            ordered.emplace_back(key, &group);
    }
    if (auto unnamed = groups.find(QString()); unnamed != groups.end())
        ordered.emplace_back(QString(), &unnamed->second);
    // With nothing to order, no unit is opened and no order is created.
    if (ordered.empty())
        return result;

    poInUnit(m_modelContext, [&] {
        for (const auto& [key, group] : ordered) {
            Supplier* supplier = nullptr;
            if (!key.isEmpty()) {
                // A group is linked to the first supplier whose lower-cased name equals its key.
                // With no match, the order keeps only the group's display name.
                auto found = std::find_if(suppliers.begin(), suppliers.end(),
                                          [&key](const Supplier* s) { return TextCase::lowercased(s->name()) == key; });
                supplier = found == suppliers.end() ? nullptr : *found;
            }
            // All orders are created in this one unit, so a failure such as running out of numbers
            // leaves no order created.
            PurchaseOrder* order = insertOrder(supplier, supplier ? supplier->name() : group->displayName, by);
            for (Product* p : group->products)
                addLine(*order, *p, suggestedQuantity(*p), std::nullopt, false);
            result.orders.push_back(order);
        }
    });
    return result;
}

QString PurchaseOrderService::lineDescription(const PurchaseOrderLine& line, double quantity)
{
    // Reads as the formatted quantity, "×", the product name, then the SKU in brackets when there
    // is one.
    QString text = Quantity::format(quantity, poUnit(line.sellingUnitRaw())) + QStringLiteral(" × ") + line.productName();
    if (!line.sku().isEmpty())
        text += QStringLiteral(" (") + line.sku() + QLatin1Char(')');
    return text;
}

QString PurchaseOrderService::emailText(const PurchaseOrder& order, const AppSettings* settings, const User* from)
{
    // Without settings the brand's product name stands in as the business name, and no contact
    // line is written.
    const QString business = settings ? settings->businessName() : Brand::productName();
    QStringList lines;
    lines << QStringLiteral("Subject: Purchase Order ") + order.number() + QStringLiteral(" from ") + business << QString();
    lines << QStringLiteral("Dear ") + (order.supplierName().isEmpty() ? QStringLiteral("Supplier") : order.supplierName()) + QLatin1Char(',')
          << QString();
    lines << QStringLiteral("Please supply the following for ") + business + QStringLiteral(" (our order ") + order.number()
                 + QStringLiteral("):")
          << QString();
    for (const PurchaseOrderLine* line : order.sortedLines()) {
        const SellingUnit unit = poUnit(line->sellingUnitRaw());
        QString text = QStringLiteral("  - ") + lineDescription(*line, line->quantityOrdered()) + QStringLiteral(" at ") + poMoney(line->unitCost());
        // Measured units get "per" and the unit's short name after the cost; pieces get nothing.
        if (unit != SellingUnit::each)
            text += QStringLiteral(" per ") + SellingUnits::shortName(unit);
        lines << text;
    }
    lines << QString() << QStringLiteral("Order total: ") + poMoney(order.orderedValue());
    if (order.expectedDate())
        lines << QStringLiteral("Needed by: ") + poLongDate(*order.expectedDate());
    if (!order.notes().trimmed().isEmpty())
        lines << QStringLiteral("Notes: ") + order.notes();
    lines << QString() << QStringLiteral("Please confirm the order and the delivery date.") << QString() << QStringLiteral("Thank you,");
    // The sender's name is written only when one is given; the business name always follows.
    if (from && !from->name().isEmpty())
        lines << from->name();
    lines << business;
    if (settings) {
        QStringList contact;
        if (!settings->addressLine().isEmpty())
            contact << settings->addressLine();
        if (!settings->phoneNumber().isEmpty())
            contact << settings->phoneNumber();
        if (!contact.isEmpty())
            lines << contact.join(poSeparator);
    }
    // The text always ends with a newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

PurchaseOrderDocument PurchaseOrderService::document(const PurchaseOrder& order)
{
    PurchaseOrderDocument doc;
    // The Received column appears only when some line has received more than zero; the total row
    // then gets an empty cell so its width matches.
    const bool showReceived =
        std::any_of(order.lines().begin(), order.lines().end(), [](const PurchaseOrderLine* l) { return l->quantityReceived() > 0; });
    doc.headers = {QStringLiteral("#"), QStringLiteral("Product"), QStringLiteral("SKU"), QStringLiteral("Qty"), QStringLiteral("Unit Cost"),
                   QStringLiteral("Amount")};
    if (showReceived)
        doc.headers << QStringLiteral("Received");
    int position = 0;
    for (const PurchaseOrderLine* line : order.sortedLines()) {
        const SellingUnit unit = poUnit(line->sellingUnitRaw());
        QStringList row{QString::number(++position), line->productName(), line->sku(), Quantity::format(line->quantityOrdered(), unit),
                        poMoney(line->unitCost()), poMoney(line->orderedValue())};
        if (showReceived)
            row << Quantity::format(line->quantityReceived(), unit);
        doc.rows.push_back(row);
    }
    // The total sits under Amount, the sixth column, with the four columns between left blank.
    QStringList total{QStringLiteral("Total"), QString(), QString(), QString(), QString(), poMoney(order.orderedValue())};
    if (showReceived)
        total << QString();
    doc.rows.push_back(total);

    doc.title = QStringLiteral("Purchase Order ") + order.number();
    QString to = QStringLiteral("To: ") + (order.supplierName().isEmpty() ? QStringLiteral("(no supplier chosen)") : order.supplierName());
    if (const Supplier* supplier = order.supplier()) {
        QStringList contact;
        if (!supplier->phone().isEmpty())
            contact << supplier->phone();
        if (!supplier->email().isEmpty())
            contact << supplier->email();
        if (!contact.isEmpty())
            to += QStringLiteral(" (") + contact.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // The order date is when the order was sent, or when it was created if it was never sent.
    QStringList parts{to, QStringLiteral("Order date: ") + poLongDate(order.sentAt().value_or(order.createdAt()))};
    if (order.expectedDate())
        parts << QStringLiteral("Needed by: ") + poLongDate(*order.expectedDate());
    parts << QStringLiteral("Status: ") + order.statusText();
    doc.period = parts.join(poSeparator);
    // Notes go on a new line below the header line, and only when they are more than blanks.
    if (!order.notes().trimmed().isEmpty())
        doc.period += QStringLiteral("\nNotes: ") + order.notes();
    return doc;
}

QStringList PurchaseOrderService::openOrdersHeaders()
{
    return {QStringLiteral("PO"),      QStringLiteral("Supplier"), QStringLiteral("Status"),   QStringLiteral("Created"),      QStringLiteral("Needed By"),
            QStringLiteral("Lines"),   QStringLiteral("Ordered"),  QStringLiteral("Received"), QStringLiteral("Still to Come")};
}

std::vector<QStringList> PurchaseOrderService::openOrdersReport(const std::vector<PurchaseOrder*>& orders)
{
    std::vector<PurchaseOrder*> open;
    std::copy_if(orders.begin(), orders.end(), std::back_inserter(open),
                 [](const PurchaseOrder* o) { return PurchaseOrderStatuses::isOpen(o->status()); });
    // Oldest first; orders made in the same instant by number, then by id, whatever order they came in.
    std::sort(open.begin(), open.end(), [](const PurchaseOrder* a, const PurchaseOrder* b) {
        // Sorting on createdAt, then number, then id string gives the same row order whatever
        // order the input came in.
        if (a->createdAt() != b->createdAt())
            return a->createdAt() < b->createdAt();
        if (a->number() != b->number())
            return a->number() < b->number();
        return a->id().toString() < b->id().toString();
    });
    const QString dash = QStringLiteral("—");
    // Dates are shown as the local calendar day in yyyy-MM-dd form.
    auto day = [](const QDateTime& d) { return d.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")); };
    std::vector<QStringList> rows;
    double ordered = 0, received = 0, outstanding = 0;
    for (const PurchaseOrder* o : open) {
        rows.push_back({o->number(), o->supplierName().isEmpty() ? dash : o->supplierName(), o->statusText(), day(o->createdAt()),
                        o->expectedDate() ? day(*o->expectedDate()) : dash, QString::number(o->lines().size()), poMoney(o->orderedValue()),
                        poMoney(o->receivedValue()), poMoney(o->outstandingValue())});
        ordered += o->orderedValue();
        received += o->receivedValue();
        outstanding += o->outstandingValue();
    }
    // The Total row is added only when there is at least one open order.
    if (!rows.empty()) {
        rows.push_back({QStringLiteral("Total"), QString(), QString(), QString(), QString(), QString(), poMoney(ordered), poMoney(received),
                        poMoney(outstanding)});
    }
    return rows;
}

QStringList PurchaseOrderService::purchasesBySupplierHeaders()
{
    return {QStringLiteral("Supplier"), QStringLiteral("Deliveries"), QStringLiteral("Purchase Orders"), QStringLiteral("Value Received")};
}

std::vector<QStringList> PurchaseOrderService::purchasesBySupplier(const std::vector<InventoryMovement*>& movements, const QDate& from,
                                                                   const QDate& to)
{
    struct Totals {
        QString key;
        QString name;
        qint64 deliveries = 0;
        QSet<QString> orders;
        double value = 0;
    };
    // Half-open: from the start of the From day up to the start of the day after To.
    const DateHelpers::DayRange period = DateHelpers::dayRange(from, to);
    std::vector<Totals> groups;
    std::map<QString, std::size_t> byKey;
    for (const InventoryMovement* m : movements) {
        // Only incoming movements with a unit cost that fall inside the period count as
        // deliveries.
        if (!m->unitCost() || !(m->quantityChange() > 0) || !period.contains(m->timestamp()))
            continue;
        const QString trimmed = DecimalInput::trimSpacesAndTabs(m->supplier());
        // Suppliers are grouped by the lower-cased name trimmed of spaces and tabs. The first
        // spelling names the group, and a blank name is shown as "No supplier named".
        const QString key = TextCase::lowercased(trimmed);
        // On a repeated key, emplace leaves the map unchanged and returns the existing group's
        // index.
        auto [it, isNew] = byKey.emplace(key, groups.size());
        if (isNew) {
            Totals fresh;
            fresh.key = key;
            fresh.name = trimmed.isEmpty() ? QStringLiteral("No supplier named") : trimmed;
            groups.push_back(fresh);
        }
        Totals& t = groups[it->second];
        ++t.deliveries;
        // A group counts distinct order numbers. The total row adds up these group counts.
        if (!m->purchaseOrderNumber().isEmpty())
            t.orders.insert(m->purchaseOrderNumber());
        t.value += PesewaShares::productMoney(m->quantityChange(), *m->unitCost());
    }
    // Largest value first; equal values (to the cent shown) by name, then by key, so the order is fixed.
    std::sort(groups.begin(), groups.end(), [](const Totals& a, const Totals& b) {
        // Values are compared at cents, so groups that show the same amount then sort by name and
        // then by key.
        const double va = Rounding::money(a.value), vb = Rounding::money(b.value);
        if (va != vb)
            return va > vb;
        if (const int byName = LocalizedOrder::compare(a.name, b.name))
            return byName < 0;
        return a.key < b.key;
    });
    std::vector<QStringList> rows;
    qint64 deliveries = 0, orders = 0;
    double value = 0;
    for (const Totals& t : groups) {
        rows.push_back({t.name, QString::number(t.deliveries), QString::number(t.orders.size()), poMoney(t.value)});
        deliveries += t.deliveries;
        orders += t.orders.size();
        value += t.value;
    }
    if (!rows.empty())
        rows.push_back({QStringLiteral("Total"), QString::number(deliveries), QString::number(orders), poMoney(value)});
    return rows;
}

std::vector<InventoryMovement*> PurchaseOrderService::deliveries(const PurchaseOrder& order)
{
    std::vector<InventoryMovement*> found;
    QSet<const Product*> seen;
    for (const PurchaseOrderLine* line : order.lines()) {
        const Product* product = line->product();
        // A product with several lines on the order has its movements scanned only once, so no
        // movement is listed twice.
        if (!product || seen.contains(product))
            continue;
        seen.insert(product);
        for (InventoryMovement* m : product->movements()) {
            // Movements are matched only by the order number text stored on them at receipt.
            if (m->purchaseOrderNumber() == order.number())
                found.push_back(m);
        }
    }
    // Newest first. The sort is stable, so movements with the same timestamp stay in the order
    // they were found.
    std::stable_sort(found.begin(), found.end(), [](const InventoryMovement* a, const InventoryMovement* b) { return a->timestamp() > b->timestamp(); });
    return found;
}
