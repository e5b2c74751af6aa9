/*
 * Drives the till screen: it holds the typed field texts and two messages, and each setter emits
 * its signal only when the value actually changes. The StoreWatch created in the constructor calls
 * readShifts whenever a watched record kind changes, keeping m_shifts ordered newest-opened first.
 * The open, pay and close actions each clear the error, read the typed amount through readAmount,
 * call TillService, and turn thrown errors into errorMessage. A successful close starts an
 * end-of-day backup whose later message is accepted only if its ticket is still the current one.
 * Static helpers choose the shown shift and history and format figures and labels.
 */
#include "ViewModels/TillViewModel.h"

#include "Models/CashMovement.h"
#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/BackupActions.h"
#include "Services/BackupProgress.h"
#include "Services/SessionStore.h"
#include "Services/TillError.h"
#include "Services/TillService.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DecimalInput.h"
#include "ViewModels/StoreWatch.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

TillViewModel::TillViewModel(AppEnvironment* environment, QObject* parent) : QObject(parent), m_environment(environment)
{
    // Without an environment there is no watch, m_watch stays null and the shift list stays empty.
    if (!m_environment)
        return;
    // The callback ignores which kinds changed and rereads every shift. The watch is parented to
    // this object.
    m_watch = new StoreWatch(&m_environment->modelContext(),
                             {TillShift::entityDescriptor().name, CashMovement::entityDescriptor().name, Sale::entityDescriptor().name,
                              Payment::entityDescriptor().name, CustomerPayment::entityDescriptor().name, User::entityDescriptor().name},
                             [this](const QStringList&) { readShifts(); }, this);
    readShifts();
}

TillViewModel::~TillViewModel() = default;

void TillViewModel::readShifts()
{
    if (!m_environment)
        return;
    // A failed fetch leaves the old m_shifts in place and emits no shiftsChanged.
    try {
        m_shifts = m_environment->modelContext().fetch<TillShift>(
            FetchDescriptor<TillShift>{}.sortedBy(SortField::desc(QStringLiteral("openedAt"))));
    } catch (const StoreError& e) {
        setErrorMessage(e.message());
        return;
    }
    emit shiftsChanged();
}

namespace {

// Every setter goes through this helper, so signals fire only on a real change. The signal is
// passed as a member-function pointer.
template <class T, class Signal> void assignTill(TillViewModel* vm, T& member, const T& value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    emit(vm->*signal)();
}

} // namespace

void TillViewModel::setOpeningFloatText(const QString& text)
{
    assignTill(this, m_openingFloatText, text, &TillViewModel::openingFloatTextChanged);
    // typedCash runs even when the text did not change, so the third-decimal check always sees the
    // current text.
    typedCash(CashField::openingFloat, text);
}
void TillViewModel::setPayAmountText(const QString& text)
{
    assignTill(this, m_payAmountText, text, &TillViewModel::payAmountTextChanged);
    typedCash(CashField::payAmount, text);
}
void TillViewModel::setPayReason(const QString& text) { assignTill(this, m_payReason, text, &TillViewModel::payReasonChanged); }
void TillViewModel::setPayType(CashMovementType type) { assignTill(this, m_payType, type, &TillViewModel::payTypeChanged); }
void TillViewModel::setCountedCashText(const QString& text)
{
    assignTill(this, m_countedCashText, text, &TillViewModel::countedCashTextChanged);
    typedCash(CashField::countedCash, text);
}
void TillViewModel::setClosingNotes(const QString& text) { assignTill(this, m_closingNotes, text, &TillViewModel::closingNotesChanged); }
void TillViewModel::setErrorMessage(const std::optional<QString>& message, std::optional<CashField> about)
{
    // The field is set before the message, so handlers of errorMessageChanged read the matching
    // field. The field has no signal of its own.
    m_refusedField = about;
    assignTill(this, m_errorMessage, message, &TillViewModel::errorMessageChanged);
}
void TillViewModel::setBackupMessage(const std::optional<QString>& message)
{
    assignTill(this, m_backupMessage, message, &TillViewModel::backupMessageChanged);
}

