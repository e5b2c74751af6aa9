#pragma once

#include <QString>

namespace PinRules {

// 4 to 6 ASCII digits, 0 to 9. Digits of other scripts, fractions and superscripts are refused:
// they look alike on screen and no keypad types them.
bool isValid(const QString& pin);

} // namespace PinRules
