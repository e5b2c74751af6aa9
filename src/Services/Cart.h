#pragma once

#include "Utilities/CartCalculation.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class Customer;
class Product;
class StaffMember;

// One line of the sale being rung up. Records are shared references to stored records. Every
// field has its default, so `CartLine{.product = p, .quantity = 2}` leaves nothing unset.
struct CartLine {
    QUuid id = QUuid::createUuid();
    Product* product = nullptr;
    double quantity = 0;
    double lineDiscount = 0;
    // Unit price set by the cashier; none means the product's selling price.
    std::optional<double> priceOverride{};
    QString priceApprovedBy{};
    QString priceReason{};
    std::optional<QUuid> staffID{};
    QString staffName{};
    double staffCommissionRate = 0;

    double unitPrice() const;
    // Unit price × quantity, unrounded: the double nearest the exact decimal product.
    double grossAmount() const;
    // The same, exactly (quantity in thousandths × price).
    PesewaShares::Exact exactGross() const;

    bool operator==(const CartLine&) const = default;
};

// The sale being rung up: a plain value, never stored itself. The fields are read and written
// directly; the customer goes through setCustomer() because changing it drops the redemption.
// Operations that change a line refuse amounts that are not finite or absurd, and a fraction of a
// product counted in whole units (they return false and change nothing).
class Cart {
public:
    std::vector<CartLine> lines;
    double saleDiscount = 0;
    qint64 pointsToRedeem = 0;
    double valuePerPoint = 0;
    double discountApprovedUpTo = 0;
    // The gross total the discount approval was given for; an approval covers the same share of
    // a smaller sale only.
    double discountApprovedForGross = 0;
    QString discountApprovedBy;
    QString discountReason;
    QString redemptionApprovedBy;
    std::optional<QUuid> appointmentID;

    Customer* customer() const { return m_customer; }
    // Another customer (or none) resets the points being redeemed and their approval.
    void setCustomer(Customer* customer);

    // Σ unit price × quantity, rounded to cents.
    double grossTotal() const;
    // The discounts the cashier gave (lines and sale, each line's at most its gross amount),
    // points excluded, rounded to cents.
    double cashierDiscountTotal() const;
    // What loyalty points may be redeemed against, rounded to cents.
    double discountableAmount() const;
    // Items for display: pieces rounded to whole numbers, one per line sold by measure.
    qint64 itemCount() const;
    // The sale's money; points share the sale discount after the cashier's part.
    CartCalculation calculation(bool taxInclusive) const;
    // How much cashier discount the recorded approval still covers: all of it while the gross
    // total is at least what it was approved for, else the same share of the smaller total.
    double approvedDiscountCover() const;
    // Records an administrator's approval of the present cashier discounts.
    void recordDiscountApproval(const QString& approvedBy, const QString& reason);

    // Adds to the product's line (rounded to three places) or appends a new line with the
    // quantity as given; the line's quantity that results fits the product's unit.
    bool addOrIncrement(Product* product, double quantity);
    void setStaff(const QUuid& lineID, const StaffMember* staff);
    std::vector<CartLine> linesMissingStaff(bool staffAvailable) const;
    bool setPrice(const QUuid& lineID, double price, const QString& approvedBy, const QString& reason);
    // 0 or less removes the line; anything else is rounded to three places and fits the unit.
    bool updateQuantity(const QUuid& lineID, double quantity);
    void removeLine(const QUuid& lineID);
    bool setLineDiscount(const QUuid& lineID, double discount);

    const CartLine* line(const QUuid& lineID) const;

    bool operator==(const Cart&) const = default;

private:
    CartLine* findLine(const QUuid& lineID);

    Customer* m_customer = nullptr;
};
