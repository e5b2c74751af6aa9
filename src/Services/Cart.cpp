/*
 * Keeps the sale being rung up and computes its totals. Totals add each line's exact gross and
 * round once at the end, so no per-line rounding builds up. Line edits find the line by its id and
 * check the amount against AmountLimits and the product's selling unit. calculation() hands each
 * line's gross, discount, tax rate and levies to TaxCalculator.
 */
#include "Services/Cart.h"

#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Models/Staff.h"
#include "Models/Tax.h"
#include "Services/SaleMoney.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Rounding.h"
#include "Utilities/TaxCalculator.h"

#include <algorithm>
#include <cmath>

double CartLine::unitPrice() const
{
    // A set override wins even when it is zero; a line with neither override nor product is priced
    // at 0.
    if (priceOverride)
        return *priceOverride;
    return product ? product->sellingPrice() : 0;
}

double CartLine::grossAmount() const { return PesewaShares::productMoney(quantity, unitPrice()); }

PesewaShares::Exact CartLine::exactGross() const { return PesewaShares::product(quantity, unitPrice()); }

void Cart::setCustomer(Customer* customer)
{
    // Compares ids, not pointers, so setting another object with the same id keeps the redemption.
    const std::optional<QUuid> oldID = m_customer ? std::optional<QUuid>(m_customer->id()) : std::nullopt;
    const std::optional<QUuid> newID = customer ? std::optional<QUuid>(customer->id()) : std::nullopt;
    m_customer = customer;
    if (oldID != newID) {
        pointsToRedeem = 0;
        valuePerPoint = 0;
        redemptionApprovedBy.clear();
    }
}

double Cart::grossTotal() const
{
    PesewaShares::Exact sum = 0;
    for (const CartLine& l : lines)
        sum += l.exactGross();
    return PesewaShares::money(PesewaShares::rounded(sum));
}

double Cart::cashierDiscountTotal() const
{
    // The sale discount counts only when positive, and each line's is held between 0 and its
    // gross: a 5.00 discount on a 3.00 line adds 3.00.
    PesewaShares::Exact sum = std::max<PesewaShares::Exact>(PesewaShares::exact(saleDiscount), 0);
    for (const CartLine& l : lines)
        sum += std::clamp<PesewaShares::Exact>(PesewaShares::exact(l.lineDiscount), 0, std::max<PesewaShares::Exact>(l.exactGross(), 0));
    return PesewaShares::money(PesewaShares::rounded(sum));
}

double Cart::discountableAmount() const
{
    PesewaShares::Exact sum = 0;
    for (const CartLine& l : lines)
        sum += std::max<PesewaShares::Exact>(l.exactGross() - PesewaShares::exact(l.lineDiscount), 0);
    sum -= std::max<PesewaShares::Exact>(PesewaShares::exact(saleDiscount), 0);
    return PesewaShares::money(PesewaShares::rounded(std::max<PesewaShares::Exact>(sum, 0)));
}

qint64 Cart::itemCount() const
{
    qint64 count = 0;
    for (const CartLine& l : lines) {
        // A line without a product counts as sold by the piece.
        const SellingUnit unit = l.product ? l.product->sellingUnit() : SellingUnit::each;
        if (SellingUnits::isMeasured(unit))
            count += 1;
        else
            count += AmountLimits::clampedInteger(std::round(l.quantity));
    }
    return count;
}

CartCalculation Cart::calculation(bool taxInclusive) const
{
    std::vector<TaxCalculator::LineInput> inputs;
    inputs.reserve(lines.size());
    SaleMoney::Labels labels;
    for (const CartLine& l : lines) {
        // Gross goes unrounded and the line discount goes as entered, not clamped as in
        // cashierDiscountTotal.
        TaxCalculator::LineInput in{l.grossAmount(), l.lineDiscount, l.product ? l.product->taxRate() : 0.0};
        if (l.product)
            in.levies = labels.levies(l.product->taxComponents());
        inputs.push_back(std::move(in));
    }
    // 37 points at 0.05 each are worth 1.85; a zero value passes no points at all.
    const double pointsValue = Rounding::money(valuePerPoint * double(pointsToRedeem));
    return TaxCalculator::calculate(inputs, std::max(saleDiscount, 0.0), taxInclusive, pointsValue, pointsValue > 0 ? pointsToRedeem : 0);
}

