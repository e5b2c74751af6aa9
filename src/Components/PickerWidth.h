#pragma once

class QComboBox;

namespace PickerWidth {

// Keeps a picker at least as wide as its longest entry, called again whenever its entries
// change, so a narrow window never cuts an entry. A picker left to adjust itself to its contents
// would instead resize itself to them a moment after each change, and stand narrower until its
// layout widened it again.
void fitEntries(QComboBox* picker);

} // namespace PickerWidth
