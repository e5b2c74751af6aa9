/*
 * Runs the approval sheet. The screen builds it with a request, and the PIN and reason typed so
 * far are held here. approve() first checks the reason. It then either runs the request's action
 * at once or hands the PIN to the auth service, checks it through the task runner, and only then
 * runs the action. Every failure goes through fail, which clears the PIN, shows the message and
 * leaves the sheet open. Success and Cancel both end with finished. m_checking covers the span
 * from handing the PIN off to its answer, and a second Approve in that span returns false.
 */
#include "ViewModels/ApprovalSheetViewModel.h"

#include "Services/AppEnvironment.h"
#include "Services/ApprovalError.h"
#include "Services/ApprovalService.h"
#include "Services/AuthServicing.h"
#include "Services/TaskRunner.h"

#include <memory>

ApprovalSheetViewModel::ApprovalSheetViewModel(ApprovalRequest request, AppEnvironment* environment, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_environment(environment)
{
}

void ApprovalSheetViewModel::setPin(const QString& pin)
{
    // Only a real change emits, so when fail clears a PIN that is already empty, no pinChanged is
    // sent.
    if (m_pin == pin)
        return;
    m_pin = pin;
    emit pinChanged();
}

void ApprovalSheetViewModel::setReason(const QString& reason)
{
    if (m_reason == reason)
        return;
    m_reason = reason;
    emit reasonChanged();
}

QString ApprovalSheetViewModel::title(AuditAction action)
{
    switch (action) {
    case AuditAction::discount: return QStringLiteral("Approve a discount over the limit");
    case AuditAction::priceChange: return QStringLiteral("Approve a price change");
    case AuditAction::refund: return QStringLiteral("Approve a refund");
    case AuditAction::void_: return QStringLiteral("Approve a void");
    case AuditAction::redeemPoints: return QStringLiteral("Approve redeeming points");
    case AuditAction::noSale: return QStringLiteral("Open the cash drawer (No Sale)");
    case AuditAction::adjustPoints: return QStringLiteral("Approve a points adjustment");
    }
    // Reached only for a value outside the listed actions; the title is then empty.
    return QString();
}

QString ApprovalSheetViewModel::title() const { return title(m_request.action); }

QString ApprovalSheetViewModel::symbol() const
{
    return m_request.needsPIN ? QStringLiteral("person.badge.key.fill") : QStringLiteral("tray.and.arrow.down.fill");
}

QString ApprovalSheetViewModel::explanation() const
{
    return QStringLiteral("A cashier needs an admin's approval for this. Ask an admin to enter their PIN — you stay signed in.");
}

QString ApprovalSheetViewModel::reasonPlaceholder() const
{
    return m_request.reasonRequired ? QStringLiteral("Reason (required)") : QStringLiteral("Reason (optional)");
}

QString ApprovalSheetViewModel::approveLabel() const { return m_request.needsPIN ? QStringLiteral("Approve") : QStringLiteral("Continue"); }

void ApprovalSheetViewModel::fail(const QString& message)
{
    // Every failure clears the PIN, so it must be typed again. errorMessageChanged fires only when
    // the text differs, so the same error twice in a row signals once.
    setPin(QString());
    if (m_errorMessage != message) {
        m_errorMessage = message;
        emit errorMessageChanged();
    }
}

bool ApprovalSheetViewModel::approve()
{
    if (!m_environment || m_checking)
        return false;
    // Trimming makes a reason of only spaces count as empty. When the request does not ask for a
    // reason, any typed text is ignored.
    const QString reason = m_request.askReason ? m_reason.trimmed() : QString();
    if (m_request.reasonRequired && reason.isEmpty()) {
        fail(ApprovalError(ApprovalError::Kind::reasonRequired).message());
        return false;
    }
    // Without a PIN there is no approver, so the action runs at once with a null user.
    if (!m_request.needsPIN)
        return perform(nullptr, reason);

    // The PIN is hashed away from the window's thread; the sign-in's lock-out counts wrong ones.
    std::shared_ptr<SignInAttempt> attempt;
    try {
        // Either call may throw a DravikError. Its message is shown and nothing is queued, so
        // m_checking stays false.
        const QString pin = m_environment->approvalService().checkedPin(m_pin);
        // Held by shared pointer so that both closures use the same attempt, however long the
        // worker takes.
        attempt = std::make_shared<SignInAttempt>(m_environment->authService().beginApproval(pin));
    } catch (const DravikError& e) {
        fail(e.message());
        return false;
    }
    // Set only after both throwing steps have passed. The completion clears it first, so Approve
    // can be pressed again even after a failed sign-in.
    m_checking = true;
    bool ran = false;
    AppEnvironment* env = m_environment;
    // The first closure runs the attempt; the second reads its outcome and, for an admin, performs
    // the action.
    env->taskRunner().run(
        this, [attempt] { attempt->run(); },
        [this, env, attempt, reason, &ran] {
            m_checking = false;
            User* admin = nullptr;
            try {
                // A null result means a wrong PIN, and a throw means another failure; both end in
                // fail.
                admin = env->authService().finishSignIn(*attempt);
            } catch (const DravikError& e) {
                fail(e.message());
                return;
            }
            if (!admin) {
                fail(ApprovalError(ApprovalError::Kind::wrongPin).message());
                return;
            }
            ran = perform(admin, reason);
        });
    // `ran` is only written while this call runs (an inline runner); a thread pool answers later.
    const bool result = ran;
    return result;
}

bool ApprovalSheetViewModel::perform(User* approver, const QString& reason)
{
    // A request without a perform counts as success, and the sheet still finishes with true.
    try {
        if (m_request.perform)
            m_request.perform(approver, reason);
    } catch (const DravikError& e) {
        fail(e.message());
        return false;
    }
    // Sent only once perform has returned without throwing.
    emit finished(true);
    return true;
}

void ApprovalSheetViewModel::cancel()
{
    // onCancel runs before finished(false), so the requester hears of the cancel before the sheet
    // closes.
    if (m_request.onCancel)
        m_request.onCancel();
    emit finished(false);
}
