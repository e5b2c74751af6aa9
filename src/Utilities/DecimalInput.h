#pragma once

#include "Utilities/AmountLimits.h"

#include <QString>
#include <optional>

class QLocale;

// Reading numbers that people type, independent of the process locale.
namespace DecimalInput {

// A decimal number with "." as the decimal point: an optional sign, digits with an optional
// fraction (".5" and "5." read too) and an optional exponent ("1e3"). The whole text must be the
// number: no blanks, no grouping, no trailing junk. NaN, infinity, hexadecimal and results too
// large for a double give none.
std::optional<double> read(const QString& text);

// The text with spaces and tabs removed from both ends (line breaks stay).
QString trimSpacesAndTabs(const QString& text);

// What a typed field takes: how many decimals it works in and the largest size it accepts.
struct Field {
    int places;
    double bound;
    // A value with more decimals than `places` is refused rather than rounded later.
    bool refusesMorePlaces = false;
};
inline constexpr Field money{2, AmountLimits::maxMoney};
// Cash that changes hands (tendered, split amounts, float, pay in and out, counted cash, account
// payments) is whole pesewas: a third decimal is a typo, never rounded away.
inline constexpr Field cash{2, AmountLimits::maxMoney, true};
inline constexpr Field cost{4, AmountLimits::maxMoney};
inline constexpr Field quantity{3, AmountLimits::maxQuantity};
// A percentage typed as such (a commission); where it is capped is the field's own rule.
inline constexpr Field percent{4, AmountLimits::maxMoney};
// Loyalty points are whole; their own readers take the digits, this one tells grouped thousands.
inline constexpr Field points{0, double(AmountLimits::maxPoints)};

// The message every field shows for digits grouped in thousands, its example written as the
// locale writes a number ("like 1000.00", "like 1000,00" where the decimal mark is a comma) with
// the example's decimals: none for a field of whole numbers such as points ("like 1000").
QString groupedThousandsMessage();
QString groupedThousandsMessage(const QLocale& locale, int exampleDecimals = 2);

// The message every cash field shows for more than two decimals, its example written as the
// locale writes a number ("like 10.50", "like 10,50" where the decimal mark is a comma).
QString tooManyDecimalsMessage();
QString tooManyDecimalsMessage(const QLocale& locale);

// A typed field's text as read: the number, or why there is none.
struct Typed {
    enum class Fault { none, blank, groupedThousands, notANumber, outOfRange, tooManyDecimals };
    std::optional<double> value;
    Fault fault = Fault::none;
    // For grouped digits or too many decimals: its message in the notation of the locale the text
    // was read in.
    QString thousandsMessage = {};

    bool isBlank() const { return fault == Fault::blank; }
    bool isGroupedThousands() const { return fault == Fault::groupedThousands; }
    bool hasTooManyDecimals() const { return fault == Fault::tooManyDecimals; }
    // The thousands message for grouped digits, the decimals message for a third decimal of
    // cash, otherwise the field's own message.
    QString message(const QString& fieldMessage) const;
};

// The one reader of typed money and quantities. Spaces and tabs around the text go; either "." or ","
// is the decimal mark. Digits grouped in thousands ("1,000", "1.000.000", "1 000", "1,000.50")
// are refused rather than read as a thousandth of what was meant. A single mark before exactly
// three digits ("1.500") is a decimal point only when it is the locale's decimal mark; otherwise
// it groups, in every field ("1,500" where the locale writes ".", "1.000" where it writes ","),
// so fields are filled in the locale's own notation (LocaleNumber). The locale's own digits and
// signs read as well. NaN, infinity, trailing junk and sizes beyond the field's bound are
// refused; the sign is the field's to judge. A cash field refuses a value with more than two
// decimals, judged on the decimal value a person sees (9.995 is refused, 9.990 reads as 9.99).
Typed readTyped(const QString& text, Field field);
Typed readTyped(const QString& text, Field field, const QLocale& locale);

} // namespace DecimalInput