double Cart::approvedDiscountCover() const
{
    const double gross = grossTotal();
    // The negated test also catches a NaN gross. When the sale shrinks, the cover shrinks in
    // proportion: 20.00 approved on 200.00 covers 15.00 at 150.00.
    if (!(discountApprovedForGross > 0) || gross >= discountApprovedForGross)
        return discountApprovedUpTo;
    return discountApprovedUpTo * (gross / discountApprovedForGross);
}

void Cart::recordDiscountApproval(const QString& approvedBy, const QString& reason)
{
    discountApprovedUpTo = cashierDiscountTotal();
    discountApprovedForGross = grossTotal();
    discountApprovedBy = approvedBy;
    discountReason = reason;
}

bool Cart::addOrIncrement(Product* product, double quantity)
{
    // A quantity refused on its own is refused even when the line's new total would be acceptable.
    if (!product || !AmountLimits::isSaleQuantity(quantity) || !Quantity::fitsUnit(quantity, product->sellingUnit()))
        return false;
    for (CartLine& l : lines) {
        if (l.product && l.product->id() == product->id()) {
            // The sum is rounded before it is checked, so the stored quantity is the rounded
            // value.
            const double sum = Rounding::quantity(quantity + l.quantity);
            if (!AmountLimits::isSaleQuantity(sum) || !Quantity::fitsUnit(sum, product->sellingUnit()))
                return false;
            l.quantity = sum;
            return true;
        }
    }
    CartLine line;
    line.product = product;
    line.quantity = quantity;
    lines.push_back(std::move(line));
    return true;
}

CartLine* Cart::findLine(const QUuid& lineID)
{
    auto it = std::find_if(lines.begin(), lines.end(), [&](const CartLine& l) { return l.id == lineID; });
    return it == lines.end() ? nullptr : &*it;
}

const CartLine* Cart::line(const QUuid& lineID) const
{
    auto it = std::find_if(lines.begin(), lines.end(), [&](const CartLine& l) { return l.id == lineID; });
    return it == lines.end() ? nullptr : &*it;
}

void Cart::setStaff(const QUuid& lineID, const StaffMember* staff)
{
    CartLine* l = findLine(lineID);
    if (!l)
        return;
    if (staff) {
        l->staffID = staff->id();
        l->staffName = staff->name();
        l->staffCommissionRate = staff->commissionRate();
    } else {
        l->staffID.reset();
        l->staffName.clear();
        l->staffCommissionRate = 0;
    }
}

std::vector<CartLine> Cart::linesMissingStaff(bool staffAvailable) const
{
    std::vector<CartLine> out;
    // When no staff are available the list is empty, whatever the lines ask for.
    if (!staffAvailable)
        return out;
    for (const CartLine& l : lines)
        if (l.product && l.product->askForStaff() && !l.staffID)
            out.push_back(l);
    return out;
}

bool Cart::setPrice(const QUuid& lineID, double price, const QString& approvedBy, const QString& reason)
{
    CartLine* l = findLine(lineID);
    if (!l || !AmountLimits::isMoney(price))
        return false;
    const double newPrice = Rounding::money(std::max(price, 0.0));
    const double catalogue = l->product ? l->product->sellingPrice() : 0;
    // A price equal to the catalogue price in cents clears the override and its approval, so the
    // line follows the product's price again.
    if (Rounding::sameCents(newPrice, catalogue)) {
        l->priceOverride.reset();
        l->priceApprovedBy.clear();
        l->priceReason.clear();
    } else {
        l->priceOverride = newPrice;
        l->priceApprovedBy = approvedBy;
        l->priceReason = reason;
    }
    return true;
}

bool Cart::updateQuantity(const QUuid& lineID, double quantity)
{
    CartLine* l = findLine(lineID);
    // NaN is refused before the removal test, since it compares false with 0.
    if (!l || std::isnan(quantity))
        return false;
    // Zero or a negative quantity removes the line and reports success without any limit check.
    if (quantity <= 0) {
        removeLine(lineID);
        return true;
    }
    if (!AmountLimits::isSaleQuantity(quantity) || (l->product && !Quantity::fitsUnit(quantity, l->product->sellingUnit())))
        return false;
    l->quantity = Rounding::quantity(quantity);
    return true;
}

void Cart::removeLine(const QUuid& lineID)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const CartLine& l) { return l.id == lineID; }), lines.end());
}

bool Cart::setLineDiscount(const QUuid& lineID, double discount)
{
    CartLine* l = findLine(lineID);
    if (!l || !AmountLimits::isMoney(discount))
        return false;
    // Negative discounts are stored as 0; one above the line's gross is kept and capped only where
    // totals are computed.
    l->lineDiscount = std::max(discount, 0.0);
    return true;
}
