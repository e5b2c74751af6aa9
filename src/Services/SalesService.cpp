#include "Services/SalesService.h"

#include "Models/AppSettings.h"
#include "Models/AuditEntry.h"
#include "Models/Customer.h"
#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Staff.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Persistence/StoreError.h"
#include "Services/AccountError.h"
#include "Services/AccountsService.h"
#include "Services/ApprovalService.h"
#include "Services/InventoryError.h"
#include "Services/InventoryServicing.h"
#include "Services/LoyaltyError.h"
#include "Services/LoyaltyService.h"
#include "Services/SaleMoney.h"
#include "Services/ServicesLog.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"
#include "Utilities/ReceiptNumberGenerator.h"
#include "Utilities/Rounding.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

bool isOpenShift(const TillShift* shift) { return shift && shift->isOpen(); }

bool isActiveHeldSale(const HeldSale& heldSale) { return heldSale.statusRaw() == QLatin1String("active"); }


// Who acted, as the audit log names them.
QString auditName(const User* user) { return user ? user->name() : QStringLiteral("—"); }

// Refuses what no cart operation would have let in: amounts that are not numbers or are absurd.
void checkCartAmounts(const Cart& cart, const std::vector<PaymentInput>& payments)
{
    for (const CartLine& line : cart.lines) {
        if (!line.product)
            throw SalesError(SalesError::Kind::emptyCart);
        if (!AmountLimits::isSaleQuantity(line.quantity))
            throw InventoryError::invalidQuantity();
        if (!Quantity::fitsUnit(line.quantity, line.product->sellingUnit()))
            throw InventoryError::notWholeNumber();
        if (line.priceOverride && !(AmountLimits::isMoney(*line.priceOverride) && *line.priceOverride >= 0))
            throw SalesError(SalesError::Kind::invalidPrice);
        if (!AmountLimits::isMoney(line.lineDiscount))
            throw SalesError(SalesError::Kind::invalidDiscount);
    }
    if (!AmountLimits::isMoney(cart.saleDiscount))
        throw SalesError(SalesError::Kind::invalidDiscount);
    if (cart.pointsToRedeem < 0 || cart.pointsToRedeem > AmountLimits::maxPoints || !AmountLimits::isMoney(cart.valuePerPoint))
        throw LoyaltyError(LoyaltyError::Kind::invalidPoints);
    for (const PaymentInput& p : payments)
        if (!AmountLimits::isMoney(p.amount) || !AmountLimits::isMoney(p.tenderedAmount))
            throw SalesError(SalesError::Kind::invalidPayment);
}

// Each tender as the sale records it: rounded to cents, so what is checked is what is stored
// (99.995 is 100.00). A tender below zero is refused: it would take money out of the drawer
// while the others paid more than the sale.
std::vector<PaymentInput> roundedTenders(const std::vector<PaymentInput>& payments)
{
    std::vector<PaymentInput> out;
    out.reserve(payments.size());
    for (PaymentInput p : payments) {
        p.amount = Rounding::money(p.amount);
        p.tenderedAmount = Rounding::money(p.tenderedAmount);
        // Only cash reads what was handed over.
        if (p.amount < 0 || (p.method == PaymentMethodType::cash && p.tenderedAmount < 0))
            throw SalesError(SalesError::Kind::negativePayment);
        out.push_back(p);
    }
    return out;
}

} // namespace

SalesService::SalesService(ModelContext& modelContext, InventoryServicing& inventoryService)
    : m_modelContext(modelContext), m_inventoryService(inventoryService)
{
}

QString SalesService::nextReceiptNumber(AppSettings& settings)
{
    settings.setLastReceiptSequence(settings.lastReceiptSequence() + 1);
    return ReceiptNumberGenerator::next(settings.lastReceiptSequence(), Clock::now());
}

// --- checkout --------------------------------------------------------------------------------

Sale* SalesService::checkout(const Cart& cart, const std::vector<PaymentInput>& typedPayments, User* cashier, TillShift* tillShift,
                             AppSettings* settingsRecord, HeldSale* recalledFrom)
{
    if (!settingsRecord)
        throw SalesError(SalesError::Kind::noSettings);
    AppSettings& settings = *settingsRecord;
    if (cart.lines.empty())
        throw SalesError(SalesError::Kind::emptyCart);
    if (recalledFrom && !isActiveHeldSale(*recalledFrom))
        throw SalesError(SalesError::Kind::heldSaleNotActive);
    if (typedPayments.empty())
        throw SalesError(SalesError::Kind::missingPayment);
    if (!isOpenShift(tillShift))
        throw SalesError(SalesError::Kind::noOpenTillShift);
    checkCartAmounts(cart, typedPayments);
    const std::vector<PaymentInput> payments = roundedTenders(typedPayments);
    // Whoever calls, an approval counts only when it names an active administrator of this store,
    // and a discount, price or redemption the till would have asked approval for is refused
    // unapproved. The audit entries name the approvers that stand.
    Cart working = ApprovalService::standingApprovals(m_modelContext, cart);
    if (ApprovalService::discountNeedsApproval(working, cashier, &settings))
        throw SalesError(SalesError::Kind::discountNeedsApproval);
    for (const CartLine& line : working.lines)
        if (ApprovalService::priceChangeNeedsApproval(line, cashier, &settings))
            throw SalesError::priceChangeNeedsApproval(line.product->name());
    if (ApprovalService::redemptionNeedsApproval(working, cashier, &settings))
        throw SalesError(SalesError::Kind::redemptionNeedsApproval);

    for (const CartLine& line : cart.lines) {
        if (settings.allowNegativeStock())
            continue;
        const Product& p = *line.product;
        if (p.tracksStock() && p.stockQuantity() < line.quantity)
            throw InventoryError::insufficientStock(p.name(), p.stockQuantity(), line.quantity);
    }
    // Cash handed over covers its tender to the cent: a cent short would close the till short.
    for (const PaymentInput& p : payments)
        if (p.method == PaymentMethodType::cash && !Rounding::covers(p.tenderedAmount, p.amount))
            throw SalesError::insufficientCashTendered(p.amount, p.tenderedAmount);
    LoyaltyService::checkRedemption(cart.pointsToRedeem, cart.customer(), cart.discountableAmount(), settings);

    // Points are worth what the settings say now, not when they were chosen.
    if (working.pointsToRedeem > 0)
        working.valuePerPoint = settings.loyaltyValuePerPoint();
    const CartCalculation calculation = working.calculation(settings.taxInclusivePricing());

    // Summed in whole cents: tenders a cent short of the total do not pay for it.
    std::int64_t onAccount = 0, paid = 0;
    for (const PaymentInput& p : payments) {
        if (p.method == PaymentMethodType::onAccount)
            onAccount += Rounding::cents(p.amount);
        paid += Rounding::cents(p.amount);
    }
    AccountsService(m_modelContext).checkCredit(cart.customer(), double(onAccount) / 100);
    if (paid != Rounding::cents(calculation.total))
        throw SalesError::paymentMismatch(calculation.total, double(paid) / 100);

    return writeSale(working, calculation, payments, cashier, tillShift, settings, recalledFrom);
}

