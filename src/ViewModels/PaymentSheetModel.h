#pragma once

#include "Models/Enums.h"
#include "Services/PaymentInput.h"
#include "ViewModels/PaymentSheetInputs.h"
#include "ViewModels/ValidationMessage.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <vector>

// The payment sheet's rules: the payment mode, what the cashier typed for it, the split rows, the
// loyalty section and the reminder to use points, and Complete Sale, which checks the input and
// hands the payments over (never rounded; the sale service checks them again). A failed check
// sets the message and hands nothing over; the message goes as soon as it no longer holds (the
// input corrected, the mode changed). The sheet writes nothing itself: applying points is asked
// of the host, which gives the sheet new inputs.
class PaymentSheetModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { cash, card, mobileMoney, onAccount, split };

    struct SplitRow {
        QUuid id = QUuid::createUuid();
        PaymentMethodType method = PaymentMethodType::cash;
        QString amountText;
        // Cash handed over; read only for a cash row.
        QString tenderedText;
    };

    enum class LoyaltyState { hidden, redeeming, cannotRedeem, canRedeem };

    explicit PaymentSheetModel(PaymentSheetInputs inputs, QObject* parent = nullptr);

    static const std::vector<Mode>& modes();
    static QString title(Mode mode);
    // The methods a split row offers, in order.
    static const std::vector<PaymentMethodType>& splitMethods();
    // The points typed: blanks and tabs trimmed, then a sign and digits only, within 64 bits.
    static std::optional<qint64> readPoints(const QString& text);
    // A quick-cash amount as it fills the tendered field: two decimals, written as the field reads
    // it in the user's locale ("110,00" where the decimal mark is a comma).
    static QString amountText(double value);

    const PaymentSheetInputs& inputs() const { return m_inputs; }
    void setInputs(const PaymentSheetInputs& inputs);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    const QString& cashTenderedText() const { return m_cashTenderedText; }
    void setCashTenderedText(const QString& text);
    const QString& referenceText() const { return m_referenceText; }
    void setReferenceText(const QString& text);
    std::optional<QString> errorMessage() const;

    // A typed field of the chosen mode: Cash Tendered, or a split row's amount or tendered.
    struct TypedField {
        enum class Kind { cashTendered, splitAmount, splitTendered };
        Kind kind;
        QUuid row;
        bool operator==(const TypedField& other) const = default;
    };
    // Cash is typed in whole pesewas: the first field of the chosen mode with a third decimal,
    // which the message is about as soon as it is typed and which keeps the keyboard.
    std::optional<TypedField> fieldWithTooManyDecimals() const;

    // Header and money texts, with the sheet's currency symbol.
    QString money(double amount) const;
    QString totalText() const { return money(m_inputs.total); }

    // Cash.
    std::vector<double> quickCashOptions() const;
    void chooseQuickCash(double value);
    // What the sale will give back, in whole cents as it records it; 0 while the cash falls short.
    double changeDue() const;
    QString changeDueText() const { return money(changeDue()); }

    // Card, mobile money and on account.
    QString chargeNote() const;
    static QString referencePlaceholder(Mode mode);
    std::optional<QString> onAccountProblem() const;
    QString onAccountSummary() const;
    QString owesNowText() const;
    QString willOweText() const;
    QString creditLimitText() const;

    // Split.
    const std::vector<SplitRow>& splitRows() const { return m_splitRows; }
    void addSplitRow();
    void removeSplitRow(const QUuid& id);
    bool canRemoveSplitRow() const { return m_splitRows.size() >= 2; }
    void setSplitMethod(const QUuid& id, PaymentMethodType method);
    void setSplitAmountText(const QUuid& id, const QString& text);
    void setSplitTenderedText(const QUuid& id, const QString& text);
    // The rows' amounts, each rounded to cents, in whole cents; what is not a number counts as 0.
    std::int64_t splitCents() const;
    double splitTotal() const;
    QString remainingText() const;
    // Green when the rows make up the total to the cent, else orange.
    bool isSplitSettled() const;
    // The change due on a cash row handed more than its amount, as Cash mode works it out; none
    // for other rows, a row handed its amount or less, or one whose texts are not amounts.
    std::optional<QString> splitChangeDueText(const QUuid& id) const;

    // Loyalty.
    LoyaltyState loyaltyState() const;
    qint64 redeemableNow() const;
    // Outlined while the customer could use points and none are applied.
    bool isLoyaltyHighlighted() const;
    QString loyaltyHeadline() const;
    QString loyaltyWorth() const;
    QString redeemingText() const;
    QString loyaltyHint() const;
    QString askText() const;
    QString useButtonTitle() const;
    QString loyaltyFootnote() const;
    const QString& pointsText() const { return m_pointsText; }
    void setPointsText(const QString& text);
    // Checks the points typed and asks the host to apply them.
    void redeem();
    // Fills in everything the customer may use and applies it.
    void useRedeemable();
    void removePoints();

    // The reminder to use points.
    bool showPointsReminder() const { return m_showPointsReminder; }
    bool pointsReminderDismissed() const { return m_pointsReminderDismissed; }
    QString pointsReminderTitle() const;
    QString pointsReminderMessage() const;
    // "Redeem Points": only closes the reminder.
    void closePointsReminder();
    // "Complete Without Points": the reminder stays away for the life of the sheet.
    void completeWithoutPoints();

    // Complete Sale.
    void complete();

signals:
    // Any text or state the sheet shows changed.
    void changed();
    // Rows were added or removed (not edited).
    void splitRowsChanged();
    void paymentsEntered(const std::vector<PaymentInput>& payments);
    // The host applies that many points to the cart; 0 removes them.
    void redeemPointsRequested(qint64 points);
    void pointsReminderRaised();

private:
    using Check = std::optional<QString> (PaymentSheetModel::*)() const;
    // Input changed: a message that no longer holds goes, and the sheet is shown again.
    void inputChanged();
    void clearMessage();
    // Shows what the check finds, kept while the check still finds it and, when a mode is given,
    // while that mode is chosen. True when it found something.
    bool refused(Check check, std::optional<Mode> mode);
    std::optional<QString> cashProblem() const;
    std::optional<QString> decimalsProblem() const;
    std::optional<QString> splitProblem() const;
    std::optional<QString> pointsProblem() const;
    // The split's payments, or why they cannot be handed over.
    std::optional<QString> readSplit(std::vector<PaymentInput>* payments) const;
    bool reminderApplies() const;
    SplitRow* row(const QUuid& id);
    const SplitRow* row(const QUuid& id) const;
    double valuePerPoint() const;
    QString customerName() const;

    PaymentSheetInputs m_inputs;
    Mode m_mode = Mode::cash;
    QString m_cashTenderedText;
    QString m_referenceText;
    std::vector<SplitRow> m_splitRows;
    ValidationMessage m_message;
    QString m_pointsText;
    bool m_pointsReminderDismissed = false;
    bool m_showPointsReminder = false;
};
