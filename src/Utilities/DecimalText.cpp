#include "Utilities/DecimalText.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace DecimalText {

Digits shortest(double value)
{
    Digits d;
    char buf[64];
    // Without a precision, to_chars gives the shortest digits that read back to the same double:
    // 2.675 gives "2.675e+00".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view text(buf, std::size_t(res.ptr - buf));
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    int exponent = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            d.digits.push_back(c);
        else if (c == 'e') {
            const char* first = text.data() + i + 1;
            // from_chars takes no leading '+', so the exponent's sign is skipped.
            if (*first == '+')
                ++first;
            std::from_chars(first, text.data() + text.size(), exponent);
            break;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    std::size_t lead = 0;
    // Only zero ("0e+00") has a leading zero here, and it ends with no digits.
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    // "2.675e+00" gives digits "2675" and exponent 0, so pointPos is 1: 0.2675 × 10^1.
    d.pointPos = d.digits.empty() ? 0 : exponent + 1;
    return d;
}

Digits rounded(const Digits& d, int places, Half half)
{
    // For 2.675 to 2 places: digits "2675", pointPos 1, keep 3, kept "267", next '5' with nothing
    // after it, so the half rule decides.
    const long keep = long(d.pointPos) + places; // digits that stay
    if (keep >= long(d.digits.size()))
        return d;
    Digits r;
    r.negative = d.negative;
    if (keep < 0)
        return r; // below half of the last place: zero
    std::string kept = d.digits.substr(0, std::size_t(keep));
    const char next = d.digits[std::size_t(keep)];
    const bool moreAfter = std::size_t(keep) + 1 < d.digits.size(); // digits has no trailing zeros
    bool up = false;
    if (next > '5' || (next == '5' && moreAfter))
        up = true;
    else if (next == '5')
        up = half == Half::awayFromZero || (!kept.empty() && (kept.back() - '0') % 2 == 1);
    int pointPos = d.pointPos;
    if (up) {
        int i = int(kept.size()) - 1;
        // Carries through nines: 2.995 to 2 places keeps "299" and rounds up to "300". The
        // trailing zeros are then dropped, leaving "3" with pointPos 1.
        while (i >= 0 && kept[std::size_t(i)] == '9') {
            kept[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0)
            ++kept[std::size_t(i)];
        else {
            // All nines carried, or keep 0: 0.7 to 0 places has kept empty and next '7', so kept
            // becomes "1" and pointPos becomes 1, giving 1.
            kept.insert(kept.begin(), '1');
            ++pointPos;
        }
    }
    while (!kept.empty() && kept.back() == '0')
        kept.pop_back();
    if (kept.empty())
        return r;
    r.digits = kept;
    r.pointPos = pointPos;
    return r;
}

double toDouble(const Digits& d)
{
    if (d.digits.empty())
        return 0.0;
    // The digits are read as an integer scaled by 10^(pointPos − count): "2675" with pointPos 1
    // becomes "2675e-3".
    std::string text = d.digits + "e" + std::to_string(d.pointPos - int(d.digits.size()));
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return d.negative ? -v : v;
}

std::string positional(const Digits& d, int minDecimals, bool grouping)
{
    std::string whole;
    std::string fraction;
    const int n = int(d.digits.size());
    // Digits "5" with pointPos -1 give whole "0" and fraction "05", which is 0.05.
    if (d.pointPos <= 0) {
        whole = "0";
        fraction = std::string(std::size_t(-d.pointPos), '0') + d.digits;
    } else if (d.pointPos >= n) {
        whole = d.digits + std::string(std::size_t(d.pointPos - n), '0');
    } else {
        whole = d.digits.substr(0, std::size_t(d.pointPos));
        fraction = d.digits.substr(std::size_t(d.pointPos));
    }
    if (whole.empty())
        whole = "0";
    if (int(fraction.size()) < minDecimals)
        fraction.append(std::size_t(minDecimals - int(fraction.size())), '0');
    if (grouping && whole.size() > 3) {
        std::string grouped;
        // The first group holds the leftover digits: 1234567 has 7 % 3 = 1, giving "1,234,567".
        const std::size_t first = whole.size() % 3 == 0 ? 3 : whole.size() % 3;
        grouped = whole.substr(0, first);
        for (std::size_t i = first; i < whole.size(); i += 3)
            grouped += "," + whole.substr(i, 3);
        whole = grouped;
    }
    return fraction.empty() ? whole : whole + "." + fraction;
}

std::string fixed(double value, int places)
{
    const Digits d = rounded(shortest(value), places, Half::awayFromZero);
    // A value that rounds to zero prints without a sign: -0.001 to 2 places gives "0.00".
    const bool negative = d.negative && !d.digits.empty();
    return (negative ? "-" : "") + positional(d, places);
}

} // namespace DecimalText
