#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Category;
class ModelContext;
class Product;

// The product list as a CSV file of fourteen fixed columns: export rows, reading, and import.
// Does no file input or output itself.
namespace ProductCSVService {

struct ImportSummary {
    int created = 0;
    int updated = 0;
    QStringList issues; // one per skipped row, in file order

    bool operator==(const ImportSummary&) const = default;
};

// "SKU", "Barcode", "Name", ... "Tax Group", in column order.
const QStringList& headers();

// One row of fourteen texts per product, sorted by name (localized, case-insensitive, stable).
std::vector<QStringList> exportRows(const std::vector<Product*>& products);

// The rows of cells; quoted cells may hold commas, quotes and line breaks. Blank lines are
// dropped and a leading byte-order mark is skipped. Never fails; `unclosedQuote`, when given,
// says whether the text ended inside a quoted cell.
std::vector<QStringList> parseCSV(const QString& text, bool* unclosedQuote = nullptr);

// Creates the products the file does not know, updates those found by SKU then barcode
// (letter case ignored), creates missing categories and assigns tax groups, then saves once.
// Rows that cannot be used are skipped with a message: a number cell that is not a number or is
// below zero, a tax rate above 100 %. Text written behind an apostrophe by the CSV writer comes
// back without it. Every stock and cost change writes a movement. A quote left open at the end
// of the file refuses the whole file (ProductCSVError) before anything changes. Throws
// StoreError when the save fails, after rolling back its own changes.
ImportSummary importProducts(const QString& csvText, ModelContext& context, const std::vector<Product*>& existingProducts,
                             const std::vector<Category*>& existingCategories);

// The message shown after an import: "No rows found in that file." or the counts and up to ten
// skipped rows.
QString summaryMessage(const ImportSummary& summary);

// A cell as a number: the whole text a plain decimal (or hexadecimal) floating-point number,
// finite and below 1e12 in size; none otherwise (blanks, separators, "nan", "inf", "1e400").
std::optional<double> parseNumber(const QString& text);
// The cell without spaces, tabs and other horizontal blanks at either end.
QString trimmedCell(const QString& text);

} // namespace ProductCSVService
