#include "Services/ProductCSVService.h"

#include "Models/Category.h"
#include "Models/FieldLengths.h"
#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Models/Tax.h"
#include "Persistence/ModelContext.h"
#include "Services/InventoryService.h"
#include "Services/ProductCSVError.h"
#include "Services/TaxSetup.h"
#include "Utilities/CSVWriter.h"
#include "Utilities/Clock.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/DecimalText.h"
#include "Utilities/LocalizedOrder.h"
#include "Utilities/Rounding.h"
#include "Models/Quantity.h"
#include "Utilities/TextCase.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

enum Column { cSku, cBarcode, cName, cCategory, cCost, cPrice, cTaxRate, cStock, cReorder, cSupplier, cActive, cType, cUnit, cTaxGroup };

const QString importReason = QStringLiteral("Imported from CSV");

// The longest cell each column takes, as the field it goes into takes it (in column order).
constexpr std::array<qsizetype, 14> kColumnLengths{
    FieldLengths::sku,          FieldLengths::barcode,    FieldLengths::productName, FieldLengths::categoryName, FieldLengths::numberText,
    FieldLengths::numberText,   FieldLengths::numberText, FieldLengths::numberText,  FieldLengths::numberText,   FieldLengths::supplierName,
    FieldLengths::choiceWord,   FieldLengths::choiceWord, FieldLengths::choiceWord,  FieldLengths::taxGroupName};

constexpr double numberLimit = 1e12;

bool isHorizontalBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// "%.2f" as a person reads it: halves away from zero on the decimal value, "." always.
QString fixed2(double value)
{
    return std::isfinite(value) ? QString::fromStdString(DecimalText::fixed(value, 2)) : QString::number(value);
}

QString typeText(const QString& raw)
{
    if (raw == QStringLiteral("nonInventory"))
        return QStringLiteral("Non-Inventory");
    if (raw == QStringLiteral("service"))
        return QStringLiteral("Service");
    return QStringLiteral("Inventory");
}

// The unit's short text; pieces, and a stored text that names no unit, write "each".
QString unitText(SellingUnit unit)
{
    const QString shortName = SellingUnits::shortName(unit);
    return shortName.isEmpty() ? QStringLiteral("each") : shortName;
}

QString unitText(const QString& raw) { return unitText(Enums::fromRaw(raw, SellingUnit::each)); }

// What the export writes in a number column; blank for stock and reorder level of a product that
// keeps no stock. The import compares cells with this text, so both must come from here.
QString numberText(const Product& p, Column column)
{
    const bool tracks = p.tracksStock();
    switch (column) {
    case cCost:
        return fixed2(p.costPrice());
    case cPrice:
        return fixed2(p.sellingPrice());
    case cTaxRate:
        return fixed2(p.taxRate() * 100);
    case cStock:
        return tracks ? Quantity::format(p.stockQuantity()) : QString();
    case cReorder:
        return tracks ? Quantity::format(p.reorderLevel()) : QString();
    default:
        return QString();
    }
}

} // namespace

// The import's state belongs to the header's ImportApplier, so the tables it holds cannot be
// file-local.
namespace ProductCSVImportTables {

// Products by lower-cased code. Several products may share a key; the first one is found.
class CodeTable {
public:
    void reserve(qsizetype n) { m_map.reserve(n); }
    // Products sharing a code are found in name order, whatever order they were added in.
    void orderSharedCodesByName()
    {
        for (auto& list : m_map)
            if (list.size() > 1)
                std::stable_sort(list.begin(), list.end(), [](const Product* a, const Product* b) { return LocalizedOrder::less(a->name(), b->name()); });
    }
    void add(const QString& code, Product* p)
    {
        if (!code.isEmpty())
            m_map[TextCase::lowercased(code)].append(p);
    }
    // The product now holding the code is found first.
    void putFirst(const QString& code, Product* p)
    {
        if (code.isEmpty())
            return;
        auto& list = m_map[TextCase::lowercased(code)];
        list.removeAll(p);
        list.prepend(p);
    }
    void drop(const QString& code, Product* p)
    {
        if (code.isEmpty())
            return;
        auto it = m_map.find(TextCase::lowercased(code));
        if (it == m_map.end())
            return;
        it->removeAll(p);
        if (it->isEmpty())
            m_map.erase(it);
    }
    Product* find(const QString& code) const
    {
        auto it = m_map.constFind(TextCase::lowercased(code));
        return it == m_map.constEnd() || it->isEmpty() ? nullptr : it->first();
    }

private:
    QHash<QString, QList<Product*>> m_map;
};

} // namespace ProductCSVImportTables

