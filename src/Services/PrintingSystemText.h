#pragma once

#include <QString>

// Text the printing system gives (a queue's name, a printer's description, what a client said)
// before it goes into a name on screen or a message: anyone who can set up a printer writes it.
namespace PrintingSystemText {

// At most this many characters (as a person counts them) of such a text go into a message,
constexpr qsizetype kShownLength = 200;
// and at most this many UTF-16 code units, the ellipsis included: one character can be made of
// any number of them, and drawing a long one holds the window for seconds.
constexpr qsizetype kShownUnits = 400;
// One character longer than this (a chain of joined emoji, a letter under a heap of accents) is
// cut; the longest emoji sequences in use take about half of it.
constexpr qsizetype kCharacterUnits = 32;

// Whether it holds characters that are not seen but change what is around them or where text
// goes: control characters, line and paragraph separators, and every format character
// (bidirectional marks, embeddings and isolates, zero-width characters, the soft hyphen,
// invisible operators, annotation marks, tag characters, ...) and the Hangul fillers, except the
// joiners, variation selectors and tags that belong inside an emoji sequence. A queue or
// description that holds one is left out, as lpstat's own list is read.
bool holdsHiddenCharacters(const QString& text);

// The text as a message shows it: control characters and separators as spaces, the other hidden
// characters left out, trimmed, and cut at a character boundary (never inside an emoji or a letter
// with its accents) to at most kShownLength characters and kShownUnits code units, the last of
// them "…" when it was cut. A character longer than kCharacterUnits is cut after its first code
// points, and the text ends there with "…".
QString shown(const QString& text);

} // namespace PrintingSystemText
