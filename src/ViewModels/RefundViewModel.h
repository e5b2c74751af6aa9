#pragma once

#include "Models/Enums.h"
#include "Services/SalesService.h"
#include "ViewModels/ValidationMessage.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class ModelContext;
class ReadScope;
class Sale;
class SaleItem;
class SessionStore;
class User;

// The refund screen's state and rules: finds the original sale by its receipt number, keeps the
// quantity to return from each line with the method and the reason, and has the sales service
// check and write the refund (with its audit entry). Whether an administrator must approve first
// is the screen's question; the approver, if any, is passed in.
class RefundViewModel : public QObject {
    Q_OBJECT
public:
    explicit RefundViewModel(QObject* parent = nullptr);
    ~RefundViewModel() override;

    const QString& receiptQuery() const { return m_receiptQuery; }
    void setReceiptQuery(const QString& text);
    Sale* foundSale() const { return m_foundSale; }
    const QString& reason() const { return m_reason; }
    void setReason(const QString& text);
    // How the money goes back: one method, or none for as the sale was paid ("As paid").
    std::optional<PaymentMethodType> refundMethod() const { return m_refundMethod; }
    // The cashier's choice. A method chosen stands for the sales found later that nothing paid;
    // "As paid" (none) is offered only for a sale paid more than one way.
    void setRefundMethod(std::optional<PaymentMethodType> method);
    // Whether "As paid" is offered: the found sale was paid by more than one method.
    bool offersAsPaid() const;
    // What each method gives back of the refund as it stands: "As paid: On Account ₵2.46, Cash
    // ₵4.89", or the one method's title.
    QString tendersText() const;
    std::optional<QString> errorMessage() const;
    // The refund written last; a search does not clear it.
    Sale* completedRefund() const { return m_completedRefund; }

    // The quantity to return from a line of the found sale, in its selling unit (0 when none).
    double returnQuantity(const SaleItem& item) const;
    void setReturnQuantity(const SaleItem& item, double quantity);

    // Looks the typed receipt number up (trimmed, exact) and sets the found sale or the message; a
    // sale refunded in full is found with the message that nothing is left of it.
    // A found sale starts on the one method that paid it all (soleMethod), "As paid" when it was
    // paid several ways, else on the method the cashier last chose (Cash until one is chosen).
    void search(ModelContext& context);
    // The same in the screen's store.
    void search(AppEnvironment& environment);

    // The method of every payment of the sale that moved money, when they are all of one method;
    // none for a sale paid several ways or with no payment.
    static std::optional<PaymentMethodType> soleMethod(const Sale& sale);
    // Whether the payments of the sale that moved money are of more than one method.
    static bool paidSeveralWays(const Sale& sale);
    // What is left to return from a line, never below 0.
    static double remaining(const SaleItem& item);
    // The found sale's lines with a quantity above 0, in stored order; a line whose typed text
    // does not read (typedReads) is left out until it is corrected.
    std::vector<RefundItem> selectedEntries() const;
    // Whether every line's typed text reads (a line never typed into does).
    bool allLinesRead() const;
    // The found sale's lines that still have something to return, in stored order.
    std::vector<SaleItem*> refundableLines() const;
    // The money going back for the selected quantities, and its text with "₵".
    double refundAmount() const;
    QString refundAmountText() const;
    // A refund can be processed when some quantity is chosen, also of a line that cost nothing
    // (its stock still goes back), and no line's typed text is waiting to be corrected.
    bool canProcess() const;

    // Whether the signed-in user needs an administrator's approval for a refund.
    static bool needsApproval(const SessionStore& session);
    // "Refund ₵12.50 on INV-20260921-0007 (Cash)."
    QString approvalSummary() const;

    // Runs the refund's checks (cash needs an open till among them) before an administrator is
    // asked to approve it: false, with the message, when the refund could not go ahead anyway.
    bool readyForApproval(const SessionStore& session);
    // Checks and writes the refund through the sales service; a failure ends in the message and
    // leaves the form as it was. True when this call wrote a refund (then `completedRefund`).
    bool processRefund(AppEnvironment& environment, SessionStore& session, User* approvedBy);

    // Measured lines (kg, litre, metre, hour) take a typed amount; the others a stepper of 1.
    static bool takesTypedAmount(const SaleItem& item);
    // Whether a line's typed quantity reads: blank, or a number of 0 or more that fits the line's
    // unit (Quantity::fitsUnit: a line sold in whole units takes no "1.5" or "0.001").
    static bool typedReads(const QString& text, SellingUnit unit);
    // Whether a line takes its typed quantity: it reads, and asks for no more than is left of the
    // line (both rounded to three places, as the refund's own check rounds them).
    static bool typedFits(const QString& text, const SaleItem& item);
    // Text that takes the line out of the refund: grouped thousands ("1,000", or "1.000" where the
    // decimal mark is ","), or a fraction of a line sold in whole units ("1.5"). What was read
    // while it was being typed ("1,00" is 1, "1" of "1.5") is not what was meant.
    static bool clearsLine(const QString& text, SellingUnit unit);
    // A line's typed quantity (the measured lines' field, the stepper's text), through the one
    // reader of typed amounts: empty or 0 clears the line, a number above 0 (decimal comma
    // allowed) up to what is left is taken. Other text ("Dented tin", "-1") says what the line
    // takes (Quantity::enterMessage), and a number above what is left says how much is ("Only
    // 2 left to refund."); either keeps its text and the line out of the refund until it is
    // corrected (the quantity held before comes back with a step of the arrows); text that clears the line
    // (clearsLine) says so too ("Enter a whole number.", or the thousands message) and sets the
    // line to 0. Such a message stands beside the line (lineMessage), not on the screen's message
    // line, so a sale of many lines shows which one, and goes once that line's text reads.
    void setTypedAmount(const SaleItem& item, const QString& text);
    // Why a line's typed quantity is refused, shown beside that line's field; none while it reads
    // or was never typed into.
    std::optional<QString> lineMessage(const SaleItem& item) const;
    // "Purchased 2 · 1.5 eligible to return".
    static QString lineCaption(const SaleItem& item);
    static SellingUnit unitOf(const SaleItem& item);

signals:
    // Any field changed.
    void changed();

private:
    void setError(std::optional<QString> message);
    bool lineReads(const SaleItem& item) const;

    QString m_receiptQuery;
    Sale* m_foundSale = nullptr;
    std::map<QUuid, double> m_returnQuantities;
    QString m_reason;
    std::optional<PaymentMethodType> m_refundMethod = PaymentMethodType::cash;
    // The method the cashier last chose, kept apart from one a found sale set.
    PaymentMethodType m_chosenMethod = PaymentMethodType::cash;
    ValidationMessage m_message;
    // The text last typed into each line, for a message about it to go once it reads.
    std::map<QUuid, QString> m_typedTexts;
    Sale* m_completedRefund = nullptr;
    // Holds the found sale and its lines while they are shown.
    std::unique_ptr<ReadScope> m_scope;
};