namespace {

using ProductCSVImportTables::CodeTable;

using ProductCSVService::ImportRow;

bool isNoTaxWord(const QString& trimmed)
{
    static const QStringList words{QStringLiteral("none"), QStringLiteral("no"), QStringLiteral("exempt"),
                                   QStringLiteral("not taxable"), QStringLiteral("no tax")};
    return words.contains(TextCase::lowercased(trimmed));
}

bool isInactiveWord(const QString& trimmed)
{
    static const QStringList words{QStringLiteral("no"), QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("inactive")};
    return words.contains(TextCase::lowercased(trimmed));
}

// A cell longer than its field takes refuses the whole file: it would be stored whole, or quoted
// whole in a message. Measured as it would be stored (trimmed, without the formula guard).
void refuseOverlongCells(const QStringList& cells, int rowNumber)
{
    const qsizetype used = std::min(cells.size(), qsizetype(kColumnLengths.size()));
    for (qsizetype i = 0; i < used; ++i) {
        const qsizetype limit = kColumnLengths[std::size_t(i)];
        const QString& raw = cells.at(i);
        if (raw.size() > limit && ProductCSVService::trimmedCell(CSVWriter::withoutFormulaGuard(raw)).size() > limit)
            throw ProductCSVError::tooLong(rowNumber, ProductCSVService::headers().at(i), limit);
    }
}

// Reads one row; returns the reason it must be skipped, if any.
std::optional<ProductCSVError> readRow(const QStringList& cells, int rowNumber, const QStringList& groupKeys, ImportRow& r)
{
    using ProductCSVService::parseNumber;
    using ProductCSVService::trimmedCell;
    // Text that was written behind an apostrophe (so a spreadsheet would not run it) comes back
    // without it.
    auto cell = [&](int i) { return i < cells.size() ? trimmedCell(CSVWriter::withoutFormulaGuard(cells.at(i))) : QString(); };
    // An empty number cell gives none; any other text must be a number, not below zero (stock
    // may be: negative stock is a state a store can be in) and a quantity within its bound.
    std::optional<ProductCSVError> problem;
    enum class Sign { notNegative, any };
    auto number = [&](int column, Sign sign = Sign::notNegative, double bound = numberLimit) -> std::optional<double> {
        const QString text = cell(column);
        if (text.isEmpty() || problem)
            return std::nullopt;
        const std::optional<double> value = parseNumber(text);
        const QString& header = ProductCSVService::headers().at(column);
        if (!value)
            problem = ProductCSVError::notANumber(rowNumber, header, text);
        else if (*value < 0 && sign == Sign::notNegative)
            problem = ProductCSVError::belowZero(rowNumber, header, text);
        else if (std::abs(*value) > bound)
            problem = ProductCSVError::quantityOutOfRange(rowNumber, header, text);
        return value;
    };

    r.sku = cell(cSku);
    r.barcode = cell(cBarcode);
    r.name = cell(cName);
    r.category = cell(cCategory);
    r.cost = number(cCost);
    r.price = number(cPrice);
    r.taxRatePercent = number(cTaxRate);
    r.stock = number(cStock, Sign::any, AmountLimits::maxQuantity);
    r.stockCell = cell(cStock);
    r.rowNumber = rowNumber;
    r.reorder = number(cReorder, Sign::notNegative, AmountLimits::maxQuantity);
    r.supplier = cell(cSupplier);
    r.active = !isInactiveWord(cell(cActive));
    const QString typeCell = cell(cType);
    const QString unitCell = cell(cUnit);
    r.taxCell = cell(cTaxGroup);

    if (r.name.isEmpty())
        return ProductCSVError::missingName(rowNumber);
    if (problem)
        return problem;
    if (r.taxRatePercent && *r.taxRatePercent > 100)
        return ProductCSVError::rateOutOfRange(rowNumber, cell(cTaxRate));
    if (!typeCell.isEmpty()) {
        r.type = ProductTypes::parse(typeCell);
        if (!r.type)
            return ProductCSVError::unknownType(rowNumber, typeCell);
    }
    if (!unitCell.isEmpty()) {
        r.unit = SellingUnits::parse(unitCell);
        if (!r.unit)
            return ProductCSVError::unknownUnit(rowNumber, unitCell);
    }
    r.noTaxWord = isNoTaxWord(r.taxCell);
    if (!r.taxCell.isEmpty())
        r.namedGroup = int(groupKeys.indexOf(TextCase::lowercased(r.taxCell)));
    if (!r.taxCell.isEmpty() && !r.noTaxWord && r.namedGroup < 0)
        return ProductCSVError::unknownTaxGroup(rowNumber, r.taxCell);
    return std::nullopt;
}

} // namespace