Sale* SalesService::writeSale(const Cart& cart, const CartCalculation& calculation, const std::vector<PaymentInput>& payments,
                              User* cashier, TillShift* tillShift, AppSettings& settings, HeldSale* recalledFrom)
{
    UnitOfWork unit(m_modelContext);
    try {
        Sale* sale = m_modelContext.create<Sale>(nextReceiptNumber(settings), cashier, cart.customer(), tillShift);
        sale->setSubtotal(calculation.subtotal);
        sale->setLineDiscountTotal(calculation.lineDiscountTotal);
        sale->setSaleDiscount(calculation.saleDiscount);
        sale->setPointsDiscount(calculation.pointsDiscount);
        sale->setTaxTotal(calculation.taxTotal);
        sale->setTotal(calculation.total);
        sale->setStatus(SaleStatus::completed);

        const bool inclusive = settings.taxInclusivePricing();
        for (std::size_t i = 0; i < cart.lines.size(); ++i) {
            const CartLine& line = cart.lines[i];
            const LineCalculation& money = calculation.lines[i];
            Product& product = *line.product;
            // The stored discount carries the line's share of the sale discount and the points;
            // the line keeps its share of the sale's money as the receipt shows it.
            auto* item = m_modelContext.create<SaleItem>(&product, line.quantity, line.unitPrice(), product.costPrice(), product.taxRate(),
                                                         PesewaShares::money(money.shared.discount), inclusive);
            SaleMoney::store(*item, money.shared);
            if (line.staffID || !line.staffName.isEmpty()) {
                item->setStaffID(line.staffID);
                item->setStaffName(line.staffName);
                item->setCommissionRate(product.commissionRate().value_or(line.staffCommissionRate));
            }
            item->setSale(sale);
            m_inventoryService.deductForSale(product, line.quantity, *sale, settings.allowNegativeStock(), cashier);
        }
        for (const PaymentInput& p : payments) {
            const bool cash = p.method == PaymentMethodType::cash;
            auto* payment = m_modelContext.create<Payment>(p.method, p.amount, cash ? p.tenderedAmount : p.amount,
                                                           cash ? Rounding::money(std::max(p.tenderedAmount - p.amount, 0.0)) : 0.0,
                                                           p.reference);
            payment->setSale(sale);
        }
        LoyaltyService(m_modelContext).applySale(*sale, cart.pointsToRedeem, settings, cashier);
        // Points the sale did not take (loyalty off) ride on no line.
        if (sale->pointsRedeemed() == 0)
            for (SaleItem* item : sale->items())
                item->setSharedPoints(0);
        if (cart.appointmentID) {
            // Only a booking still booked is completed: one cancelled or marked a no-show after it
            // was rung up stays so, and one already sold keeps its first sale's invoice.
            Appointment* booking = m_modelContext.first<Appointment>(FetchDescriptor<Appointment>{}.where(QStringLiteral("id"), *cart.appointmentID));
            if (booking && booking->status() == AppointmentStatus::booked) {
                booking->setStatusRaw(AppointmentStatuses::rawValue(AppointmentStatus::completed));
                booking->setSaleInvoiceNumber(sale->invoiceNumber());
            }
        }
        // The audit trail goes with the sale: no sale is saved without it.
        ApprovalService::addSaleEntries(m_modelContext, *sale, cart, cashier, settings);
        // The held cart ends with the sale that sells it, not before: a sale that fails leaves it held.
        if (recalledFrom)
            recalledFrom->setStatusRaw(QStringLiteral("recalled"));
        unit.commit();
        return sale;
    } catch (...) {
        unit.rollback();
        throw;
    }
}

// --- holding and recalling -------------------------------------------------------------------

