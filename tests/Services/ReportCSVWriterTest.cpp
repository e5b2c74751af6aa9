/*
 * These tests check how reports are turned into CSV and how the report heading is built.
 * ReportExportService::csvField quotes single fields, and csvText lays out an optional heading
 * block above the header row and data rows. writeCSV and CSVDocument write or return those same
 * bytes, and a path that cannot be written raises FileWriteError. ReportHeading::current fills a
 * heading from settings, the store, a period and the clock. Its generatedLine, contactLine and
 * formatGeneratedAt give the text lines the heading shows. LocaleScope sets the default locale for
 * a test so that date text can be predicted.
 */
#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/CSVDocument.h"
#include "Services/FileWriteError.h"
#include "Services/ReportExportService.h"
#include "Services/ReportHeading.h"
#include "Utilities/Clock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    // If the file cannot be opened, this returns an empty array, so a comparison fails instead of
    // the test crashing.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A heading with a fixed generated line, so the expected text does not depend on the locale.
ReportHeading heading(std::optional<QString> period)
{
    ReportHeading h;
    h.businessName = QStringLiteral("Kofi's Shop");
    h.addressLine = QStringLiteral("12 Ring Road");
    h.phoneNumber = QStringLiteral("0200000000");
    h.period = std::move(period);
    // The UTC time is fixed, so two headings made with the same period compare equal.
    h.generatedAt = QDateTime(QDate(2025, 1, 5), QTime(15, 4), Qt::UTC);
    return h;
}

