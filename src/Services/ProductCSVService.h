#pragma once

#include "Models/Enums.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Category;
class ModelContext;
class Product;
class TaxGroup;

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

// One usable row of a file, read and checked.
struct ImportRow {
    QString sku, barcode, name, category, supplier, taxCell;
    // None for a blank cell: a new product takes the default (0, and 5 for the reorder level), a
    // product being updated keeps what it has.
    std::optional<double> cost, price, stock, reorder;
    // The Stock Quantity cell as read, for a message about it once the product is known.
    QString stockCell;
    // The row as the file counts it.
    int rowNumber = 0;
    std::optional<double> taxRatePercent;
    // The Tax Rate % cell stands for the rate the product has: a flat rate stays as stored.
    bool keepsTaxRate = false;
    bool active = true;
    std::optional<ProductType> type;
    std::optional<SellingUnit> unit;
    bool noTaxWord = false;
    int namedGroup = -1; // index among the tax groups the file was checked against
};

// A file read and checked, before anything in the store changes. Making it needs only the names
// of the store's tax groups, not the store, so it can run away from the window's thread.
struct PreparedImport {
    std::vector<ImportRow> rows; // the usable rows, in file order
    QStringList issues;          // one per skipped row, in file order
    std::vector<int> issueRows;  // the row each issue is about
    bool cancelled = false;      // stopped on request before the end
    // The file begins with the export's own header line, so its number cells are written as the
    // export writes them: a cell that reads as the export writes the stored value leaves it be.
    bool exportLayout = false;
};

// The steps of reading a file: its rows read, then each row checked.
enum class ImportStep { reading, checking };

// Shared between the thread that reads a file and the one that shows how far it got.
struct ImportProgress {
    std::atomic<bool> cancelRequested{false};
    std::atomic<int> permille{0};
    // Test hook: called on the reading thread as each step begins.
    std::function<void(ImportStep)> stepBegins;
};

// Reads and checks the rows against the tax groups' names (in TaxSetup::groups order). Throws
// ProductCSVError when a quote is left open at the end of the file or a cell is longer than its
// field takes (FieldLengths), naming its row and column. Stops early, cancelled, when `progress`
// asks it to.
PreparedImport prepareImport(const QString& csvText, const QStringList& taxGroupNames, ImportProgress* progress = nullptr);

// Applies a prepared file to the store a slice at a time, as one unit of work: commit() saves
// every row at once, cancel() (or destroying it before commit) takes every change back.
class ImportApplier {
public:
    // `groups` are the tax groups the file was checked against, in the same order.
    ImportApplier(ModelContext& context, PreparedImport prepared, const std::vector<Product*>& existingProducts,
                  const std::vector<Category*>& existingCategories, std::vector<TaxGroup*> groups);
    ~ImportApplier();
    ImportApplier(const ImportApplier&) = delete;
    ImportApplier& operator=(const ImportApplier&) = delete;

    std::size_t rowCount() const;
    std::size_t rowsApplied() const;
    // Applies up to `count` more rows; true while rows remain.
    bool applyNext(std::size_t count);
    // Applies what remains and saves. Throws StoreError when the save fails, after taking back
    // every change of the import.
    ImportSummary commit();
    void cancel();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Creates the products the file does not know, updates those found by SKU then barcode
// (letter case ignored; of several products sharing a code, the first by name), creates missing categories and assigns tax groups, then saves once.
// Rows that cannot be used are skipped with a message: a number cell that is not a number or is
// below zero, a tax rate above 100 %, a fraction of stock for a product counted in whole units
// (the row's Unit, else the product's own; judged only where the stock is applied). Text written behind an apostrophe by the CSV writer comes
// back without it. Every stock and cost change writes a movement. A quote left open at the end
// of the file, or a cell longer than its field takes, refuses the whole file (ProductCSVError)
// before anything changes. In a file that begins with the export's header line, a number cell of
// an existing product that reads as the export writes its stored value (a cost of 28.1667 written
// "28.17") leaves that value as it is: no movement, and no new modified date for a row that
// changes nothing. Throws StoreError when the save fails, after rolling back its own changes.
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
