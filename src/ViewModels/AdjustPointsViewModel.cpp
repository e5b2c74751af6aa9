/*
 * Holds the Adjust Points sheet's input and turns it into a signed points change for
 * LoyaltyService. Each setter stores only a changed value, rechecks the validation message and
 * emits changed(). save() first checks the typed input and then asks ApprovalService whether the
 * user needs approval. It either adjusts at once or returns needsApproval, after which
 * approvalRequest() builds a request whose perform adjusts with the approver recorded.
 */
#include "ViewModels/AdjustPointsViewModel.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/ApprovalService.h"
#include "Services/LoyaltyError.h"
#include "Services/LoyaltyService.h"
#include "Services/SessionStore.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/DravikError.h"

#include <algorithm>

AdjustPointsViewModel::AdjustPointsViewModel(Customer& customer, QObject* parent) : QObject(parent), m_customer(customer) {}

QString AdjustPointsViewModel::directionTitle(Direction direction)
{
    return direction == Direction::add ? QStringLiteral("Add Points") : QStringLiteral("Remove Points");
}

QString AdjustPointsViewModel::headline() const
{
    return m_customer.name() + QStringLiteral(" has ") + QString::number(m_customer.loyaltyPoints()) + QStringLiteral(" points.");
}

void AdjustPointsViewModel::setDirection(Direction direction)
{
    if (m_direction == direction)
        return;
    m_direction = direction;
    inputChanged();
}

void AdjustPointsViewModel::setPointsText(const QString& text)
{
    if (m_pointsText == text)
        return;
    m_pointsText = text;
    inputChanged();
}

void AdjustPointsViewModel::setReason(const QString& text)
{
    if (m_reason == text)
        return;
    m_reason = text;
    inputChanged();
}

void AdjustPointsViewModel::inputChanged()
{
    // The recheck comes first, so a refusal whose condition no longer holds is gone before
    // listeners redraw on changed().
    m_message.recheck();
    emit changed();
}

std::optional<QString> AdjustPointsViewModel::errorMessage() const
{
    if (m_message.isEmpty())
        return std::nullopt;
    return m_message.text();
}

QString AdjustPointsViewModel::inputProblem() const
{
    // "1,000" says why it is no number of points, rather than asking for one other than zero.
    if (const DecimalInput::Typed typed = DecimalInput::readTyped(m_pointsText, DecimalInput::points); typed.isGroupedThousands())
        return typed.message(QString());
    // Everything past the grouping case, zero points included, is judged by LoyaltyService's own
    // check, and its message is shown as it stands.
    try {
        LoyaltyService::checkAdjustment(m_customer, signedPoints(), m_reason);
    } catch (const LoyaltyError& e) {
        return e.message();
    }
    return QString();
}

qint64 AdjustPointsViewModel::readPoints(const QString& text)
{
    const QString trimmed = DecimalInput::trimSpacesAndTabs(text);
    int start = 0;
    bool negative = false;
    // Only one leading sign is taken. For "--5" the second '-' reaches the digit loop and the
    // result is 0.
    if (!trimmed.isEmpty() && (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-'))) {
        negative = trimmed[0] == QLatin1Char('-');
        start = 1;
    }
    // An empty text or a lone "+" or "-" gives 0.
    if (start >= trimmed.size())
        return 0;
    qint64 value = 0;
    for (int i = start; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        // For " -42" the trimmed text is "-42": value goes 4, then 42, and -42 is returned.
        value = value * 10 + (c.unicode() - '0');
        // Beyond any balance: refused as a typo before the sum could overflow.
        if (value > AmountLimits::maxPoints)
            return 0;
    }
    return negative ? -value : value;
}

qint64 AdjustPointsViewModel::signedPoints() const { return m_direction == Direction::add ? points() : -points(); }

QString AdjustPointsViewModel::preview() const
{
    if (points() < 1)
        return QString();
    // The preview stops at zero. With 30 points and Remove 50, it shows "New balance: 0 points",
    // not -20.
    const qint64 after = std::max<qint64>(m_customer.loyaltyPoints() + signedPoints(), 0);
    return QStringLiteral("New balance: ") + QString::number(after) + QStringLiteral(" points");
}

void AdjustPointsViewModel::fail(const QString& message, std::function<bool()> stillWrong)
{
    m_message.set(message, std::move(stillWrong));
    emit changed();
}

AdjustPointsViewModel::Outcome AdjustPointsViewModel::save(AppEnvironment* environment, const SessionStore* session)
{
    if (!environment)
        return Outcome::nothing;
    User* user = session ? session->currentUser() : nullptr;
    // A refusal of what was typed stays only while the same refusal still holds.
    if (const QString problem = inputProblem(); !problem.isEmpty()) {
        fail(problem, [this, problem] { return inputProblem() == problem; });
        return Outcome::failed;
    }
    try {
        // The approval check runs before any write, so needsApproval leaves the customer
        // unchanged. Without a session, no user and no settings are passed.
        if (ApprovalService::needsApproval(AuditAction::adjustPoints, user, session ? session->settings() : nullptr))
            return Outcome::needsApproval;
        LoyaltyService(environment->modelContext()).adjust(m_customer, signedPoints(), m_reason, user);
    } catch (const DravikError& e) {
        fail(e.message());
        return Outcome::failed;
    }
    return Outcome::saved;
}

ApprovalRequest AdjustPointsViewModel::approvalRequest(AppEnvironment& environment, const SessionStore* session, std::function<void()> onDone)
{
    ApprovalRequest request;
    request.action = AuditAction::adjustPoints;
    const qint64 change = signedPoints();
    // A change of -25 reads "Remove 25 points from <name> — <reason>"; the reason is trimmed only
    // in this summary.
    request.summary = (change > 0 ? QStringLiteral("Add ") : QStringLiteral("Remove ")) + QString::number(change > 0 ? change : -change)
        + QStringLiteral(" points ") + (change > 0 ? QStringLiteral("to ") : QStringLiteral("from ")) + m_customer.name()
        + QStringLiteral(" — ") + m_reason.trimmed();
    request.needsPIN = true;
    // The signed-in user is recorded as the one asking, beside the approver that perform receives.
    User* user = session ? session->currentUser() : nullptr;
    // The sheet's own reason is the one recorded; the approval asks only for the PIN.
    request.perform = [this, &environment, user, change, reason = m_reason, onDone = std::move(onDone)](User* approver, const QString&) {
        LoyaltyService(environment.modelContext()).adjust(m_customer, change, reason, user, approver);
        if (onDone)
            onDone();
    };
    return request;
}
