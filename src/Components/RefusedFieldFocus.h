#pragma once

class QWidget;

// Leaving a record is refused while one of its fields holds a value it refused: that field gets
// the keyboard, scrolled into view in every scroll area around it, so the person sees what to
// correct and types straight into it.
namespace RefusedFieldFocus {

void give(QWidget* field);

} // namespace RefusedFieldFocus