HeldSale* SalesService::hold(const Cart& cart, User* cashier, const QString& note, std::optional<qint64> sequence, HeldSale* recalledFrom)
{
    if (cart.lines.empty())
        throw SalesError(SalesError::Kind::emptyCart);
    // What is held comes back as a cart, so it holds only what a cart may: whole pieces.
    for (const CartLine& line : cart.lines)
        if (line.product && !Quantity::fitsUnit(line.quantity, line.product->sellingUnit()))
            throw InventoryError::notWholeNumber();
    // A count that cannot be read fails the hold: a guessed number would label two held sales alike.
    const qint64 number = sequence ? *sequence : qint64(m_modelContext.count<HeldSale>()) + 1;
    const std::optional<QString> customerName = cart.customer() ? std::optional<QString>(cart.customer()->name()) : std::nullopt;

    UnitOfWork unit(m_modelContext);
    try {
        auto* held = m_modelContext.create<HeldSale>(cashier, cart.customer(), note, ReceiptNumberGenerator::nextHoldLabel(number, customerName));
        held->setSaleDiscount(cart.saleDiscount);
        held->setDiscountApprovedUpTo(cart.discountApprovedUpTo);
        held->setDiscountApprovedBy(cart.discountApprovedBy);
        held->setDiscountReason(cart.discountReason);
        held->setAppointmentID(cart.appointmentID);
        for (const CartLine& line : cart.lines) {
            auto* item = m_modelContext.create<HeldSaleItem>(line.product, line.quantity, line.unitPrice(), line.lineDiscount);
            item->setPriceOverride(line.priceOverride);
            item->setPriceApprovedBy(line.priceApprovedBy);
            item->setPriceReason(line.priceReason);
            item->setStaffID(line.staffID);
            item->setStaffName(line.staffName);
            item->setStaffCommissionRate(line.staffCommissionRate);
            item->setHeldSale(held);
        }
        // The cart taken from a held sale is held anew: the old one ends in the same save.
        if (recalledFrom && isActiveHeldSale(*recalledFrom))
            recalledFrom->setStatusRaw(QStringLiteral("recalled"));
        unit.commit();
        return held;
    } catch (...) {
        unit.rollback();
        throw;
    }
}

Cart SalesService::recall(const HeldSale& heldSale)
{
    Cart cart;
    cart.setCustomer(heldSale.customer());
    for (HeldSaleItem* item : heldSale.items()) {
        if (!item->product())
            continue;
        CartLine line;
        line.product = item->product();
        line.quantity = item->quantity();
        line.lineDiscount = item->lineDiscount();
        line.priceOverride = item->priceOverride();
        line.priceApprovedBy = item->priceApprovedBy();
        line.priceReason = item->priceReason();
        line.staffID = item->staffID();
        line.staffName = item->staffName();
        line.staffCommissionRate = item->staffCommissionRate();
        cart.lines.push_back(std::move(line));
    }
    cart.saleDiscount = heldSale.saleDiscount();
    cart.appointmentID = heldSale.appointmentID();
    return cart;
}

Cart SalesService::recallForSale(const HeldSale& heldSale)
{
    if (!isActiveHeldSale(heldSale))
        throw SalesError(SalesError::Kind::heldSaleNotActive);
    return recall(heldSale);
}

void SalesService::discardRecalled(HeldSale& heldSale)
{
    if (!isActiveHeldSale(heldSale))
        return;
    UnitOfWork unit(m_modelContext);
    heldSale.setStatusRaw(QStringLiteral("recalled"));
    unit.commit();
}

// --- voiding ----------------------------------------------------------------------------------

namespace {

bool everyLineReturned(const Sale& sale)
{
    for (const SaleItem* line : sale.items())
        if (Rounding::quantity(line->returnedQuantity()) < Rounding::quantity(line->quantity()))
            return false;
    return true;
}

} // namespace

bool SalesService::isRefundedInFull(const Sale& sale)
{
    return sale.statusRaw() == QLatin1String("refunded") || (!sale.items().empty() && everyLineReturned(sale));
}

std::optional<SalesError> SalesService::voidProblem(const Sale& sale, const User* by, const User* approvedBy, bool cashiersMayVoid,
                                                    const TillShift* openShift)
{
    if (sale.statusRaw() == QLatin1String("voided"))
        return SalesError(SalesError::Kind::voidAlreadyVoided);
    if (sale.isRefund())
        return SalesError(SalesError::Kind::voidRefundRow);
    // Only an administrator of this sale's store counts, signed in or approving.
    const ModelContext* store = sale.modelContext();
    if (!ApprovalService::isAdminOf(store, by) && !ApprovalService::isAdminOf(store, approvedBy) && !cashiersMayVoid)
        return SalesError(SalesError::Kind::voidNeedsAdmin);
    // A sale given back whole says so; one given back in part points to Refunds for the rest.
    if (isRefundedInFull(sale))
        return SalesError(SalesError::Kind::voidRefundedInFull);
    const auto items = sale.items();
    if (sale.statusRaw() == QLatin1String("partiallyRefunded")
        || std::any_of(items.begin(), items.end(), [](const SaleItem* i) { return i->returnedQuantity() > 0; }))
        return SalesError(SalesError::Kind::voidHasRefunds);
    // A closed till is not the till the sale was rung up in either: the same advice holds.
    if (!isOpenShift(openShift) || !sale.tillShift() || sale.tillShift()->id() != openShift->id())
        return SalesError(SalesError::Kind::voidNotThisTill);
    return std::nullopt;
}

