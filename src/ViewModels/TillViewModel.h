#pragma once

#include "Models/Enums.h"
#include "Services/TillError.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class AppEnvironment;
class CashMovement;
class SessionStore;
class StoreWatch;
class TillShift;

// The till screen's typed texts, the kind of the next cash movement and its two messages; its
// actions open a shift, record pay-ins and pay-outs and close a shift, then run the end-of-day
// backup. Every failure ends in errorMessage; no action throws. It reads the store's shifts as
// the store changes. Also the screen's rules: which shift the card shows, the history, and the
// texts of figures and rows.
class TillViewModel : public QObject {
    Q_OBJECT
public:
    // Without an environment no shift is listed.
    explicit TillViewModel(AppEnvironment* environment = nullptr, QObject* parent = nullptr);
    ~TillViewModel() override;

    // Every shift, the latest opened first. Read again (then shiftsChanged) whenever shifts, cash
    // movements, sales, payments, account payments or users change: the card's figures and names
    // come from them too. A failed read keeps the shifts as they were and says why.
    const std::vector<TillShift*>& shifts() const { return m_shifts; }
    void readShifts();

    const QString& openingFloatText() const { return m_openingFloatText; }
    void setOpeningFloatText(const QString& text);
    const QString& payAmountText() const { return m_payAmountText; }
    void setPayAmountText(const QString& text);
    const QString& payReason() const { return m_payReason; }
    void setPayReason(const QString& text);
    CashMovementType payType() const { return m_payType; }
    void setPayType(CashMovementType type);
    const QString& countedCashText() const { return m_countedCashText; }
    void setCountedCashText(const QString& text);
    const QString& closingNotes() const { return m_closingNotes; }
    void setClosingNotes(const QString& text);
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& backupMessage() const { return m_backupMessage; }

    // The typed cash fields. A third decimal is refused as it is typed: the message shows at once
    // and goes once the field has two decimals or fewer again.
    enum class CashField { openingFloat, payAmount, countedCash };
    // The field whose typed text the message is about, which keeps the keyboard; none when the
    // message is about something else.
    const std::optional<CashField>& refusedField() const { return m_refusedField; }

    void openShift(AppEnvironment& environment, SessionStore& session);
    void recordCashMovement(TillShift& shift, AppEnvironment& environment, SessionStore& session);
    void closeShift(TillShift& shift, AppEnvironment& environment, SessionStore& session);

    // The open shift's cash sales and expected cash, as money texts; "—" for both, with the
    // store's message in errorMessage, when the shift's records cannot be read.
    std::pair<QString, QString> shiftFigures(const TillShift& shift, AppEnvironment* environment);

    // Typed cash through the one reader of typed amounts: blank reads as 0; grouped thousands,
    // a third decimal, a currency sign, not a number or beyond any amount reads as none.
    static std::optional<double> readAmount(const QString& text);

    // The shift the card shows: the latest opened that is not closed ("closed" exactly).
    static TillShift* shownShift(const std::vector<TillShift*>& shiftsNewestFirst);
    // The 20 closed shifts opened most recently, newest first.
    static std::vector<TillShift*> history(const std::vector<TillShift*>& shiftsNewestFirst);
    // A copy of the shift's movements, later first; equal times keep their stored order.
    static std::vector<CashMovement*> movementsNewestFirst(const TillShift& shift);

    enum class VarianceTone { none, balanced, over, shortOf };
    static QString varianceText(const std::optional<double>& variance);
    static VarianceTone varianceTone(const std::optional<double>& variance);
    // Always with the cedi sign, whatever the store's symbol.
    static QString money(double amount);
    static QString openHeader(const TillShift& shift);
    static QString sinceText(const TillShift& shift);
    static QString historyName(const TillShift& shift);
    static QString historyTimes(const TillShift& shift);
    static QString movementLabel(const CashMovement& movement);

signals:
    void openingFloatTextChanged();
    void payAmountTextChanged();
    void payReasonChanged();
    void payTypeChanged();
    void countedCashTextChanged();
    void closingNotesChanged();
    void errorMessageChanged();
    void backupMessageChanged();
    void shiftsChanged();

private:
    // The message, and the typed field it is about if any.
    void setErrorMessage(const std::optional<QString>& message, std::optional<CashField> about = std::nullopt);
    // What was typed into a cash field: a third decimal is told at once.
    void typedCash(CashField field, const QString& text);
    // The field's text does not read: its message, and the field keeps the keyboard.
    void refuseTyped(CashField field, const QString& text, TillError::Kind kind);
    void setBackupMessage(const std::optional<QString>& message);
    void backUpAfterClose(AppEnvironment& environment);

    QString m_openingFloatText = QStringLiteral("200.00");
    QString m_payAmountText;
    QString m_payReason;
    CashMovementType m_payType = CashMovementType::payIn;
    QString m_countedCashText;
    QString m_closingNotes;
    std::optional<QString> m_errorMessage;
    std::optional<CashField> m_refusedField;
    std::optional<QString> m_backupMessage;
    // Which end-of-day backup the message belongs to; opening a shift moves on from it.
    int m_backupTicket = 0;
    AppEnvironment* m_environment;
    std::vector<TillShift*> m_shifts;
    StoreWatch* m_watch = nullptr;
};