std::optional<double> TillViewModel::readAmount(const QString& text)
{
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::cash);
    // "" reads as 0.0 and "12.5" as 12.5. Text that does not read leaves the optional empty.
    return typed.isBlank() ? 0.0 : typed.value;
}

void TillViewModel::refuseTyped(CashField field, const QString& text, TillError::Kind kind)
{
    // The field's own message, or the thousands or decimals message.
    setErrorMessage(DecimalInput::readTyped(text, DecimalInput::cash).message(TillError(kind).message()), field);
}

void TillViewModel::typedCash(CashField field, const QString& text)
{
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::cash);
    // "12.345" is refused while it is being typed, before any action.
    if (typed.hasTooManyDecimals()) {
        refuseTyped(field, text, TillError::Kind::notWholePesewas);
        return;
    }
    // Corrected: the message about its third decimal goes.
    if (m_refusedField == field && m_errorMessage == TillError(TillError::Kind::notWholePesewas).message())
        setErrorMessage(std::nullopt);
}

void TillViewModel::openShift(AppEnvironment& environment, SessionStore& session)
{
    setErrorMessage(std::nullopt);
    // Bumping the ticket drops the message of a backup still running from an earlier close.
    ++m_backupTicket;
    setBackupMessage(std::nullopt);
    // "₵300" or "1,250.00" must not open the till with nothing in it.
    const auto openingFloat = readAmount(m_openingFloatText);
    if (!openingFloat) {
        refuseTyped(CashField::openingFloat, m_openingFloatText, TillError::Kind::invalidAmount);
        return;
    }
    try {
        session.setCurrentTillShift(environment.tillService().openShift(session.currentUser(), *openingFloat));
    } catch (const DravikError& e) {
        setErrorMessage(e.message());
    }
}

void TillViewModel::recordCashMovement(TillShift& shift, AppEnvironment& environment, SessionStore& session)
{
    setErrorMessage(std::nullopt);
    const auto amount = readAmount(m_payAmountText);
    if (!amount) {
        refuseTyped(CashField::payAmount, m_payAmountText, TillError::Kind::invalidAmount);
        return;
    }
    try {
        // On failure the amount and reason stay for correction. The pay type is never reset.
        environment.tillService().recordCashMovement(shift, m_payType, *amount, m_payReason, session.currentUser());
    } catch (const DravikError& e) {
        setErrorMessage(e.message());
        return;
    }
    setPayAmountText(QString());
    setPayReason(QString());
}

void TillViewModel::closeShift(TillShift& shift, AppEnvironment& environment, SessionStore& session)
{
    setErrorMessage(std::nullopt);
    const auto counted = readAmount(m_countedCashText);
    if (!counted) {
        refuseTyped(CashField::countedCash, m_countedCashText, TillError::Kind::invalidCount);
        return;
    }
    try {
        environment.tillService().closeShift(shift, *counted, m_closingNotes);
    } catch (const DravikError& e) {
        setErrorMessage(e.message());
        return;
    }
    // The session's shift is cleared only when it is this same shift, compared by id.
    if (session.currentTillShift() && session.currentTillShift()->id() == shift.id())
        session.setCurrentTillShift(nullptr);
    setCountedCashText(QString());
    setClosingNotes(QString());
    // The backup runs only after a close that succeeded.
    backUpAfterClose(environment);
}

std::pair<QString, QString> TillViewModel::shiftFigures(const TillShift& shift, AppEnvironment* environment)
{
    // With no environment both figures show as zero money.
    if (!environment)
        return {money(0), money(0)};
    try {
        TillService& till = environment->tillService();
        return {money(till.cashSalesTotal(shift)), money(till.expectedCash(shift))};
    } catch (const StoreError& e) {
        // A guessed figure would be counted against at closing.
        setErrorMessage(e.message());
        return {QStringLiteral("—"), QStringLiteral("—")};
    }
}