void SalesService::voidSale(Sale& sale, const QString& reason, User* by, User* approvedBy, bool cashiersMayVoid, TillShift* openShift)
{
    const User* approver = ApprovalService::standingApprover(m_modelContext, approvedBy);
    if (auto problem = voidProblem(sale, by, approver, cashiersMayVoid, openShift))
        throw *problem;
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw SalesError(SalesError::Kind::voidNeedsReason);

    UnitOfWork unit(m_modelContext);
    try {
        for (SaleItem* item : sale.items())
            if (Product* product = item->product())
                m_inventoryService.restockForVoid(*product, item->quantity(), sale, by);
        LoyaltyService(m_modelContext).applyVoid(sale, by);
        sale.setStatus(SaleStatus::voided);
        sale.setVoidedAt(Clock::now());
        sale.setVoidReason(trimmed);
        QString who = by ? by->name() : QStringLiteral("—");
        if (approver)
            who += QStringLiteral(" (approved by ") + approver->name() + QLatin1Char(')');
        sale.setVoidedByName(who);
        // The audit trail goes with the void: no void is saved without it.
        m_modelContext.create<AuditEntry>(AuditAction::void_, auditName(by), approver ? approver->name() : QString(), sale.total(),
                                          sale.invoiceNumber(), trimmed, QString());
        unit.commit();
    } catch (...) {
        unit.rollback();
        throw;
    }
}

// --- refunding --------------------------------------------------------------------------------

double SalesService::unitDiscount(const SaleItem& item)
{
    if (!(item.quantity() > 0))
        return 0;
    // A discount above the line's gross (older records) gives back no more than was paid.
    const double gross = std::max(item.quantity() * item.unitPrice(), 0.0);
    return std::clamp(item.lineDiscount(), 0.0, gross) / item.quantity();
}

std::pair<double, double> SalesService::refundParts(const SaleItem& item, double quantity)
{
    const double taxable = quantity * (item.unitPrice() - unitDiscount(item));
    const double rate = item.taxRateSnapshot();
    const double tax = item.pricesIncludeTax() ? taxable * rate / (1 + rate) : taxable * rate;
    return {taxable, tax};
}

namespace {

using PesewaShares::Cents;

// What a sale has left to give back, figure by figure: what its receipt shows now less what its
// earlier refunds gave back as stored. A refund reckoned otherwise (written before refunds kept
// their lines' shares, or against an older sale that was read otherwise then) is thereby met: the
// last refund gives back exactly the rest, which is below nothing where such a refund gave back
// more of a part than the sale now shows. None while nothing has come back.
struct LeftToGiveBack {
    Cents goods = 0;
    Cents discount = 0;
    Cents tax = 0;
    Cents total = 0;
    std::vector<std::pair<QString, Cents>> levies;  // by label
};

void addLevies(std::vector<std::pair<QString, Cents>>& to, const std::vector<SaleMoney::LevyRow>& rows)
{
    for (const SaleMoney::LevyRow& r : rows) {
        auto it = std::find_if(to.begin(), to.end(), [&](const auto& l) { return l.first == r.label; });
        if (it == to.end())
            to.emplace_back(r.label, r.cents);
        else
            it->second += r.cents;
    }
}

// A sale's earlier refunds, with their money as every report reads it.
struct EarlierRefunds {
    bool any = false;  // whether anything of the sale has come back
    std::vector<const Sale*> sales;
    std::vector<SaleMoney> money;
};

EarlierRefunds earlierRefunds(const Sale& original)
{
    EarlierRefunds out;
    const auto saleLines = original.items();
    ModelContext* context = original.modelContext();
    out.any = context && std::any_of(saleLines.begin(), saleLines.end(), [](const SaleItem* line) { return line->returnedQuantity() > 0; });
    if (!out.any)
        return out;
    for (const Sale* earlier : context->fetch<Sale>(FetchDescriptor<Sale>{}.where(QStringLiteral("refundOfSaleID"), original.id()))) {
        out.sales.push_back(earlier);
        out.money.push_back(SaleMoney::of(*earlier));
    }
    return out;
}

std::optional<LeftToGiveBack> leftToGiveBack(const SaleMoney& now, const EarlierRefunds& earlier)
{
    if (!earlier.any)
        return std::nullopt;
    const PesewaShares::Figures& sold = now.figures();
    LeftToGiveBack left{sold.subtotal, sold.discounts(), sold.tax, sold.total, {}};
    addLevies(left.levies, now.levyRows());
    for (std::size_t k = 0; k < earlier.sales.size(); ++k) {
        const PesewaShares::Figures back = SaleMoney::figuresOf(*earlier.sales[k]);
        left.goods += back.subtotal;
        left.discount += back.discounts();
        left.tax += back.tax;
        left.total += back.total;
        addLevies(left.levies, earlier.money[k].levyRows());
    }
    return left;
}

// A refund line copies the goods of the line it gives back: the same product, price and taxes.
// Lines alike are taken together, as the reports read them.
bool sameTaxes(const SaleItem& a, const SaleItem& b)
{
    return a.taxRateSnapshot() == b.taxRateSnapshot() && a.pricesIncludeTax() == b.pricesIncludeTax() && a.taxComponentsRaw() == b.taxComponentsRaw();
}

bool sameGoods(const SaleItem& a, const SaleItem& b)
{
    return a.product() == b.product() && a.productNameSnapshot() == b.productNameSnapshot() && a.unitPrice() == b.unitPrice() && sameTaxes(a, b);
}

// Moves the refund's figures to what the sale has left: all of it when the refund returns the
// rest, else at most it. Each change goes on the largest lines that can take it (a levy on the
// lines that carry it), so every line still adds up and none goes below nothing.
void boundByLeft(std::vector<PesewaShares::Line>& lines, const std::vector<bool>& included, const std::vector<std::vector<QString>>& labels,
                 const LeftToGiveBack& left, bool returnsTheRest)
{
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lines[a].amount > lines[b].amount; });
    // The rest exactly, even where an earlier refund gave back more of a part than the sale now
    // shows; short of it, never more than is left nor below nothing.
    const auto wanted = [&](Cents have, Cents leftOf) { return returnsTheRest ? leftOf : std::min(have, std::max<Cents>(leftOf, 0)); };

    // Tax by label first: each label's levies, and the tax of the lines that carry them.
    for (const auto& [label, leftOf] : left.levies) {
        Cents have = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (std::size_t j = 0; j < lines[i].levies.size() && j < labels[i].size(); ++j)
                if (labels[i][j] == label)
                    have += lines[i].levies[j];
        Cents change = wanted(have, leftOf) - have;
        for (std::size_t i : order) {
            for (std::size_t j = 0; j < lines[i].levies.size() && j < labels[i].size() && change != 0; ++j) {
                if (labels[i][j] != label)
                    continue;
                const Cents c = std::max(change, -lines[i].levies[j]);
                lines[i].levies[j] += c;
                lines[i].tax += c;
                change -= c;
            }
        }
    }
    const auto sum = [&](auto part) {
        Cents s = 0;
        for (const PesewaShares::Line& l : lines)
            s += part(l);
        return s;
    };
    // What tax no levy carries, then the goods and the discounts.
    const auto move = [&](Cents change, auto field) {
        for (std::size_t i : order) {
            if (change == 0)
                break;
            Cents& f = field(lines[i]);
            const Cents c = std::max(change, -f);
            f += c;
            change -= c;
        }
    };
    const Cents tax = sum([](const PesewaShares::Line& l) { return l.tax; });
    move(wanted(tax, left.tax) - tax, [](PesewaShares::Line& l) -> Cents& { return l.tax; });
    const Cents goods = sum([](const PesewaShares::Line& l) { return l.goods; });
    move(wanted(goods, left.goods) - goods, [](PesewaShares::Line& l) -> Cents& { return l.goods; });
    const Cents discount = sum([](const PesewaShares::Line& l) { return l.discount; });
    move(wanted(discount, left.discount) - discount, [](PesewaShares::Line& l) -> Cents& { return l.discount; });
    for (std::size_t i = 0; i < lines.size(); ++i) {
        PesewaShares::Line& l = lines[i];
        l.discount = std::min(l.discount, l.goods);
        l.amount = l.goods - l.discount + (included[i] ? 0 : l.tax);
    }
    // The whole rest pays back exactly what is left of the sale's total, even where a part of it
    // could be placed on none of these lines: the largest line's goods carry the difference.
    if (returnsTheRest && !lines.empty()) {
        const Cents off = sum([](const PesewaShares::Line& l) { return l.amount; }) - left.total;
        lines[order.front()].goods -= off;
        lines[order.front()].amount -= off;
    }
    // Short of the whole rest, never more than is left: what is over comes off the goods.
    Cents over = returnsTheRest ? 0 : sum([](const PesewaShares::Line& l) { return l.amount; }) - std::max<Cents>(left.total, 0);
    for (std::size_t i : order) {
        if (over <= 0)
            break;
        PesewaShares::Line& l = lines[i];
        const Cents c = std::min(over, l.goods - l.discount);
        l.goods -= c;
        l.amount -= c;
        over -= c;
    }
}

