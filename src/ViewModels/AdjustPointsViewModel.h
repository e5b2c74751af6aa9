#pragma once

#include "ViewModels/ApprovalRequest.h"
#include "ViewModels/ValidationMessage.h"

#include <QObject>
#include <QString>
#include <optional>

class AppEnvironment;
class Customer;
class SessionStore;

// The Adjust Points sheet: add or remove a number of points with a reason. Points are worth
// money, so an administrator adjusts them: signed in, or approving with a PIN.
class AdjustPointsViewModel : public QObject {
    Q_OBJECT
public:
    enum class Direction { add, remove };

    explicit AdjustPointsViewModel(Customer& customer, QObject* parent = nullptr);

    static QString directionTitle(Direction direction);
    // "<name> has <points> points."
    QString headline() const;

    Direction direction() const { return m_direction; }
    void setDirection(Direction direction);
    const QString& pointsText() const { return m_pointsText; }
    void setPointsText(const QString& text);
    const QString& reason() const { return m_reason; }
    void setReason(const QString& text);

    // The typed whole number (blanks and tabs around it trimmed, an optional sign, digits only);
    // 0 for anything else, and for a number beyond any points balance.
    static qint64 readPoints(const QString& text);
    qint64 points() const { return readPoints(m_pointsText); }
    // The change: the points for Add, their negation for Remove.
    qint64 signedPoints() const;
    // "New balance: N points" while at least one point is typed, else empty.
    QString preview() const;

    enum class Outcome { saved, needsApproval, failed, nothing };
    // Adjusts at once for a signed-in administrator. A cashier gets needsApproval when the input
    // is sound: the sheet then shows approvalRequest(), which adjusts when an administrator's PIN
    // is accepted. Failures are in errorMessage; a refusal of what was typed goes as soon as the
    // input is sound again.
    Outcome save(AppEnvironment* environment, const SessionStore* session);
    // The approval that adjusts the points with the approving administrator; `onDone` runs after
    // the adjustment was saved.
    ApprovalRequest approvalRequest(AppEnvironment& environment, const SessionStore* session, std::function<void()> onDone);

    std::optional<QString> errorMessage() const;

signals:
    void changed();

private:
    void fail(const QString& message, std::function<bool()> stillWrong = {});
    // Why the typed adjustment would be refused, or empty.
    QString inputProblem() const;
    void inputChanged();

    Customer& m_customer;
    Direction m_direction = Direction::add;
    QString m_pointsText;
    QString m_reason;
    ValidationMessage m_message;
};
