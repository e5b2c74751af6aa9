/*
 * Normalises a typed phone number to "+" and its digits, adding the given calling code when the
 * number is written nationally.
 */
#include "Utilities/PhoneNumber.h"

std::optional<QString> PhoneNumber::international(const QString& typed, const QString& callingCode)
{
    QString digits;
    bool plus = false;
    for (const QChar c : typed.trimmed()) {
        // Only ASCII digits count; one plus is accepted, and only before any digit.
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (c == QLatin1Char('+') && digits.isEmpty() && !plus)
            plus = true;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char('(') && c != QLatin1Char(')'))
            return std::nullopt;
    }
    if (digits.isEmpty())
        return std::nullopt;
    if (!plus) {
        // No plus: "00" is dropped, a leading "0" gives way to the calling code.
        if (digits.startsWith(QStringLiteral("00")))
            digits.remove(0, 2);
        else if (digits.startsWith(QLatin1Char('0')))
            digits = callingCode + digits.mid(1);
        else if (!digits.startsWith(callingCode))
            digits = callingCode + digits;
    }
    // "00" alone is empty here.
    if (digits.isEmpty())
        return std::nullopt;
    return QStringLiteral("+") + digits;
}
