#pragma once

#include "Models/Enums.h"
#include "Services/Cart.h"
#include "Services/PaymentInput.h"
#include "Services/SalesError.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

class AppSettings;
class HeldSale;
class InventoryServicing;
class ModelContext;
class Sale;
class SaleItem;
class TillShift;
class User;

// One line of a sale and how much of it comes back.
struct RefundItem {
    SaleItem* item = nullptr;
    double quantity = 0;
};

// Turns carts into recorded sales, holds and recalls carts, voids and refunds sales. Every write
// is one unit of work: all of its records and the receipt counter are saved together, or the
// unit's own changes are rolled back and the error is passed on; other pending edits stay.
class SalesService {
public:

    SalesService(ModelContext& modelContext, InventoryServicing& inventoryService);

    ModelContext& modelContext() const { return m_modelContext; }

    // Checks the cart and the tenders, then writes the sale with its lines, tenders, stock
    // deductions, loyalty entries, the booked appointment's completion and the sale's audit
    // entries, and saves once. Each tender is rounded to cents before it is checked and stored;
    // none may be below zero; cash handed over covers its tender in whole cents (10.19 does not
    // pay 10.20), and the tenders add up to the total to the cent. A discount over the limit, a
    // changed price and redeemed points (each while its approval is on) need an approval naming
    // an active administrator of this store unless the cashier is one. A line of a product counted
    // in whole units holds a whole number. A cart taken back from a held sale names it: the held
    // sale is marked "recalled" in the same save as the sale, and one no longer active refuses the
    // sale (SalesError::heldSaleNotActive), so no held cart is sold twice. Throws SalesError,
    // InventoryError, LoyaltyError, AccountError or the store's error. The cart is not changed.
    Sale* checkout(const Cart& cart, const std::vector<PaymentInput>& payments, User* cashier, TillShift* tillShift, AppSettings* settings,
                   HeldSale* recalledFrom = nullptr);

    // Parks the cart; the label number is the count of held sales + 1 unless one is given. A count
    // that cannot be read is the store's error, and nothing is held; so is a fraction of a piece
    // (InventoryError::notWholeNumber). A cart taken back from a held sale names it: that one is
    // marked "recalled" in the same save as the new hold.
    HeldSale* hold(const Cart& cart, User* cashier, const QString& note, std::optional<qint64> sequence = std::nullopt,
                   HeldSale* recalledFrom = nullptr);
    // A fresh cart from a held sale; lines whose product is gone are dropped. An earlier discount
    // approval is not carried: it covered the sale as it stood before the administrator, and the
    // recalled one may differ (lines dropped, prices of today), so the discount is approved again
    // if it needs it (the payment sheet asks for it). A changed price keeps its approver: it
    // comes back exactly as it was approved, and counts at checkout while that administrator is
    // still an active one (else the payment sheet asks again).
    static Cart recall(const HeldSale& heldSale);
    // The cart of an active held sale, to be rung up at the till; one that is not active gives
    // SalesError::heldSaleNotActive. Nothing is written: the held sale stays active until the save
    // that ends its cart (the sale, a new hold, a discard), so a sign-out, a quit or a crash in
    // between leaves it in the held list with its lines.
    static Cart recallForSale(const HeldSale& heldSale);
    // The cart taken back from the held sale was thrown away on purpose: it is marked "recalled"
    // and saved. A failed save is rolled back and thrown, and the held sale stays active.
    void discardRecalled(HeldSale& heldSale);

    // Every line of the sale has come back: marked refunded, or each line's returned quantity
    // (rounded to three places) has reached what was sold. A sale without lines counts only by
    // its mark.
    static bool isRefundedInFull(const Sale& sale);
    // The first reason the sale cannot be voided, or none.
    static std::optional<SalesError> voidProblem(const Sale& sale, const User* by, const User* approvedBy, bool cashiersMayVoid,
                                                 const TillShift* openShift);
    // Voids the sale with its stock, points and audit entry, saved together.
    void voidSale(Sale& sale, const QString& reason, User* by, User* approvedBy, bool cashiersMayVoid, TillShift* openShift);

