/*
 * Checks the export half of the product CSV service and its text readers: the fixed column list,
 * how each product field becomes a cell, the order of rows, the bytes a CSVDocument writes, and
 * how parseCSV, parseNumber and trimmedCell read text back. Export tests make products in a
 * temporary store through the ProductExport fixture, change one field, and read cells of the
 * exportRows result by position, which follows headers(). The parsing tests need no store and
 * compare whole results against tables of cases.
 */
#include "Models/Category.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Tax.h"
#include "Persistence/ModelContainer.h"
#include "Services/CSVDocument.h"
#include "Services/ProductCSVService.h"
#include "Utilities/LocaleSwitch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

class ProductExport : public ::testing::Test {
protected:
    // Members are built in declaration order, so the temporary directory exists before the
    // container opens on it with the full schema, and it is destroyed after the container.
    ProductExport() : container(ModelContainer::open(dir.path(), POSSchema::all())) {}
    ModelContext& ctx() { return container->mainContext(); }

    Product* product(const QString& name, ProductType type = ProductType::inventory)
    {
        // Arguments in order are SKU, barcode, name, category, cost, price, tax rate, stock and
        // reorder level, so a product starts with no codes or category, zero numbers, reorder 5,
        // active and sold by the piece; tests change only what they check.
        return ctx().create<Product>("", "", name, nullptr, 0.0, 0.0, 0.0, 0.0, 5.0, "", true, type, SellingUnit::each);
    }

    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container;
};

TEST(ProductCSVHeaders, FourteenColumnsInOrder)
{
    // Both export and import rely on this order, and later tests read cells by position: 4 cost, 5
    // price, 6 tax rate, 7 stock, 8 reorder, 10 active, 11 type, 12 unit, 13 tax group.
    EXPECT_EQ(ProductCSVService::headers(),
              QStringList({"SKU", "Barcode", "Name", "Category", "Cost Price", "Selling Price", "Tax Rate %", "Stock Quantity",
                           "Reorder Level", "Supplier", "Active", "Type", "Unit", "Tax Group"}));
}

TEST_F(ProductExport, RowHoldsEveryColumnAsWritten)
{
    auto* tax = ctx().create<Tax>("VAT", 0.15, false, 0);
    auto* group = ctx().create<TaxGroup>("Standard, VAT", std::vector<Tax*>{tax}, 0);
    auto* cat = ctx().create<Category>("Drinks", "#FF0000", 0);
    // Values chosen to show each format: cost 2.675 is expected as "2.68", the rate held as the
    // fraction 0.15 appears as the percentage "15.00", stock 2.3456 keeps three decimals as
    // "2.346", and reorder 5.0 drops its decimals as "5". The leading blank of the SKU, the quotes
    // in the name and the comma in the group name stay raw, because quoting is left to the writer.
    auto* p = ctx().create<Product>(" SKU-1", "600100", "Cola \"Zero\"", cat, 2.675, 12.5, 0.15, 2.3456, 5.0, "Acme Ltd", true,
                                    ProductType::inventory, SellingUnit::litre);
    p->setTaxGroup(group);

    const auto rows = ProductCSVService::exportRows({p});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], QStringList({" SKU-1", "600100", "Cola \"Zero\"", "Drinks", "2.68", "12.50", "15.00", "2.346", "5", "Acme Ltd",
                                    "Yes", "Inventory", "L", "Standard, VAT"}));
}

TEST_F(ProductExport, TypeUnitTaxAndStockColumns)
{
    struct Case {
        QString typeRaw, unitRaw;
        bool taxable, active;
        QString type, unit, stock, taxGroup, activeText;
    };
    // Raw values are set directly, including ones outside the enums. An unknown type reads as
    // Inventory and an unknown unit as each, while "hour" and "metre" get short labels. Stock and
    // reorder cells are filled only for Inventory. The tax group cell is empty for a taxable
    // product without a group and "None" for a product that is not taxable.
    const std::vector<Case> cases{
        {"inventory", "each", true, true, "Inventory", "each", "3", "", "Yes"},
        {"nonInventory", "kg", true, false, "Non-Inventory", "kg", "", "", "No"},
        {"service", "hour", false, true, "Service", "hr", "", "None", "Yes"},
        {"Inventory", "g", false, true, "Inventory", "g", "3", "None", "Yes"},
        {"gadget", "ml", true, true, "Inventory", "ml", "3", "", "Yes"},
        {"inventory", "metre", true, true, "Inventory", "m", "3", "", "Yes"},
        {"inventory", "crate", true, true, "Inventory", "each", "3", "", "Yes"},
    };
    for (const Case& c : cases) {
        auto* p = product("P");
        p->setProductTypeRaw(c.typeRaw);
        p->setSellingUnitRaw(c.unitRaw);
        p->setIsTaxable(c.taxable);
        p->setIsActive(c.active);
        p->setStockQuantity(3);
        const QStringList row = ProductCSVService::exportRows({p}).front();
        EXPECT_EQ(row[11], c.type) << c.typeRaw.toStdString();
        EXPECT_EQ(row[12], c.unit) << c.unitRaw.toStdString();
        EXPECT_EQ(row[7], c.stock) << c.typeRaw.toStdString();
        EXPECT_EQ(row[8], c.stock.isEmpty() ? QString() : QStringLiteral("5"));
        EXPECT_EQ(row[13], c.taxGroup);
        EXPECT_EQ(row[10], c.activeText);
        EXPECT_EQ(row[3], QString());
    }
}

