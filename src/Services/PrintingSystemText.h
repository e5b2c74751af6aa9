#pragma once

#include <QString>

// Text the printing system gives (a queue's name, a printer's description, what a client said)
// before it goes into a name on screen or a message: anyone who can set up a printer writes it.
namespace PrintingSystemText {

// At most this many characters (as a person counts them) of such a text go into a message.
constexpr qsizetype kShownLength = 200;

// Whether it holds characters that are not seen but change what is around them or where text
// goes: control characters, line and paragraph separators, bidirectional overrides, embeddings,
// isolates and marks, and zero-width characters (a joiner inside an emoji is part of it). A queue
// or description that holds one is left out, as lpstat's own list is read.
bool holdsHiddenCharacters(const QString& text);

// The text as a message shows it: control characters and separators as spaces, the other hidden
// characters left out, trimmed, and cut at a character boundary (never inside an emoji or a letter
// with its accents) to at most kShownLength characters, the last of them "…" when it was cut.
QString shown(const QString& text);

} // namespace PrintingSystemText
