/*
 * Builds till errors. Each kind has a fixed sentence, except the open-shift case, which can name
 * the cashier.
 */
#include "Services/TillError.h"

#include "Utilities/DecimalInput.h"

namespace {

QString tillErrorText(TillError::Kind kind)
{
    switch (kind) {
    case TillError::Kind::shiftAlreadyOpen: return QStringLiteral("A till shift is already open.");
    case TillError::Kind::noOpenShift: return QStringLiteral("No open till shift. Open the till before selling.");
    case TillError::Kind::invalidAmount: return QStringLiteral("Enter an amount greater than zero.");
    case TillError::Kind::shiftAlreadyClosed: return QStringLiteral("This till shift is already closed.");
    case TillError::Kind::invalidCount: return QStringLiteral("Enter the cash counted in the drawer: 0 or more, as a plain number.");
    case TillError::Kind::notWholePesewas: return DecimalInput::tooManyDecimalsMessage();
    }
    // Reached only for a value outside the listed kinds, which then gets an empty message.
    return QString();
}

} // namespace

// The public constructor takes the kind's fixed text, while the private one lets a factory supply
// its own.
TillError::TillError(Kind kind) : TillError(kind, tillErrorText(kind)) {}

TillError::TillError(Kind kind, QString message) : DravikError(std::move(message)), m_kind(kind) {}

TillError TillError::shiftAlreadyOpen(const QString& cashierName)
{
    if (cashierName.isEmpty())
        return TillError(Kind::shiftAlreadyOpen);
    // Example: a cashier named "Front desk" gives "A till shift is already open for Front desk."
    return TillError(Kind::shiftAlreadyOpen, QStringLiteral("A till shift is already open for ") + cashierName + QLatin1Char('.'));
}
