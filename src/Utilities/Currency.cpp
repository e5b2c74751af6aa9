#include "Utilities/Currency.h"

#include "Utilities/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

QString Currency::format(double amount, const QString& symbol, const QString&)
{
    std::string digits = "0.00";
    bool negative = false;
    if (std::isfinite(amount)) {
        // Digits are built here rather than by printf or QLocale: both follow the process locale
        // or round the binary value instead of the decimal one.
        const auto d = DecimalText::rounded(DecimalText::shortest(std::fabs(amount)), 2, DecimalText::Half::toEven);
        digits = DecimalText::positional(d, 2, true);
        // The sign follows the cents shown: -0.004 is no debt, and never reads "-₵0.00".
        negative = amount < 0 && !d.digits.empty();
    }
    return (negative ? QStringLiteral("-") : QString()) + symbol + QString::fromStdString(digits);
}

qint64 Currency::shownCents(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    const auto d = DecimalText::rounded(DecimalText::shortest(std::fabs(amount)), 2, DecimalText::Half::toEven);
    // Beyond what a qint64 of cents holds, the size is cut, the sign kept.
    const double cents = std::min(std::fabs(DecimalText::toDouble(d)) * 100, 9.0e18);
    const auto whole = qint64(std::llround(cents));
    return amount < 0 ? -whole : whole;
}

QString Currency::signedAmount(const QString& sign, double amount, const QString& symbol)
{
    const double size = std::fabs(amount);
    return shownCents(size) == 0 ? format(0, symbol) : sign + format(size, symbol);
}

QString Currency::deduction(double amount, const QString& symbol) { return signedAmount(QStringLiteral("-"), amount, symbol); }

QString Currency::percentText(double rate)
{
    // "%.2f" of the exact value, without the process locale's decimal separator.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, rate * 100, std::chars_format::fixed, 2);
    QString t = QString::fromLatin1(buf, int(res.ptr - buf));
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t + QLatin1Char('%');
}