    // Writes a refund of the given quantities (rounded to three places) as a sale of its own, with
    // its audit entry naming the approving administrator (none when nobody approved), saved together.
    // The money goes back by `refundMethod`, or, with none, as the sale was paid (refundTenders).
    Sale* refund(Sale& original, const std::vector<RefundItem>& items, const QString& reason, User* cashier, TillShift* tillShift,
                 std::optional<PaymentMethodType> refundMethod, AppSettings& settings, const User* approvedBy = nullptr);
    // Throws the first reason a refund of these quantities cannot be written, before anything is
    // asked or written (a fraction of a line sold in whole units among them; cash going back with
    // no till open; money going on account for a sale without a customer); gives the quantities
    // rounded to three places.
    static std::vector<RefundItem> checkedRefund(const Sale& original, const std::vector<RefundItem>& items,
                                                 std::optional<PaymentMethodType> refundMethod, const TillShift* tillShift);

    // One method's part of a refund, positive.
    struct RefundTender {
        PaymentMethodType method = PaymentMethodType::cash;
        double amount = 0;
    };
    // How a refund of `total` goes back: all of it by `method`; or, with none, as the sale was
    // paid: shared over what is left of each of its methods (its payments less what its refunds
    // gave back by each) in proportion, in whole pesewas, so the refund of its last units gives
    // each exactly what is left of it. In the order the sale's payments name the methods; a method
    // with nothing to give back is left out.
    static std::vector<RefundTender> refundTenders(const Sale& original, double total, std::optional<PaymentMethodType> method);
    // "Cash", or "As paid: On Account ₵2.46, Cash ₵4.89".
    static QString tendersText(const std::vector<RefundTender>& tenders, std::optional<PaymentMethodType> method);
    // The money a refund of these quantities gives back, positive, in whole pesewas: what the
    // refund records (RefundFigures::total), so what the screen shows is what is paid back.
    static double refundAmount(const std::vector<RefundItem>& items);

    // What a refund of these quantities (rounded to three places) gives back, positive. Each
    // line's share of its sale (SaleMoney) comes back in proportion to what is returned: all of a
    // line's refunds so far give back its amount × the quantity back so far ÷ the quantity sold,
    // rounded once (its goods and discount likewise, with tax on top the tax what the amount
    // leaves), and a refund gives back that less what the line's earlier refunds gave back as
    // stored, no part below nothing or above what is left; the last units give back exactly the
    // rest. So a line's refunds, however split and in whatever order among the sale's lines, add
    // up to its share exactly. The refund adds up: its lines to its total, subtotal − discounts
    // (+ tax on top) to its total, its levies to its tax.
    struct RefundFigures {
        std::vector<PesewaShares::Line> lines;  // one per entry, in order
        double subtotal = 0;
        double discounts = 0;
        double tax = 0;
        double total = 0;
        qint64 points = 0;  // redeemed points given back
    };
    static RefundFigures refundFigures(const std::vector<RefundItem>& items);
    // The taxable amount and the tax of returning `quantity` of a line.
    static std::pair<double, double> refundParts(const SaleItem& item, double quantity);
    // What was taken off one unit of the line, at most its price.
    static double unitDiscount(const SaleItem& item);

private:
    Sale* writeSale(const Cart& cart, const CartCalculation& calculation, const std::vector<PaymentInput>& payments, User* cashier,
                    TillShift* tillShift, AppSettings& settings, HeldSale* recalledFrom);
    Sale* writeRefund(Sale& original, const std::vector<RefundItem>& items, const QString& reason, User* cashier, TillShift* tillShift,
                      std::optional<PaymentMethodType> refundMethod, AppSettings& settings, const User* approvedBy);
    // Adds one to the shared receipt counter and gives the new number.
    static QString nextReceiptNumber(AppSettings& settings);

    ModelContext& m_modelContext;
    InventoryServicing& m_inventoryService;
};
