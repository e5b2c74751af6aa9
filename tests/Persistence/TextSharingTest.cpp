#include "Persistence/SqliteValues.h"
#include "Persistence/StoreTestSupport.h"

#include <QHash>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// What the bytes read as without any sharing.
QString plain(const std::string& b) { return QString::fromUtf8(b.data(), qsizetype(b.size())); }

// Every text of every row through one sharing scope, a column per position.
std::vector<std::vector<QString>> readShared(const Rows& rows)
{
    detail::TextSharing sharing;
    std::vector<std::vector<QString>> read;
    read.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<QString> texts;
        for (std::size_t c = 0; c < row.size(); ++c)
            texts.push_back(sharing.text(int(c), row[c].data(), int(row[c].size())));
        read.push_back(std::move(texts));
    }
    return read;
}

// While alive, every text gets one hash and one pair of slots: only the bytes tell them apart.
struct AllTextsInOnePair {
    AllTextsInOnePair() { detail::collideSharedTextsForTests(true); }
    ~AllTextsInOnePair() { detail::collideSharedTextsForTests(false); }
    AllTextsInOnePair(const AllTextsInOnePair&) = delete;
    AllTextsInOnePair& operator=(const AllTextsInOnePair&) = delete;
};

std::string numbered(const char* format, int n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

const std::string kTaxMix = "NHIL (2.5%)|0.025\nGETFund Levy (2.5%)|0.025\nVAT (15%)|0.15";

// A year of sale lines in small: a catalogue of names and codes, and columns that repeat.
Rows saleLines(int count, int products)
{
    Rows rows;
    for (int i = 0; i < count; ++i) {
        const int p = int((std::uint32_t(i) * 7919u + 13u) % std::uint32_t(products));
        rows.push_back({numbered("Product %d", p), numbered("SKU-%05d", p), "inventory", p % 5 ? "each" : "kg", kTaxMix, ""});
    }
    return rows;
}

// Texts that meet the column's previous text and each other only near their ends.
Rows lastByteDifferences()
{
    const std::vector<std::string> bases{"a", "Product 1000", std::string(59, 'x'), std::string(60, 'y'), std::string(61, 'z'),
                                         std::string(512, 'w')};
    Rows rows;
    for (int round = 0; round < 40; ++round)
        for (const std::string& base : bases)
            for (char last : {'a', 'b', 'c'})
                rows.push_back({base + last, base.substr(0, base.size() - 1) + last});
    return rows;
}

// Lengths around what is kept in a slot and what is shared at all, each length in two texts
// that take turns (so the previous row never matches).
Rows lengthsAroundTheLimits()
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 70; ++n)
        lengths.push_back(n);
    for (std::size_t n : {127u, 128u, 511u, 512u, 513u, 1000u})
        lengths.push_back(n);
    Rows rows;
    for (int round = 0; round < 6; ++round)
        for (std::size_t n : lengths) {
            std::string a(n, 'a'), b(n, 'a');
            b[n / 2] = 'b';
            rows.push_back({round % 2 ? a : b, round % 2 ? b : a});
        }
    return rows;
}

Rows emptyAndShortTexts()
{
    Rows rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({i % 3 ? "" : "x", i % 2 ? "" : " ", ""});
    return rows;
}

// Multi-byte characters, texts differing in a continuation byte, a character split by the slot
// size, and bytes that are not UTF-8 at all.
Rows nonAscii()
{
    std::vector<std::string> texts{"Café", "Cafè", "Cafê", "中文", "中文", "😀", "😁", "naïve façade", "\xC3", "\xFF\xFE", "a\xC3(b"};
    std::string split(59, 'e');
    split += "é";  // 61 bytes: the last character crosses the slot size
    texts.push_back(split);
    std::string fits(58, 'e');
    fits += "é";  // 60 bytes
    texts.push_back(fits);
    Rows rows;
    for (int round = 0; round < 50; ++round)
        for (std::size_t i = 0; i < texts.size(); ++i)
            rows.push_back({texts[i], texts[(i + std::size_t(round)) % texts.size()]});
    return rows;
}

// Invoice numbers never repeat; the column is soon read as it comes, then some do repeat.
Rows distinctThenRepeated()
{
    Rows rows;
    for (int i = 0; i < 5000; ++i)
        rows.push_back({numbered("INV-20240101-%06d", i), "completed"});
    for (int i = 0; i < 500; ++i)
        rows.push_back({numbered("INV-20240101-%06d", i % 7), "completed"});
    return rows;
}

struct ReadCase {
    const char* label;
    Rows (*rows)();
};

const std::vector<ReadCase>& readCases()
{
    static const std::vector<ReadCase> cases{
        {"a long read of repeating names", [] { return saleLines(20000, 700); }},
        {"texts differing only in the last byte", lastByteDifferences},
        {"lengths at and over the limits", lengthsAroundTheLimits},
        {"empty texts", emptyAndShortTexts},
        {"non-ASCII UTF-8 and invalid bytes", nonAscii},
        {"distinct texts, then repeated ones", distinctThenRepeated},
    };
    return cases;
}

