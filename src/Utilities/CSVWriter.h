#pragma once

#include <QString>
#include <QStringList>

// The one writer of comma-separated text, for every CSV the system writes.
namespace CSVWriter {

// A cell as written. Text that a spreadsheet would run as a formula (it begins with =, +, -, @,
// a tab or a carriage return and is not a plain number or amount such as "-12.50" or "-₵1,200.00")
// gets a leading apostrophe; so does such text that already begins with one, so that reading
// (withoutFormulaGuard) gives back exactly what was written. The cell is quoted when it holds a
// comma, a double quote, a line feed or a carriage return.
QString field(const QString& text);
// The cells joined by commas, with a line feed after them.
QString line(const QStringList& cells);

// True for the cells that field() writes with an apostrophe.
bool needsFormulaGuard(const QString& text);
// A read cell without the one apostrophe field() put before formula-like text.
QString withoutFormulaGuard(const QString& cell);

} // namespace CSVWriter