namespace ProductCSVImportTables {

// The groups a file is checked against, with what each row's tax assignment looks up.
struct ImportGroups {
    std::vector<TaxGroup*> groups;
    std::vector<double> ratesPercent; // each group's total rate × 100, worked out once

    explicit ImportGroups(std::vector<TaxGroup*> list) : groups(std::move(list))
    {
        for (TaxGroup* g : groups)
            ratesPercent.push_back(TaxSetup::totalRate(*g) * 100);
    }
};

} // namespace ProductCSVImportTables

namespace {

using ProductCSVImportTables::ImportGroups;

void applyTax(Product& p, const ImportRow& r, const ImportGroups& groups)
{
    const double rate = r.taxRatePercent.value_or(0);
    TaxGroup* named = r.namedGroup >= 0 && std::size_t(r.namedGroup) < groups.groups.size() ? groups.groups[std::size_t(r.namedGroup)] : nullptr;
    if (r.noTaxWord || (r.taxCell.isEmpty() && !(rate > 0))) {
        p.setIsTaxable(false);
    } else if (named) {
        p.setIsTaxable(true);
        p.setTaxGroup(named);
    } else {
        // A blank group with a rate: the first group charging that rate, else a flat rate.
        TaxGroup* match = nullptr;
        for (std::size_t i = 0; i < groups.groups.size(); ++i)
            if (std::abs(groups.ratesPercent[i] - rate) < 0.0001) {
                match = groups.groups[i];
                break;
            }
        p.setIsTaxable(true);
        p.setTaxGroup(match);
        if (!match && !r.keepsTaxRate)
            p.setTaxRate(rate / 100);
    }
    TaxSetup::sync(p);
}

// Reading takes this share (of 1000) of the progress, checking the rest.
constexpr int kReadShare = 500;

std::vector<QStringList> readRows(const QString& input, bool* unclosedQuote, ProductCSVService::ImportProgress* progress)
{
    QStringView text(input);
    // Spreadsheets often save UTF-8 with a byte-order mark.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);

    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    bool rowStarted = false;
    const qsizetype n = text.size();
    // Cells are copied a run of plain characters at a time, and handed on rather than copied.
    auto isSpecial = [](QChar c) { return c == u'"' || c == u',' || c == u'\n' || c == u'\r'; };
    auto endRow = [&] {
        row.append(std::move(cell));
        cell = QString();
        const qsizetype width = row.size();
        rows.push_back(std::move(row));
        row = QStringList();
        row.reserve(width);
        rowStarted = false;
    };
    qsizetype nextCheck = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (progress && i >= nextCheck) {
            if (progress->cancelRequested.load())
                return {};
            progress->permille.store(int(kReadShare * double(i) / double(n)));
            nextCheck = i + 0x10000;
        }
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    cell.append(c);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                qsizetype end = i + 1;
                while (end < n && text[end] != u'"')
                    ++end;
                cell.append(text.mid(i, end - i));
                i = end - 1;
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
            rowStarted = true;
        } else if (c == u',') {
            row.append(std::move(cell));
            cell = QString();
            rowStarted = true;
        } else if (c == u'\n' || (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')) {
            if (c == u'\r')
                ++i;
            endRow();
        } else if (c == u'\r') {
            // A lone carriage return is dropped.
        } else {
            qsizetype end = i + 1;
            while (end < n && !isSpecial(text[end]))
                ++end;
            cell.append(text.mid(i, end - i));
            i = end - 1;
            rowStarted = true;
        }
    }
    if (unclosedQuote)
        *unclosedQuote = inQuotes;
    if (rowStarted || !cell.isEmpty() || !row.isEmpty())
        endRow();
    std::erase_if(rows, [](const QStringList& r) { return r.size() == 1 && ProductCSVService::trimmedCell(r.first()).isEmpty(); });
    return rows;
}