// What a refund gives back of one sale's lines (the entries of `items` on `sale`): for the lines of
// the same goods together, what all their refunds so far come to (each line's share × quantity
// back ÷ quantity sold, rounded once) less what its earlier refunds gave back as every report
// reads them, each part bounded by what is left; the last units exactly the rest. So a line
// refunded in parts, here or partly by an earlier release, nets to nothing in every report.
void giveBackOfSale(const Sale& sale, const std::vector<RefundItem>& items, const std::vector<double>& before, const std::vector<double>& after,
                    const std::map<const SaleItem*, double>& backAfter, const std::vector<bool>& included,
                    std::vector<PesewaShares::Line>& out)
{
    using PesewaShares::Line;
    const SaleMoney now = SaleMoney::of(sale);
    const auto saleLines = sale.items();
    const std::size_t n = std::min(saleLines.size(), now.lines().size());
    struct Goods {
        const SaleItem* first = nullptr;
        Line whole, target, given;
        bool last = true;
    };
    std::vector<Goods> goods;
    std::vector<std::size_t> goodsOf(n);
    const auto find = [&](const SaleItem& line) {
        return std::size_t(std::find_if(goods.begin(), goods.end(), [&](const Goods& g) { return sameGoods(*g.first, line); }) - goods.begin());
    };
    for (std::size_t i = 0; i < n; ++i) {
        const SaleItem& line = *saleLines[i];
        std::size_t g = find(line);
        if (g == goods.size())
            goods.push_back({&line, {}, {}, {}, true});
        goodsOf[i] = g;
        const auto it = backAfter.find(&line);
        const double back = it != backAfter.end() ? it->second : line.returnedQuantity();
        Goods& alike = goods[g];
        alike.whole = PesewaShares::sum(alike.whole, now.line(i));
        alike.target = PesewaShares::sum(alike.target, PesewaShares::returnedPart(now.line(i), line.pricesIncludeTax(), back, line.quantity()));
        alike.last = alike.last && Rounding::quantity(back) >= Rounding::quantity(line.quantity());
    }
    const EarlierRefunds earlier = earlierRefunds(sale);
    for (std::size_t k = 0; k < earlier.sales.size(); ++k) {
        const auto backLines = earlier.sales[k]->items();
        const SaleMoney& money = earlier.money[k];
        for (std::size_t j = 0; j < backLines.size() && j < money.lines().size(); ++j) {
            const std::size_t g = find(*backLines[j]);
            if (g < goods.size())
                goods[g].given = PesewaShares::sum(goods[g].given, PesewaShares::negated(money.line(j)));
        }
    }

    // The entries of this sale, by the sale's line each gives back.
    std::vector<std::size_t> mine, lineOf;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!items[k].item || items[k].item->sale() != &sale || !(after[k] > before[k]))
            continue;
        const auto at = std::find(saleLines.begin(), saleLines.end(), items[k].item);
        const std::size_t i = std::size_t(at - saleLines.begin());
        if (i >= n)
            continue;
        mine.push_back(k);
        lineOf.push_back(i);
    }
    for (std::size_t g = 0; g < goods.size(); ++g) {
        std::vector<std::size_t> entries;
        for (std::size_t m = 0; m < mine.size(); ++m)
            if (goodsOf[lineOf[m]] == g)
                entries.push_back(m);
        if (entries.empty())
            continue;
        const Goods& alike = goods[g];
        const Line step = PesewaShares::stepBack(alike.whole, alike.first->pricesIncludeTax(), alike.target, alike.given, alike.last);
        if (entries.size() == 1) {
            out[mine[entries.front()]] = step;
            continue;
        }
        // Lines alike given back at once: each its own part, what is over or short on the largest.
        Line placed;
        std::size_t largest = mine[entries.front()];
        for (std::size_t m : entries) {
            const std::size_t k = mine[m];
            const Line& whole = now.line(lineOf[m]);
            const bool inside = items[k].item->pricesIncludeTax();
            const double sold = items[k].item->quantity();
            out[k] = PesewaShares::difference(PesewaShares::returnedPart(whole, inside, after[k], sold),
                                              PesewaShares::returnedPart(whole, inside, before[k], sold));
            placed = PesewaShares::sum(placed, out[k]);
            if (out[k].amount > out[largest].amount)
                largest = k;
        }
        out[largest] = PesewaShares::sum(out[largest], PesewaShares::difference(step, placed));
    }

    const bool returnsTheRest = std::all_of(goods.begin(), goods.end(), [](const Goods& g) { return g.last; });
    if (returnsTheRest && !mine.empty()) {
        // Goods an earlier refund gave back to the end, short of or beyond what the sale now
        // shows of them (an earlier release's refund of an older sale read otherwise today): the
        // sale's last refund settles that rest, on a line taxed alike where there is one, so each
        // tax still nets to nothing.
        for (std::size_t g = 0; g < goods.size(); ++g) {
            const bool inThis = std::any_of(lineOf.begin(), lineOf.end(), [&](std::size_t i) { return goodsOf[i] == g; });
            const Line rest = PesewaShares::difference(goods[g].whole, goods[g].given);
            const bool nothing = rest.goods == 0 && rest.discount == 0 && rest.tax == 0 && rest.amount == 0 && rest.points == 0
                                 && std::all_of(rest.levies.begin(), rest.levies.end(), [](Cents c) { return c == 0; });
            if (inThis || nothing)
                continue;
            std::size_t to = mine.size();
            for (std::size_t m = 0; m < mine.size(); ++m)
                if (sameTaxes(*items[mine[m]].item, *goods[g].first) && (to == mine.size() || out[mine[m]].amount > out[mine[to]].amount))
                    to = m;
            if (to < mine.size())
                out[mine[to]] = PesewaShares::sum(out[mine[to]], rest);
        }
    }

    // The whole sale bounded by what it has left: refund lines matched to none of its goods (a
    // record changed since) are met here.
    const std::optional<LeftToGiveBack> left = leftToGiveBack(now, earlier);
    if (!left || mine.empty())
        return;
    std::vector<Line> lines;
    std::vector<bool> inside;
    std::vector<std::vector<QString>> labels;
    for (std::size_t m = 0; m < mine.size(); ++m) {
        lines.push_back(out[mine[m]]);
        inside.push_back(included[mine[m]]);
        labels.emplace_back();
        for (const SaleMoney::LevyRow& levy : now.lineLevies(lineOf[m]))
            labels.back().push_back(levy.label);
    }
    boundByLeft(lines, inside, labels, *left, returnsTheRest);
    for (std::size_t m = 0; m < mine.size(); ++m)
        out[mine[m]] = std::move(lines[m]);
}

} // namespace

