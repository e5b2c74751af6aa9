/*
 * Checks that every field of a Sample entity survives being written to the store, saved, and read
 * back after the store is reopened. A table of named cases fills one Sample each with values that
 * stress a column: empty versus absent optionals, negative zero, integer and double extremes, an
 * infinity, non-ASCII and embedded-NUL text, zero bytes, and dates with milliseconds or an offset.
 * The first test compares whole in-memory snapshots taken before saving and after reopening. The
 * second reads particular fields back and checks the property that makes each value special. The
 * third covers an invalid date held in an optional.
 */
#include "Persistence/StoreTestSupport.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds a UTC date-time to the millisecond, so expected values carry no local-zone offset and
// compare equal after a round trip.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC); }

struct SampleCase {
    const char* label;
    std::function<void(Sample&)> fill;
};

// The function-local static builds the table once, on first use. The test writes each label into
// the text field before fill runs, so a case that sets text replaces its label.
const std::vector<SampleCase>& sampleCases()
{
    static const std::vector<SampleCase> cases{
        {"defaults", [](Sample&) {}},
        {"none against empty",
         [](Sample& s) {
             // Every text, bytes and optional field gets an empty but present value, so the store
             // has to keep empty apart from none.
             s.setText(QString(""));
             s.setMaybeText(QString(""));
             s.setBytes(QByteArray(""));
             s.setMaybeBytes(QByteArray(""));
             s.setMaybeNumber(0.0);
             s.setWhen(utc(2024, 2, 29, 23, 59, 59, 999));
         }},
        {"negative zero and extremes",
         [](Sample& s) {
             // Negative zero compares equal to 0.0, so only the snapshot or a sign-bit check shows
             // whether its sign survived.
             s.setNumber(-0.0);
             s.setMaybeNumber(-0.0);
             s.setCount(std::numeric_limits<qint64>::min());
             s.setFlag(true);
             // One millisecond into the last second before the Unix epoch gives a negative time
             // stamp with a nonzero millisecond part.
             s.setWhen(utc(1969, 12, 31, 23, 59, 59, 1));
         }},
        {"largest and smallest doubles",
         [](Sample& s) {
             s.setNumber(1e308);
             // 5e-324 is the smallest positive subnormal double, the far end from 1e308.
             s.setMaybeNumber(5e-324);
             s.setCount(std::numeric_limits<qint64>::max());
             s.setMaybeWhen(utc(2038, 1, 19, 3, 14, 8, 7));
         }},
        {"inexact sums and infinities",
         [](Sample& s) {
             s.setNumber(0.1 + 0.2);
             s.setMaybeNumber(-std::numeric_limits<double>::infinity());
             s.setCount(-1);
             // The offset of 3600 * 5 + 1800 seconds is +05:30, so the zone offset has to
             // round-trip as well as the instant.
             s.setMaybeWhen(QDateTime(QDate(2024, 7, 1), QTime(12, 0, 0, 5), QTimeZone(3600 * 5 + 1800)));
         }},
        {"unicode text",
         [](Sample& s) {
             s.setText(QString::fromUtf8("₵12.50 — 😀 👩🏽‍🍳 e\u0301 ü 中文 \u200b"));
             // The NUL sits between two letters, so the stored text has to keep its full length
             // past the zero character.
             s.setMaybeText(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
         }},
        {"binary data with zero bytes",
         [](Sample& s) {
             s.setBytes(QByteArray("\0\0\x01\xff\0", 5));
             s.setMaybeBytes(QByteArray(3, '\0'));
             // A random id differs on each run, so it is checked only through the snapshot taken
             // in the same run.
             s.setOtherId(QUuid::createUuid());
         }},
    };
    return cases;
}

} // namespace

TEST(ValueRoundTrip, EveryFieldReadsBackExactlyAfterSaveAndReopen)
{
    TestStore store;
    for (const SampleCase& c : sampleCases()) {
        auto* s = store.ctx().create<Sample>();
        s->setText(QString::fromLatin1(c.label));
        c.fill(*s);
    }
    // The snapshot is taken before save, so the later comparison sets what was stored against what
    // was set.
    const QStringList written = memorySnapshot(store.ctx());
    store.ctx().save();
    store.reopen();
    EXPECT_EQ(memorySnapshot(store.ctx()), written);
}

TEST(ValueRoundTrip, SpecialValuesKeepWhatMakesThemSpecial)
{
    TestStore store;
    auto* s = store.ctx().create<Sample>();
    s->setNumber(-0.0);
    s->setMaybeNumber(0.1 + 0.2);
    s->setMaybeText(QString(""));
    s->setBytes(QByteArray("a\0b", 3));
    s->setMaybeBytes(QByteArray(""));
    s->setWhen(utc(2024, 5, 6, 7, 8, 9, 321));
    auto* empty = store.ctx().create<Sample>();
    store.ctx().save();
    store.reopen();

    auto all = store.ctx().fetch<Sample>();
    ASSERT_EQ(all.size(), 2u);
    Sample* a = all[0];
    // An equality check alone would pass for +0.0 too, which is why the sign bit is checked
    // separately.
    EXPECT_EQ(a->number(), 0.0);
    EXPECT_TRUE(std::signbit(a->number()));
    ASSERT_TRUE(a->maybeNumber().has_value());
    EXPECT_EQ(*a->maybeNumber(), 0.1 + 0.2);
    // 0.1 + 0.2 is not 0.3 as a double, so this shows the exact bits were kept rather than a
    // rounded decimal.
    EXPECT_NE(*a->maybeNumber(), 0.3);
    ASSERT_TRUE(a->maybeText().has_value());
    EXPECT_TRUE(a->maybeText()->isEmpty());
    EXPECT_EQ(a->bytes(), QByteArray("a\0b", 3));
    EXPECT_EQ(a->bytes().size(), 3);
    ASSERT_TRUE(a->maybeBytes().has_value());
    EXPECT_TRUE(a->maybeBytes()->isEmpty());
    EXPECT_EQ(a->when(), utc(2024, 5, 6, 7, 8, 9, 321));
    EXPECT_EQ(a->when().time().msec(), 321);

    // The test takes fetch order to be creation order, so index 1 is the sample created with no
    // setters.
    Sample* b = all[1];
    (void)empty;
    EXPECT_FALSE(std::signbit(b->number()));
    EXPECT_FALSE(b->maybeText().has_value());
    EXPECT_FALSE(b->maybeNumber().has_value());
    EXPECT_FALSE(b->maybeBytes().has_value());
    EXPECT_TRUE(b->bytes().isEmpty());
    EXPECT_FALSE(b->when().isValid());  // never set
    EXPECT_FALSE(b->maybeWhen().has_value());
    EXPECT_FALSE(b->otherId().has_value());
}

TEST(ValueRoundTrip, AnOptionalDateHoldingAnInvalidDateReadsAsNone)
{
    TestStore store;
    // An invalid QDateTime is a present optional when it is set, yet after reopening it is
    // expected to read back as none.
    store.ctx().create<Sample>()->setMaybeWhen(QDateTime());
    store.ctx().save();
    store.reopen();
    EXPECT_FALSE(store.ctx().first<Sample>()->maybeWhen().has_value());
}