// The export's header line, letter case and blanks around a cell aside; blank cells may follow.
bool isExportHeader(const QStringList& cells)
{
    const QStringList& names = ProductCSVService::headers();
    if (cells.size() < names.size())
        return false;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString cell = TextCase::lowercased(ProductCSVService::trimmedCell(cells.at(i)));
        if (i < names.size() ? cell != TextCase::lowercased(names.at(i)) : !cell.isEmpty())
            return false;
    }
    return true;
}

void recordStockChange(ModelContext& ctx, Product* p, double before, double after)
{
    if (after == before)
        return;
    ctx.create<InventoryMovement>(p, InventoryMovementType::adjustment, after - before, after, importReason, QString(), nullptr,
                                  nullptr);
}

} // namespace

namespace ProductCSVService {

const QStringList& headers()
{
    static const QStringList list{
        QStringLiteral("SKU"),           QStringLiteral("Barcode"),       QStringLiteral("Name"),
        QStringLiteral("Category"),      QStringLiteral("Cost Price"),    QStringLiteral("Selling Price"),
        QStringLiteral("Tax Rate %"),    QStringLiteral("Stock Quantity"), QStringLiteral("Reorder Level"),
        QStringLiteral("Supplier"),      QStringLiteral("Active"),        QStringLiteral("Type"),
        QStringLiteral("Unit"),          QStringLiteral("Tax Group")};
    return list;
}

std::vector<QStringList> exportRows(const std::vector<Product*>& products)
{
    std::vector<Product*> sorted = products;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const Product* a, const Product* b) { return collator.compare(a->name(), b->name()) < 0; });

    std::vector<QStringList> rows;
    rows.reserve(sorted.size());
    for (const Product* p : sorted) {
        QString taxGroup;
        if (!p->isTaxable())
            taxGroup = QStringLiteral("None");
        else if (const TaxGroup* g = p->taxGroup())
            taxGroup = g->name();
        rows.push_back({p->sku(),
                        p->barcode(),
                        p->name(),
                        p->category() ? p->category()->name() : QString(),
                        numberText(*p, cCost),
                        numberText(*p, cPrice),
                        numberText(*p, cTaxRate),
                        numberText(*p, cStock),
                        numberText(*p, cReorder),
                        p->supplier(),
                        p->isActive() ? QStringLiteral("Yes") : QStringLiteral("No"),
                        typeText(p->productTypeRaw()),
                        unitText(p->sellingUnitRaw()),
                        taxGroup});
    }
    return rows;
}

std::vector<QStringList> parseCSV(const QString& input, bool* unclosedQuote)
{
    return readRows(input, unclosedQuote, nullptr);
}

PreparedImport prepareImport(const QString& csvText, const QStringList& taxGroupNames, ImportProgress* progress)
{
    PreparedImport prepared;
    bool unclosedQuote = false;
    if (progress && progress->stepBegins)
        progress->stepBegins(ImportStep::reading);
    std::vector<QStringList> rows = readRows(csvText, &unclosedQuote, progress);
    if (progress && progress->cancelRequested.load()) {
        prepared.cancelled = true;
        return prepared;
    }
    // Read on, the rest of the file would become one product's name.
    if (unclosedQuote)
        throw ProductCSVError::unclosedQuote();
    if (rows.empty())
        return prepared;
    std::size_t first = 0;
    if (!rows.front().isEmpty() && TextCase::lowercased(trimmedCell(rows.front().first())) == QStringLiteral("sku"))
        first = 1;
    prepared.exportLayout = first == 1 && isExportHeader(rows.front());

    if (progress && progress->stepBegins)
        progress->stepBegins(ImportStep::checking);
    QStringList groupKeys;
    for (const QString& name : taxGroupNames)
        groupKeys << TextCase::lowercased(name);
    prepared.rows.reserve(rows.size() - first);
    for (std::size_t i = first; i < rows.size(); ++i) {
        if (progress && (i == first || (i & 1023) == 0)) {
            if (progress->cancelRequested.load()) {
                prepared.cancelled = true;
                return prepared;
            }
            progress->permille.store(int(kReadShare + (1000 - kReadShare) * double(i) / double(rows.size())));
        }
        const int rowNumber = int(i - first) + 2;
        refuseOverlongCells(rows[i], rowNumber);
        ImportRow r;
        if (auto problem = readRow(rows[i], rowNumber, groupKeys, r)) {
            prepared.issues << problem->message();
            prepared.issueRows.push_back(rowNumber);
        } else
            prepared.rows.push_back(std::move(r));
    }
    if (progress)
        progress->permille.store(1000);
    return prepared;
}

