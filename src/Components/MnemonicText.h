#pragma once

#include <QString>

// Buttons, menu items, check boxes, group boxes and form labels read "&" as the mark of a
// keyboard mnemonic: "Switch & Relaunch" would show as "Switch _Relaunch". A title that comes
// from the data (a store's, category's or customer's name) or a written text holding "&" goes
// through here so it shows as written. A mnemonic put in on purpose ("&File") does not.
namespace MnemonicText {

// The text with every "&" doubled.
QString literal(const QString& text);

} // namespace MnemonicText