SalesService::RefundFigures SalesService::refundFigures(const std::vector<RefundItem>& items)
{
    RefundFigures f;
    f.lines.resize(items.size());
    std::vector<bool> included(items.size(), false);
    std::vector<double> before(items.size(), 0), after(items.size(), 0);
    std::map<const SaleItem*, double> backAfter;
    std::vector<const Sale*> sales;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const RefundItem& r = items[k];
        included[k] = r.item && r.item->pricesIncludeTax();
        const double q = r.item && std::isfinite(r.quantity) ? Rounding::quantity(r.quantity) : 0.0;
        const Sale* sale = r.item ? r.item->sale() : nullptr;
        if (!(q > 0) || !sale)
            continue;
        // A line listed twice counts twice.
        const auto it = backAfter.find(r.item);
        before[k] = it != backAfter.end() ? it->second : r.item->returnedQuantity();
        after[k] = Rounding::quantity(before[k] + q);
        backAfter[r.item] = after[k];
        if (std::find(sales.begin(), sales.end(), sale) == sales.end())
            sales.push_back(sale);
    }
    for (const Sale* sale : sales)
        giveBackOfSale(*sale, items, before, after, backAfter, included, f.lines);

    Cents goods = 0, discounts = 0, tax = 0, total = 0;
    for (const PesewaShares::Line& l : f.lines) {
        goods += l.goods;
        discounts += l.discount;
        tax += l.tax;
        total += l.amount;
        f.points += l.points;
    }
    f.subtotal = PesewaShares::money(goods);
    f.discounts = PesewaShares::money(discounts);
    f.tax = PesewaShares::money(tax);
    f.total = PesewaShares::money(total);
    return f;
}