struct ImportApplier::State {
    ModelContext& context;
    PreparedImport prepared;
    ImportGroups groups;
    UnitOfWork unit;
    CodeTable bySku, byBarcode;
    QHash<QString, Category*> categories;
    ImportSummary summary;
    std::size_t next = 0;
    bool open = true; // neither saved nor taken back yet
    const QDateTime now = Clock::now();

    State(ModelContext& ctx, PreparedImport p, std::vector<TaxGroup*> g)
        : context(ctx), prepared(std::move(p)), groups(std::move(g)), unit(ctx)
    {
    }

    void apply(const ImportRow& r);
    // The row is skipped with this message, kept in file order among those found while reading.
    void skip(int row, const QString& message)
    {
        std::vector<int>& rows = prepared.issueRows;
        const auto at = std::upper_bound(rows.begin(), rows.end(), row);
        summary.issues.insert(qsizetype(at - rows.begin()), message);
        rows.insert(at, row);
    }
};

namespace {

// Whether the cell's number is the one the export's text of the stored value reads as: "28.17"
// and "28.170" for a cost of 28.1667, "23.75" for 23.7504 kg.
bool readsAsStored(const std::optional<double>& cell, const Product& p, Column column)
{
    if (!cell)
        return false;
    const std::optional<double> written = ProductCSVService::parseNumber(numberText(p, column));
    return written && *written == *cell;
}

// The row with each number cell that reads as the product's stored value taken as that value, so
// applying it changes nothing there.
ImportRow withStoredNumbers(const ImportRow& r, const Product& p)
{
    ImportRow row = r;
    // A cell that is the stored value itself needs no formatting to tell.
    auto keep = [&p](std::optional<double>& cell, double stored, Column column) {
        if (cell && *cell != stored && readsAsStored(cell, p, column))
            cell = stored;
    };
    keep(row.cost, p.costPrice(), cCost);
    keep(row.price, p.sellingPrice(), cPrice);
    keep(row.stock, p.stockQuantity(), cStock);
    keep(row.reorder, p.reorderLevel(), cReorder);
    if (readsAsStored(r.taxRatePercent, p, cTaxRate)) {
        row.taxRatePercent = p.taxRate() * 100;
        row.keepsTaxRate = true;
    }
    return row;
}

// A stock the row would store that its product's unit does not count in (a fraction of a piece);
// the row's Type and Unit, else the product's own, decide. Only where the stock is applied, and
// not for what the product already holds in its unit: the store's own export reads back whole.
std::optional<ProductCSVError> stockProblem(const ImportRow& r, const Product* product)
{
    if (!r.stock)
        return std::nullopt;
    const bool tracks = r.type ? *r.type == ProductType::inventory : !product || product->tracksStock();
    const SellingUnit unit = r.unit ? *r.unit : product ? product->sellingUnit() : SellingUnit::each;
    if (!tracks || Quantity::fitsUnit(*r.stock, unit))
        return std::nullopt;
    if (product && unit == product->sellingUnit() && Rounding::quantity(*r.stock) == Rounding::quantity(product->stockQuantity()))
        return std::nullopt;
    return ProductCSVError::notWhole(r.rowNumber, ProductCSVService::headers().at(cStock), r.stockCell, unitText(unit));
}

} // namespace