// Sets the default locale for the life of a scope and restores the previous one when the scope
// ends, so one test's locale does not carry over into others.
class LocaleScope {
public:
    // The old default is saved in the member initialiser, before setDefault replaces it.
    explicit LocaleScope(const QLocale& l) : m_saved(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

TEST(ReportCSVWriter, FieldsAreQuotedOnlyForCommaQuoteOrLineBreaks)
{
    // Only a comma, a double quote, LF or CR makes a field quoted, and any quote inside is
    // doubled. Leading or trailing spaces and tabs are kept unquoted, and an empty field stays
    // empty.
    const std::vector<std::pair<QString, QString>> cases{
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"  spaced  ", "  spaced  "},
        {"tab\there", "tab\there"},
        {"cr\rhere", "\"cr\rhere\""}, // a spreadsheet would end the row there
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ReportExportService::csvField(in), out) << in.toStdString();
}

TEST(ReportCSVWriter, LayoutWithAndWithoutHeading)
{
    // In the US locale the generated time has commas, so the heading line holding it must be
    // quoted.
    LocaleScope us(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList headers{"Item", "Total"};
    // Rows of different lengths are written as they are, with no padding to the header's width,
    // and an empty row becomes an empty line.
    const std::vector<QStringList> rows{{"Cola", "₵12.00"}, {"Short"}, {"a", "b", "c"}, {}};
    const QString generated = ReportHeading::formatGeneratedAt(heading(std::nullopt).generatedAt);
    const QString quotedGenerated = "\"Generated " + generated + "\"";

    struct Case {
        std::optional<ReportHeading> heading;
        QString expected;
    };
    const QString table = "Item,Total\nCola,₵12.00\nShort\na,b,c\n\n";
    // The heading is the business name, the title, and a period line only when the period is set.
    // An empty period gives a blank line, while nullopt leaves the line out. Then come the quoted
    // generated line and a blank line. The address and phone do not appear.
    const std::vector<Case> cases{
        {std::nullopt, table},
        {heading(QStringLiteral("1 Jan – 31 Jan")), "Kofi's Shop\nSales by day\n1 Jan – 31 Jan\n" + quotedGenerated + "\n\n" + table},
        {heading(QString()), "Kofi's Shop\nSales by day\n\n" + quotedGenerated + "\n\n" + table},
        {heading(std::nullopt), "Kofi's Shop\nSales by day\n" + quotedGenerated + "\n\n" + table},
    };
    for (const Case& c : cases) {
        const QByteArray text = ReportExportService::csvText(QStringLiteral("Sales by day"), headers, rows, c.heading);
        EXPECT_EQ(QString::fromUtf8(text), c.expected);
    }
}

TEST(ReportCSVWriter, TitleIsQuotedInsideTheHeadingAndAbsentWithout)
{
    // The title follows the same quoting rules as a field. With no heading, it is not written at
    // all.
    const QByteArray with = ReportExportService::csvText("Sales, by day", {"A"}, {}, heading(std::nullopt));
    EXPECT_TRUE(with.startsWith("Kofi's Shop\n\"Sales, by day\"\n"));
    const QByteArray without = ReportExportService::csvText("Sales, by day", {"A"}, {}, std::nullopt);
    EXPECT_EQ(without, "A\n");
}

TEST(ReportCSVWriter, EmptyTableIsOneLineFeed)
{
    // With no headers and no rows, the header row is still written, as an empty line.
    EXPECT_EQ(ReportExportService::csvText("Title", {}, {}, std::nullopt), "\n");
}

TEST(ReportCSVWriter, WritesUtf8WithoutByteOrderMarkAndReplacesWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file is longer than the new text. An exact byte match shows the new write leaves
        // none of its tail behind.
        old.write("an older, much longer file that must disappear entirely\n");
    }
    ReportExportService().writeCSV("T", {"Amount"}, {{"₵1,000.00"}}, std::nullopt, path);
    const QByteArray bytes = readFile(path);
    // The amount is quoted because of its thousands comma. Lines end with a lone LF.
    EXPECT_EQ(bytes, QByteArray("Amount\n\"\xE2\x82\xB5" "1,000.00\"\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\r'));
    // Only report.csv is left in the folder, so the write leaves no side file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.csv"});
}

TEST(ReportCSVWriter, UnwritableDestinationThrowsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing-folder/report.csv");
    // The parent folder does not exist. The write must throw and must not create the file.
    EXPECT_THROW(ReportExportService().writeCSV("T", {"A"}, {}, std::nullopt, path), FileWriteError);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(CSVDocumentContents, BytesAreTheWritersAndNoTemporaryFileRemains)
{
    // The list of CSV files in the system temp folder is taken before and after, to show that
    // fileContents leaves no temporary file behind.
    const QStringList before = QDir::temp().entryList({"*.csv"}, QDir::Files);
    CSVDocument doc{{"Name", "Note"}, {{"Cola", "cold, sweet"}}, "Products", heading(std::nullopt)};
    const QByteArray first = doc.fileContents();
    const QByteArray second = doc.fileContents();
    EXPECT_EQ(first, ReportExportService::csvText(doc.title, doc.headers, doc.rows, doc.heading));
    EXPECT_EQ(first, second);
    EXPECT_EQ(QDir::temp().entryList({"*.csv"}, QDir::Files), before);
}

TEST(CSVDocumentContents, WriteToSavesTheSameBytes)
{
    QTemporaryDir dir;
    CSVDocument doc{{"A", "B"}, {{"1", "2"}}, "T", std::nullopt};
    doc.writeTo(dir.filePath("out.csv"));
    EXPECT_EQ(readFile(dir.filePath("out.csv")), doc.fileContents());
}

TEST(ReportHeadingMaking, TakesSettingsStoreAndPeriod)
{
    // FixedClock decides what Clock::now returns, so generatedAt can be compared exactly and moved
    // on by advanceSeconds.
    FixedClock clock(QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC));
    TempStoreDir dir;
    auto container = ModelContainer::open(dir.path(), POSSchema::all());
    auto* settings = container->mainContext().create<AppSettings>();
    settings->setBusinessName("");
    settings->setAddressLine("Osu");
    MarketInfo market{QUuid::createUuid(), "Branch 2", "x.store", QDateTime()};

    const ReportHeading h = ReportHeading::current(settings, QStringLiteral("June"), market);
    // An empty business name in the settings stays empty, while having no settings at all gives a
    // default name.
    EXPECT_EQ(h.businessName, QString());
    EXPECT_EQ(h.addressLine, QStringLiteral("Osu"));
    EXPECT_EQ(h.phoneNumber, QString());
    // The store name comes from the market's name.
    EXPECT_EQ(h.storeName, std::optional<QString>("Branch 2"));
    EXPECT_EQ(h.period, std::optional<QString>("June"));
    EXPECT_EQ(h.generatedAt, Clock::now());

    const ReportHeading none = ReportHeading::current(nullptr, std::nullopt, std::nullopt);
    EXPECT_EQ(none.businessName, QStringLiteral("Merovant"));
    EXPECT_EQ(none.addressLine, QString());
    EXPECT_EQ(none.phoneNumber, QString());
    EXPECT_FALSE(none.storeName.has_value());
    EXPECT_FALSE(none.period.has_value());

    // Two headings made at the same clock time compare equal. One second later they differ, so
    // generatedAt is part of the equality.
    EXPECT_EQ(ReportHeading::current(nullptr, std::nullopt, std::nullopt), none);
    clock.advanceSeconds(1);
    EXPECT_NE(ReportHeading::current(nullptr, std::nullopt, std::nullopt), none);
}

TEST(ReportHeadingLines, StorePartOnlyWhenItSaysSomething)
{
    ReportHeading h = heading(std::nullopt);
    const QString generated = "Generated " + ReportHeading::formatGeneratedAt(h.generatedAt);
    struct Case {
        std::optional<QString> store;
        QString expected;
    };
    // The store part is left out when the store is unset or empty, is "Default Market", or is the
    // business name. The match is case-sensitive, since "default market" is still shown.
    const std::vector<Case> cases{
        {std::nullopt, generated},
        {QString(), generated},
        {QStringLiteral("Default Market"), generated},
        {QStringLiteral("Kofi's Shop"), generated},
        {QStringLiteral("default market"), "Store: default market · " + generated},
        {QStringLiteral("Airport Branch"), "Store: Airport Branch · " + generated},
    };
    for (const Case& c : cases) {
        h.storeName = c.store;
        EXPECT_EQ(h.generatedLine(), c.expected);
    }
}

TEST(ReportHeadingLines, ContactLineJoinsWhatIsSet)
{
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"", "", ""},
        {"12 Ring Road", "", "12 Ring Road"},
        {"", "0200000000", "0200000000"},
        {"12 Ring Road", "0200000000", "12 Ring Road · 0200000000"},
        {" ", "", " "},
    };
    // Address and phone are joined with " · " only when both are set. An address of only spaces is
    // kept as it is, without trimming.
    for (const auto& [address, phone, expected] : cases) {
        ReportHeading h;
        h.addressLine = address;
        h.phoneNumber = phone;
        EXPECT_EQ(h.contactLine(), expected);
    }
}

TEST(ReportHeadingLines, GeneratedDateUsesAbbreviatedDateAndShortTime)
{
    // A local wall-clock time, so the expectation holds in any time zone.
    const QDateTime t(QDate(2025, 1, 5), QTime(15, 4));
    {
        LocaleScope us(QLocale(QLocale::English, QLocale::UnitedStates));
        // The US form is checked only up to the time, which comes from the locale's own short time
        // format.
        EXPECT_EQ(ReportHeading::formatGeneratedAt(t), "Jan 5, 2025, " + QLocale().toString(QTime(15, 4), QLocale::ShortFormat));
    }
    {
        LocaleScope uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
        EXPECT_EQ(ReportHeading::formatGeneratedAt(t), QStringLiteral("5 Jan 2025, 15:04"));
    }
}
