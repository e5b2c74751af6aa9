/*
 * Declares the error the sale service throws: a kind from a fixed list, plus up to two numbers and
 * a product name that tell apart errors of the kinds built by the static factories.
 */
#pragma once

#include "Utilities/DravikError.h"

// Failures of the sale service; each carries the message the user sees. Money in the messages
// always carries the cedi sign.
class SalesError : public DravikError {
public:
    enum class Kind {
        paymentMismatch,
        insufficientCashTendered,
        returnExceedsPurchased,
        emptyCart,
        noOpenTillShift,
        cashRefundNeedsOpenTill,
        missingPayment,
        saleNotFound,
        nothingSelectedToReturn,
        saleWasVoided,
        voidNeedsAdmin,
        voidAlreadyVoided,
        voidRefundRow,
        voidHasRefunds,
        voidRefundedInFull,
        voidNotThisTill,
        voidNeedsReason,
        noSettings,
        discountNeedsApproval,
        invalidPrice,
        invalidDiscount,
        invalidPayment,
        refundLineListedTwice,
        refundLineOfAnotherSale,
        heldSaleNotActive,
        negativePayment,
        priceChangeNeedsApproval,
        redemptionNeedsApproval,
    };

    // The cases without values.
    explicit SalesError(Kind kind);
    static SalesError paymentMismatch(double owed, double tendered);
    static SalesError insufficientCashTendered(double due, double tendered);
    static SalesError returnExceedsPurchased(const QString& productName, double remaining);
    static SalesError priceChangeNeedsApproval(const QString& productName);

    Kind kind() const { return m_kind; }
    bool operator==(const SalesError& other) const;

private:
    // Only the factories and the one-argument constructor reach this, so each error's message is
    // the one written for its kind.
    SalesError(Kind kind, QString message, double first, double second, QString name);

    Kind m_kind;
    // The amounts behind the message: owed and tendered, due and tendered, or the remaining
    // quantity; zero where a kind has none.
    double m_first = 0;
    double m_second = 0;
    QString m_name;
};