double SalesService::refundAmount(const std::vector<RefundItem>& items)
{
    try {
        return refundFigures(items).total;
    } catch (const StoreError& e) {
        // Earlier refunds that cannot be read: nothing is shown as going back (writing would fail too).
        qCWarning(lcServices).noquote() << "The sale's earlier refunds could not be read:" << e.message();
        return 0;
    }
}

Sale* SalesService::refund(Sale& original, const std::vector<RefundItem>& items, const QString& reason, User* cashier, TillShift* tillShift,
                           std::optional<PaymentMethodType> refundMethod, AppSettings& settings, const User* approvedBy)
{
    const std::vector<RefundItem> rounded = checkedRefund(original, items, refundMethod, tillShift);
    return writeRefund(original, rounded, reason, cashier, tillShift, refundMethod, settings,
                       ApprovalService::standingApprover(m_modelContext, approvedBy));
}

std::vector<SalesService::RefundTender> SalesService::refundTenders(const Sale& original, double total, std::optional<PaymentMethodType> method)
{
    const PesewaShares::Cents cents = Rounding::cents(total);
    if (method)
        return cents > 0 ? std::vector<RefundTender>{{*method, PesewaShares::money(cents)}} : std::vector<RefundTender>{};
    // What each method of the sale has left to give back, in the order its payments name them.
    std::vector<PaymentMethodType> methods;
    std::vector<PesewaShares::Cents> left;
    auto add = [&](PaymentMethodType m, PesewaShares::Cents c) {
        const auto it = std::find(methods.begin(), methods.end(), m);
        if (it != methods.end()) {
            left[std::size_t(it - methods.begin())] += c;
        } else if (c > 0) {
            methods.push_back(m);
            left.push_back(c);
        }
    };
    for (const Payment* p : original.payments())
        add(p->method(), Rounding::cents(p->amount()));
    const auto lines = original.items();
    ModelContext* context = original.modelContext();
    if (context && std::any_of(lines.begin(), lines.end(), [](const SaleItem* l) { return l->returnedQuantity() > 0; }))
        for (const Sale* earlier : context->fetch<Sale>(FetchDescriptor<Sale>{}.where(QStringLiteral("refundOfSaleID"), original.id())))
            for (const Payment* p : earlier->payments())
                add(p->method(), Rounding::cents(p->amount()));
    if (methods.empty())
        return cents > 0 ? std::vector<RefundTender>{{PaymentMethodType::cash, PesewaShares::money(cents)}} : std::vector<RefundTender>{};
    std::vector<PesewaShares::Exact> weights;
    for (PesewaShares::Cents c : left)
        weights.push_back(PesewaShares::exactCents(std::max<PesewaShares::Cents>(c, 0)));
    const std::vector<PesewaShares::Cents> parts = PesewaShares::shareCapped(cents, weights, left);
    std::vector<RefundTender> out;
    for (std::size_t i = 0; i < methods.size(); ++i)
        if (parts[i] > 0)
            out.push_back({methods[i], PesewaShares::money(parts[i])});
    return out;
}

QString SalesService::tendersText(const std::vector<RefundTender>& tenders, std::optional<PaymentMethodType> method)
{
    if (method)
        return PaymentMethodTypes::title(*method);
    QStringList parts;
    for (const RefundTender& t : tenders)
        parts << PaymentMethodTypes::title(t.method) + QLatin1Char(' ') + Currency::format(t.amount);
    return parts.isEmpty() ? QStringLiteral("As paid") : QStringLiteral("As paid: ") + parts.join(QStringLiteral(", "));
}

