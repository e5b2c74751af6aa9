#pragma once

#include <QString>

namespace PinRules {

// 4 to 6 user-perceived characters, each a single numeric code point (any script's digits).
bool isValid(const QString& pin);

} // namespace PinRules