TEST_F(ProductExport, MoneyColumnsHaveTwoDecimalsInEveryLocale)
{
    // While this object lives, the process locale is not C, yet every expected text below uses a
    // point and no digit grouping, so money formatting must not follow the locale.
    LocaleSwitch german;
    // Worked cases: 0.125 rounds up to "0.13", 1234567.891 prints ungrouped as "1234567.89", and
    // -0.001 rounds to a zero written without a minus sign. The rate is set to value/100 so its
    // percentage column shows the same text.
    const std::vector<std::pair<double, QString>> cases{
        {12.5, "12.50"}, {-3, "-3.00"}, {0, "0.00"}, {1234567.891, "1234567.89"}, {0.125, "0.13"}, {-0.001, "0.00"},
    };
    for (const auto& [value, text] : cases) {
        auto* p = product("P");
        p->setSellingPrice(value);
        p->setCostPrice(value);
        p->setTaxRate(value / 100);
        const QStringList row = ProductCSVService::exportRows({p}).front();
        EXPECT_EQ(row[4], text);
        EXPECT_EQ(row[5], text);
        EXPECT_EQ(row[6], text);
    }
}

TEST_F(ProductExport, SortedByNameIgnoringCaseAndStable)
{
    // Apple and apple compare equal ignoring case, so they keep their input order with Apple
    // first. Lowercase banana still sorts before Cherry.
    auto* b = product("banana");
    auto* a1 = product("Apple");
    auto* c = product("Cherry");
    auto* a2 = product("apple");
    const auto rows = ProductCSVService::exportRows({b, a1, c, a2});
    QStringList names;
    for (const auto& r : rows)
        names << r[2];
    EXPECT_EQ(names, QStringList({"Apple", "apple", "banana", "Cherry"}));
}

TEST_F(ProductExport, DocumentWithoutHeadingBeginsWithTheHeaderRow)
{
    auto* p = product("Water, still");
    p->setSku("W-1");
    // With std::nullopt as the heading, the "Report" title never appears and the bytes start at
    // the header row. Only the name holding a comma is quoted, and every line ends with a bare
    // newline.
    CSVDocument doc{ProductCSVService::headers(), ProductCSVService::exportRows({p}), QStringLiteral("Report"), std::nullopt};
    const QByteArray bytes = doc.fileContents();
    EXPECT_EQ(bytes,
              "SKU,Barcode,Name,Category,Cost Price,Selling Price,Tax Rate %,Stock Quantity,Reorder Level,Supplier,Active,Type,Unit,"
              "Tax Group\n"
              "W-1,,\"Water, still\",,0.00,0.00,0.00,0,5,,Yes,Inventory,each,\n");
}

TEST(ProductCSVParse, ReadsQuotedCellsAndLineEnds)
{
    struct Case {
        QString text;
        std::vector<QStringList> rows;
    };
    // The cases cover LF, CRLF and a missing final newline, and doubled quotes inside quotes. Line
    // breaks are kept inside quoted cells, and quotes in mid-cell toggle quoting, so "ab\"c,d\"e"
    // is the single cell abc,de. A lone CR outside quotes is dropped and blank lines are skipped.
    // A row of separators keeps its empty cells, while a row whose only cell is empty is dropped.
    // A leading byte order mark is removed.
    const std::vector<Case> cases{
        {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
        {"\"two\nlines\",z\n", {{"two\nlines", "z"}}},
        {"\"two\r\nlines\"\r\n", {{"two\r\nlines"}}},
        {"ab\"c,d\"e\n", {{"abc,de"}}},
        {"a\rb\n", {{"ab"}}},
        {"\n\n  \n\t\na\n\n", {{"a"}}},
        {",,\n", {{"", "", ""}}},
        {"\"\"\n", {}},
        {"a,\n", {{"a", ""}}},
        {QString(QChar(0xFEFF)) + "SKU,x\n", {{"SKU", "x"}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductCSVService::parseCSV(c.text), c.rows) << c.text.toStdString();
}

TEST(ProductCSVParse, NumbersMustBeWholeFiniteAndSane)
{
    struct Case {
        QString text;
        std::optional<double> value;
    };
    // Signs, a bare leading or trailing point, exponents and hexadecimal forms are accepted.
    // Surrounding blanks, grouping commas, a currency sign, a second point, an exponent without
    // digits, NaN, infinity, overflow and non-ASCII digits are refused. 999999999999 passes but
    // 1e12 does not, so the bound lies between them.
    const std::vector<Case> cases{
        {"12.50", 12.5},
        {"-3", -3},
        {"+3", 3},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {"0x1p3", 8},
        {"-0x10", -16},
        {"999999999999", 999999999999.0},
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"1,200", std::nullopt},
        {"₵5", std::nullopt},
        {"12.5.1", std::nullopt},
        {"1e", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"1e400", std::nullopt},
        {"1e12", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductCSVService::parseNumber(c.text), c.value) << c.text.toStdString();
}

TEST(ProductCSVParse, TrimsHorizontalBlanksOnly)
{
    // Spaces, tabs, no-break spaces and em spaces go from both ends while the inner space stays.
    // Line breaks at the ends are kept, as the second check shows.
    EXPECT_EQ(ProductCSVService::trimmedCell(QStringLiteral(" \t\u00A0x y\u2003 ")), QStringLiteral("x y"));
    EXPECT_EQ(ProductCSVService::trimmedCell(QStringLiteral("\nx\n")), QStringLiteral("\nx\n"));
}