std::vector<RefundItem> SalesService::checkedRefund(const Sale& original, const std::vector<RefundItem>& items,
                                                    std::optional<PaymentMethodType> refundMethod, const TillShift* tillShift)
{
    QSet<const SaleItem*> listed;
    std::vector<RefundItem> rounded;
    for (const RefundItem& r : items) {
        if (!r.item || r.item->sale() != &original)
            throw SalesError(SalesError::Kind::refundLineOfAnotherSale);
        if (listed.contains(r.item))
            throw SalesError(SalesError::Kind::refundLineListedTwice);
        listed.insert(r.item);
        if (std::isnan(r.quantity) || std::fabs(r.quantity) > AmountLimits::maxQuantity)
            throw InventoryError::invalidQuantity();
        // Every figure below works on the quantity a person sees.
        rounded.push_back({r.item, Rounding::quantity(r.quantity)});
    }
    if (std::none_of(rounded.begin(), rounded.end(), [](const RefundItem& r) { return r.quantity > 0; }))
        throw SalesError(SalesError::Kind::nothingSelectedToReturn);
    if (original.statusRaw() == QLatin1String("voided"))
        throw SalesError(SalesError::Kind::saleWasVoided);
    // Money on account needs an account; cash paid back comes out of a drawer, so a shift must be
    // open to count it against.
    const auto checkMethod = [&](PaymentMethodType m) {
        if (m == PaymentMethodType::onAccount && !original.customer())
            throw AccountError(AccountError::Kind::needsCustomer);
        if (m == PaymentMethodType::cash && !isOpenShift(tillShift))
            throw SalesError(SalesError::Kind::cashRefundNeedsOpenTill);
    };
    if (refundMethod)
        checkMethod(*refundMethod);
    for (const RefundItem& r : rounded) {
        if (!(r.quantity > 0))
            continue;
        const double remaining = Rounding::quantity(r.item->quantity() - r.item->returnedQuantity());
        if (r.quantity > remaining)
            throw SalesError::returnExceedsPurchased(r.item->productNameSnapshot(), remaining);
        // A line sold in whole units comes back in whole units, as its unit was when it was sold.
        if (!Quantity::fitsUnit(r.quantity, Enums::fromRaw(r.item->sellingUnitRaw(), SellingUnit::each)))
            throw InventoryError::notWholeNumber();
    }
    // As paid: each method that takes a part of it.
    if (!refundMethod)
        for (const RefundTender& t : refundTenders(original, refundFigures(rounded).total, std::nullopt))
            checkMethod(t.method);
    return rounded;
}

Sale* SalesService::writeRefund(Sale& original, const std::vector<RefundItem>& items, const QString& reason, User* cashier,
                                TillShift* tillShift, std::optional<PaymentMethodType> refundMethod, AppSettings& settings,
                                const User* approvedBy)
{
    UnitOfWork unit(m_modelContext);
    try {
        // Worked out before anything is written: from the lines' returned quantities so far and
        // the sale's earlier refunds, as the screen showed it.
        const RefundFigures figures = refundFigures(items);
        Sale* refund = m_modelContext.create<Sale>(nextReceiptNumber(settings), cashier, original.customer(), tillShift);
        refund->setRefundOfSaleID(original.id());
        refund->setRefundReason(reason);
        refund->setStatus(SaleStatus::refunded);

        int linesReturned = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const RefundItem& r = items[i];
            const double q = r.quantity;
            if (!(q > 0))
                continue;
            ++linesReturned;
            SaleItem& line = *r.item;
            const PesewaShares::Line& money = figures.lines[i];
            Product* product = line.product();
            auto* back = m_modelContext.create<SaleItem>(product, -q, line.unitPrice(), line.unitCostSnapshot(), line.taxRateSnapshot(),
                                                         -PesewaShares::money(money.discount), line.pricesIncludeTax());
            // The refund line keeps what it gives back, part by part, as its receipt line shows it.
            SaleMoney::store(*back, PesewaShares::negated(money));
            back->setProductNameSnapshot(line.productNameSnapshot());
            back->setSkuSnapshot(line.skuSnapshot());
            back->setProductTypeRaw(line.productTypeRaw());
            back->setTaxComponentsRaw(line.taxComponentsRaw());
            back->setSellingUnitRaw(product ? product->sellingUnitRaw() : QStringLiteral("each"));
            back->setStaffID(line.staffID());
            back->setStaffName(line.staffName());
            back->setCommissionRate(line.commissionRate());
            back->setSale(refund);
            line.setReturnedQuantity(Rounding::quantity(line.returnedQuantity() + q));
            if (product)
                m_inventoryService.restockForRefund(*product, q, *refund, cashier);
        }
        refund->setSubtotal(Rounding::money(-figures.subtotal));
        refund->setLineDiscountTotal(Rounding::money(-figures.discounts));
        refund->setTaxTotal(Rounding::money(-figures.tax));
        refund->setTotal(Rounding::money(-figures.total));
        // The money goes back by the method chosen, or as the sale was paid, each part on a tender of its own.
        const std::vector<RefundTender> tenders = refundTenders(original, figures.total, refundMethod);
        for (const RefundTender& t : tenders)
            m_modelContext.create<Payment>(t.method, -t.amount, 0.0, 0.0, QString())->setSale(refund);
        if (tenders.empty())
            m_modelContext.create<Payment>(refundMethod.value_or(PaymentMethodType::cash), 0.0, 0.0, 0.0, QString())->setSale(refund);
        const double netBeforeTax = figures.total - figures.tax;

        const bool fullyReturned = everyLineReturned(original);
        original.setStatus(fullyReturned ? SaleStatus::refunded : SaleStatus::partiallyRefunded);

        const PesewaShares::Figures sold = SaleMoney::figuresOf(original);
        const double base = PesewaShares::money(sold.total - sold.tax);
        const double share = base > 0 ? netBeforeTax / base : 1.0;
        LoyaltyService(m_modelContext).applyRefund(*refund, original, share, fullyReturned, cashier, figures.points);
        // The audit trail goes with the refund: no refund is saved without it.
        m_modelContext.create<AuditEntry>(AuditAction::refund, auditName(cashier), approvedBy ? approvedBy->name() : QString(),
                                          std::fabs(refund->total()),
                                          refund->invoiceNumber() + QStringLiteral(" (refund of ") + original.invoiceNumber() + QLatin1Char(')'),
                                          reason, QString::number(linesReturned) + QStringLiteral(" line(s), ")
                                              + tendersText(tenders, refundMethod));
        unit.commit();
        return refund;
    } catch (...) {
        unit.rollback();
        throw;
    }
}