ImportApplier::ImportApplier(ModelContext& context, PreparedImport prepared, const std::vector<Product*>& existingProducts,
                             const std::vector<Category*>& existingCategories, std::vector<TaxGroup*> groups)
    : m_state(std::make_unique<State>(context, std::move(prepared), std::move(groups)))
{
    State& s = *m_state;
    s.summary.issues = s.prepared.issues;
    // Every row may bring a new code: the tables grow once instead of rehashing on the way.
    const auto codes = qsizetype(existingProducts.size() + s.prepared.rows.size());
    s.bySku.reserve(codes);
    s.byBarcode.reserve(codes);
    for (Product* p : existingProducts) {
        s.bySku.add(p->sku(), p);
        s.byBarcode.add(p->barcode(), p);
    }
    s.bySku.orderSharedCodesByName();
    s.byBarcode.orderSharedCodesByName();
    for (Category* c : existingCategories) {
        // The first of two categories sharing a name is the one found.
        const QString key = TextCase::lowercased(c->name());
        if (!s.categories.contains(key))
            s.categories.insert(key, c);
    }
}

ImportApplier::~ImportApplier()
{
    if (m_state->open)
        m_state->unit.rollback();
}

std::size_t ImportApplier::rowCount() const { return m_state->prepared.rows.size(); }
std::size_t ImportApplier::rowsApplied() const { return m_state->next; }

bool ImportApplier::applyNext(std::size_t count)
{
    State& s = *m_state;
    const std::size_t end = std::min(s.prepared.rows.size(), s.next + count);
    for (; s.next < end; ++s.next)
        s.apply(s.prepared.rows[s.next]);
    return s.next < s.prepared.rows.size();
}

ImportSummary ImportApplier::commit()
{
    State& s = *m_state;
    while (applyNext(s.prepared.rows.size())) {
    }
    s.open = false;
    // Nothing to write for a file without usable rows.
    if (s.summary.created > 0 || s.summary.updated > 0)
        s.unit.commit();
    return s.summary;
}

void ImportApplier::cancel()
{
    if (!m_state->open)
        return;
    m_state->open = false;
    m_state->unit.rollback();
}

void ImportApplier::State::apply(const ImportRow& fileRow)
{
    Product* product = nullptr;
    if (!fileRow.sku.isEmpty())
        product = bySku.find(fileRow.sku);
    if (!product && !fileRow.barcode.isEmpty())
        product = byBarcode.find(fileRow.barcode);
    // A number the export wrote and the file gives back unchanged is the stored one, not its
    // shorter text.
    const std::optional<ImportRow> kept = product && prepared.exportLayout ? std::optional(withStoredNumbers(fileRow, *product)) : std::nullopt;
    const ImportRow& r = kept ? *kept : fileRow;
    // Checked before the row changes anything.
    if (const std::optional<ProductCSVError> problem = stockProblem(r, product)) {
        skip(r.rowNumber, problem->message());
        return;
    }

    Category* category = nullptr;
    if (!r.category.isEmpty()) {
        const QString key = TextCase::lowercased(r.category);
        category = categories.value(key);
        if (!category) {
            category = context.create<Category>(r.category, QStringLiteral("#8E8E93"), 0);
            categories.insert(key, category);
        }
    }

    if (product) {
        const quint64 editsBefore = product->editStamp();
        // A cell that reads as the text stored is no change: an empty cell is the empty text a
        // stored product reads back, not a new value.
        auto setText = [product](const QString& (Product::*get)() const, void (Product::*set)(const QString&), const QString& text) {
            if ((product->*get)() != text)
                (product->*set)(text);
        };
        // Later rows must find the product under the codes it has now.
        bySku.drop(product->sku(), product);
        byBarcode.drop(product->barcode(), product);
        setText(&Product::sku, &Product::setSku, r.sku);
        setText(&Product::barcode, &Product::setBarcode, r.barcode);
        bySku.putFirst(r.sku, product);
        byBarcode.putFirst(r.barcode, product);
        setText(&Product::name, &Product::setName, r.name);
        product->setCategory(category);

        // A blank number cell leaves its field as it was, as blank Type and Unit cells do.
        if (r.cost) {
            const double oldCost = product->costPrice();
            product->setCostPrice(*r.cost);
            if (InventoryService::costChanged(oldCost, *r.cost)) {
                auto* m = context.create<InventoryMovement>(product, InventoryMovementType::costChange, 0.0, product->stockQuantity(),
                                                            importReason, QString(), nullptr, nullptr);
                m->setCostBefore(oldCost);
                m->setCostAfter(*r.cost);
            }
        }
        if (r.price)
            product->setSellingPrice(*r.price);
        // With both tax cells blank the row says nothing about tax: the product keeps its own. So
        // it does with the cells as the export writes a taxable product without a group: its rate
        // unchanged and no group named.
        const bool taxAsExported = r.keepsTaxRate && r.taxCell.isEmpty() && product->isTaxable() && !product->taxGroup();
        if ((!r.taxCell.isEmpty() || r.taxRatePercent) && !taxAsExported)
            applyTax(*product, r, groups);
        if (r.type)
            product->setProductType(*r.type);
        if (r.unit)
            product->setSellingUnit(*r.unit);
        if (product->tracksStock()) {
            if (r.stock) {
                const double before = product->stockQuantity();
                product->setStockQuantity(*r.stock);
                recordStockChange(context, product, before, *r.stock);
            }
            if (r.reorder)
                product->setReorderLevel(*r.reorder);
        }
        setText(&Product::supplier, &Product::setSupplier, r.supplier);
        product->setIsActive(r.active);
        // A row that changes nothing leaves the product as it was, its modified date too.
        if (product->editStamp() != editsBefore)
            product->setUpdatedAt(now);
        ++summary.updated;
    } else {
        const ProductType type = r.type.value_or(ProductType::inventory);
        const bool tracks = type == ProductType::inventory;
        const double stock = tracks ? r.stock.value_or(0) : 0.0;
        product = context.create<Product>(r.sku, r.barcode, r.name, category, r.cost.value_or(0), r.price.value_or(0),
                                          r.taxRatePercent.value_or(0) / 100, stock, tracks ? r.reorder.value_or(5) : 0.0, r.supplier,
                                          r.active, type, r.unit.value_or(SellingUnit::each));
        applyTax(*product, r, groups);
        bySku.putFirst(r.sku, product);
        byBarcode.putFirst(r.barcode, product);
        // Opening stock is a stock change too, so the ledger explains every quantity.
        if (tracks)
            recordStockChange(context, product, 0.0, stock);
        ++summary.created;
    }
}

