#pragma once

class QLineEdit;

namespace PlaceholderWidth {

// Keeps a field at least as wide as its placeholder text (and its clear button), so a narrow
// window never cuts the hint of what to type to a letter or two.
void keepWhole(QLineEdit* field);

} // namespace PlaceholderWidth
