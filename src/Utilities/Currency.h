#pragma once

#include <QString>

// Money and percentage texts, the same in every locale.
namespace Currency {

// "-" for an amount below zero that does not round to 0.00, the symbol, then the amount's
// shortest decimal form rounded to two decimals (halves to even), grouped by "," with "." before
// the decimals: never "-₵0.00". The code is not written. A value that is not finite reads as 0.00.
QString format(double amount, const QString& symbol = QStringLiteral("₵"), const QString& code = QString());
// 0.15 -> "15%", 0.025 -> "2.5%": two decimals of the exact value, trailing zeros dropped.
QString percentText(double rate);

} // namespace Currency
