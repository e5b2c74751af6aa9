#pragma once

#include <QString>

// Money and percentage texts, the same in every locale.
namespace Currency {

// "-" for an amount below zero that does not round to 0.00, the symbol, then the amount's
// shortest decimal form rounded to two decimals (halves to even), grouped by "," with "." before
// the decimals: never "-₵0.00". The code is not written. A value that is not finite reads as 0.00.
QString format(double amount, const QString& symbol = QStringLiteral("₵"), const QString& code = QString());
// The amount in whole cents as format() shows it (halves to even, so 0.005 is 0 and -0.015 is
// -2); not finite gives 0. A sign or a row that depends on an amount is decided on these cents.
qint64 shownCents(double amount);
// An amount taken off (a discount, points redeemed), whatever its stored sign: "-" then the money
// text of its size, or the plain "₵0.00" when that size shows as 0.00.
QString deduction(double amount, const QString& symbol = QStringLiteral("₵"));
// `sign` then the money text of the amount's size, or the plain "₵0.00" without the sign when that
// size shows as 0.00: "+₵1.00", "−₵2.50".
QString signedAmount(const QString& sign, double amount, const QString& symbol = QStringLiteral("₵"));
// 0.15 -> "15%", 0.025 -> "2.5%": two decimals of the exact value, trailing zeros dropped.
QString percentText(double rate);

} // namespace Currency