ImportSummary importProducts(const QString& csvText, ModelContext& context, const std::vector<Product*>& existingProducts,
                             const std::vector<Category*>& existingCategories)
{
    std::vector<TaxGroup*> groups = TaxSetup::groups(context);
    QStringList names;
    for (TaxGroup* g : groups)
        names << g->name();
    ImportApplier applier(context, prepareImport(csvText, names), existingProducts, existingCategories, std::move(groups));
    return applier.commit();
}

QString summaryMessage(const ImportSummary& summary)
{
    if (summary.created == 0 && summary.updated == 0 && summary.issues.isEmpty())
        return QStringLiteral("No rows found in that file.");
    QStringList lines;
    lines << QString::number(summary.created) + QStringLiteral(" product(s) created, ") + QString::number(summary.updated)
            + QStringLiteral(" updated.");
    if (!summary.issues.isEmpty()) {
        lines << QStringLiteral("Skipped ") + QString::number(summary.issues.size()) + QStringLiteral(" row(s):");
        lines << summary.issues.mid(0, 10);
        if (summary.issues.size() > 10)
            lines << QStringLiteral("…and ") + QString::number(summary.issues.size() - 10) + QStringLiteral(" more.");
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<double> parseNumber(const QString& text)
{
    std::optional<double> value = DecimalInput::read(text);
    if (!value) {
        // Spreadsheets rarely write them, but a hexadecimal floating-point number reads too.
        static const QRegularExpression hex(
            QStringLiteral("^([+-]?)0[xX]((?:[0-9a-fA-F]+(?:\\.[0-9a-fA-F]*)?|\\.[0-9a-fA-F]+)(?:[pP][+-]?[0-9]+)?)$"));
        const auto m = hex.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const QByteArray body = m.captured(2).toLatin1();
        double magnitude = 0;
        const auto res = std::from_chars(body.constData(), body.constData() + body.size(), magnitude, std::chars_format::hex);
        if (res.ec != std::errc() || res.ptr != body.constData() + body.size())
            return std::nullopt;
        value = m.captured(1) == QStringLiteral("-") ? -magnitude : magnitude;
    }
    if (!std::isfinite(*value) || std::abs(*value) >= numberLimit)
        return std::nullopt;
    return value;
}

QString trimmedCell(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isHorizontalBlank(text.at(start)))
        ++start;
    while (end > start && isHorizontalBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace ProductCSVService
