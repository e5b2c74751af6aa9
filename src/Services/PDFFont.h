#pragma once

class QFont;

// The font of every PDF the system writes: one bundled face, so a page lays out the same on every
// machine, and text copied out of the file reads as it was typed.
namespace PDFFont {
QFont make(double pointSize, bool bold);
}
