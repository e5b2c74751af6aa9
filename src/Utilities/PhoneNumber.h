#pragma once

#include <QString>
#include <optional>

// Phone numbers as people type them, made ready for a messaging app.
namespace PhoneNumber {

// "+" and the digits of the number in international form: "0244 000 111" with the calling code
// "233" gives "+233244000111"; "+44 20 7946 0000" and "0044 20 7946 0000" give "+442079460000".
// Spaces, dashes, dots and brackets are ignored; anything else, or no digits, gives none.
std::optional<QString> international(const QString& typed, const QString& callingCode);

} // namespace PhoneNumber