void TillViewModel::backUpAfterClose(AppEnvironment& environment)
{
    setBackupMessage(std::nullopt);
    // The cashier goes on while it runs; the message says what became of it.
    const int ticket = ++m_backupTicket;
    try {
        const bool started = BackupActions::backUpAfterTillClose(environment, this, [this, ticket](const std::optional<QString>& message) {
            if (ticket == m_backupTicket)
                setBackupMessage(message);
        });
        // While the backup is still running on return, the progress text shows until the callback
        // replaces it.
        if (started && ticket == m_backupTicket && environment.backupProgress().isRunning())
            setBackupMessage(BackupProgress::text());
    } catch (const DravikError& e) {
        // The shift is closed; only reading the backup settings could fail.
        setErrorMessage(e.message());
    }
}

TillShift* TillViewModel::shownShift(const std::vector<TillShift*>& shiftsNewestFirst)
{
    // Null entries are skipped. The result is null when the list is empty or every shift is
    // closed.
    for (TillShift* s : shiftsNewestFirst)
        if (s && !s->isClosed())
            return s;
    return nullptr;
}

std::vector<TillShift*> TillViewModel::history(const std::vector<TillShift*>& shiftsNewestFirst)
{
    std::vector<TillShift*> out;
    for (TillShift* s : shiftsNewestFirst) {
        if (s && s->isClosed())
            out.push_back(s);
        // The size is checked after adding, so the list stops at exactly 20.
        if (out.size() == 20)
            break;
    }
    return out;
}

std::vector<CashMovement*> TillViewModel::movementsNewestFirst(const TillShift& shift)
{
    std::vector<CashMovement*> out = shift.cashMovements().toVector();
    // Sorted by descending timestamp; a stable sort keeps the stored order when times are equal.
    std::stable_sort(out.begin(), out.end(), [](const CashMovement* a, const CashMovement* b) { return a->timestamp() > b->timestamp(); });
    return out;
}

QString TillViewModel::varianceText(const std::optional<double>& variance)
{
    switch (varianceTone(variance)) {
    case VarianceTone::none: return QString();
    case VarianceTone::balanced: return QStringLiteral("Balanced");
    case VarianceTone::over: return QStringLiteral("Over ") + money(*variance);
    // A variance of -12.5 shows as "Short " followed by money(12.5).
    case VarianceTone::shortOf: return QStringLiteral("Short ") + money(std::fabs(*variance));
    }
    return QString();
}

TillViewModel::VarianceTone TillViewModel::varianceTone(const std::optional<double>& variance)
{
    if (!variance)
        return VarianceTone::none;
    // Judged on the cents shown, so "Over ₵0.00" never appears.
    const qint64 cents = Currency::shownCents(*variance);
    if (cents == 0)
        return VarianceTone::balanced;
    return cents > 0 ? VarianceTone::over : VarianceTone::shortOf;
}

QString TillViewModel::money(double amount) { return Currency::format(amount); }

QString TillViewModel::openHeader(const TillShift& shift)
{
    // With no cashier the header ends after the dash.
    return QStringLiteral("Till Open — ") + (shift.cashier() ? shift.cashier()->name() : QString());
}

QString TillViewModel::sinceText(const TillShift& shift) { return QStringLiteral("Since ") + DateHelpers::abbreviatedDateTime(shift.openedAt()); }

QString TillViewModel::historyName(const TillShift& shift) { return shift.cashier() ? shift.cashier()->name() : QStringLiteral("—"); }

QString TillViewModel::historyTimes(const TillShift& shift)
{
    // Only the local short time of the close is shown; an open shift shows its opening date and a
    // dash with nothing after it.
    const QString closed = shift.closedAt() ? QLocale().toString(shift.closedAt()->toLocalTime().time(), QLocale::ShortFormat) : QString();
    return DateHelpers::abbreviatedDateTime(shift.openedAt()) + QStringLiteral(" – ") + closed;
}

QString TillViewModel::movementLabel(const CashMovement& movement)
{
    // Any raw type other than "payOut" is labelled "Paid In".
    return movement.typeRaw() == QLatin1String("payOut") ? QStringLiteral("Paid Out") : QStringLiteral("Paid In");
}