void expectReadAsPlain(const Rows& rows, const std::vector<std::vector<QString>>& read, const char* label)
{
    ASSERT_EQ(read.size(), rows.size()) << label;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const QString expected = plain(rows[r][c]);
            ASSERT_EQ(read[r][c], expected) << label << ", row " << r << ", column " << c;
            ASSERT_EQ(read[r][c].isNull(), expected.isNull()) << label << ", row " << r << ", column " << c;
        }
}

// Distinct strings (by storage) handed out for one column.
qsizetype storagesOf(const std::vector<std::vector<QString>>& read, std::size_t column)
{
    QSet<const QChar*> storages;
    for (const auto& row : read)
        storages.insert(row[column].constData());
    return storages.size();
}

// Rows of a column handed the very string the text's first row got.
std::size_t rowsSharingTheFirstString(const std::vector<std::vector<QString>>& read, std::size_t column)
{
    QHash<QString, const QChar*> first;
    std::size_t sharing = 0;
    for (const auto& row : read) {
        const QString& text = row[column];
        const auto it = first.constFind(text);
        if (it == first.constEnd())
            first.insert(text, text.constData());
        else if (*it == text.constData())
            ++sharing;
    }
    return sharing;
}

} // namespace

TEST(TextSharing, EveryTextReadsAsItsBytes)
{
    for (const ReadCase& c : readCases()) {
        const Rows rows = c.rows();
        expectReadAsPlain(rows, readShared(rows), c.label);
        expectReadAsPlain(rows, readShared(rows), c.label);  // again, with what the first read left
    }
}

TEST(TextSharing, EveryTextReadsAsItsBytesWhenAllMeetInOnePair)
{
    const AllTextsInOnePair collide;
    for (const ReadCase& c : readCases()) {
        const Rows rows = c.rows();
        expectReadAsPlain(rows, readShared(rows), c.label);
    }
}

TEST(TextSharing, RepeatedTextsShareOneStringAcrossReads)
{
    const Rows rows = saleLines(20000, 300);
    const auto first = readShared(rows);
    // One string per name rather than per line; a few names that meet in a pair take turns.
    for (std::size_t c : {0u, 1u}) {
        EXPECT_GE(rowsSharingTheFirstString(first, c), (rows.size() - 300) * 95 / 100) << "column " << c;
        EXPECT_LT(storagesOf(first, c), 600) << "column " << c;
    }
    for (std::size_t c = 2; c < 6; ++c)
        EXPECT_LE(storagesOf(first, c), 2) << "column " << c;

    // A later read hands out the strings the first one left.
    const auto second = readShared(Rows(rows.end() - 2000, rows.end()));
    std::size_t same = 0;
    for (std::size_t r = 0; r < second.size(); ++r) {
        ASSERT_EQ(second[r][0], first[rows.size() - 2000 + r][0]);
        same += second[r][0].constData() == first[rows.size() - 2000 + r][0].constData();
    }
    EXPECT_GE(same, 1900u);
}

TEST(TextSharing, TwoTextsInOnePairAreBothKept)
{
    const AllTextsInOnePair collide;
    Rows rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back({i % 2 ? "Product 12a" : "Product 12b"});
    const auto read = readShared(rows);
    expectReadAsPlain(rows, read, "two texts taking turns");
    EXPECT_EQ(storagesOf(read, 0), 2);
}

TEST(TextSharing, ColumnsBeyondTheSharedOnesReadAsTheirBytes)
{
    detail::TextSharing sharing;
    for (int column : {-1, 63, 64, 1000})
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sharing.text(column, "Product 7", 9), QStringLiteral("Product 7")) << column;
}

// Through the store: a read long enough to share texts gives back exactly what was saved, with
// the one-pair hook off and on.
TEST(TextSharing, ALongStoreReadGivesBackEveryText)
{
    const std::vector<std::optional<QString>> texts{
        QStringLiteral("Product 1a"), QStringLiteral("Product 1b"), QString(""), std::nullopt,
        QString::fromUtf8("Café"), QString::fromUtf8("Cafè"), QString::fromUtf8("😀 中文"),
        QString(60, QLatin1Char('m')), QString(61, QLatin1Char('m')), QString(600, QLatin1Char('l')),
        QString(59, QLatin1Char('e')) + QString::fromUtf8("é")};
    for (bool collide : {false, true}) {
        TestStore store;
        for (int i = 0; i < 3000; ++i) {
            auto* s = store.ctx().create<Sample>();
            const auto& a = texts[std::size_t(i) % texts.size()];
            const auto& b = texts[std::size_t(i / 3) % texts.size()];
            s->setText(a.value_or(QStringLiteral("Product %1").arg(i % 50)));
            s->setMaybeText(b);
        }
        const QStringList written = memorySnapshot(store.ctx());
        store.ctx().save();
        store.reopen();
        std::optional<AllTextsInOnePair> onePair;
        if (collide)
            onePair.emplace();
        ASSERT_EQ(store.ctx().fetch<Sample>().size(), 3000u);
        const QStringList read = memorySnapshot(store.ctx());
        onePair.reset();
        EXPECT_EQ(read, written) << (collide ? "all texts in one pair" : "as usual");
    }
}
