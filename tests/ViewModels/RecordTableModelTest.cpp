/*
 * Tests RecordTableModel, a Qt item model whose rows are records drawn through a cell function,
 * and RecordFilterModel, which shows the rows that pass a test. The fixtures log every signal as a
 * line of text, so a test can demand the exact inserts, removes, moves, data changes or single
 * layout change that setRecords sends for a new reading. Seeded random tests then vary readings,
 * records, saves, rollbacks and filters. After each update they check that the rows are the
 * reading with each record once, that rowOf and idAt agree, that persistent indexes follow their
 * records, that what was last announced matches the records, and that the tester logs nothing.
 */
#include "Models/ModelTestStore.h"

#include "Models/Supplier.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SortedReading.h"
#include "Utilities/ExactSum.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"

#include "support/LogCapture.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QItemSelectionModel>
#include <gtest/gtest.h>
#include <functional>
#include <random>

namespace {

// How a change names its roles: all, only the record edited, or the live ones.
QString changedRolesLabel(const QList<int>& roles)
{
    // An empty list is how dataChanged tells of every role, so it gets no label.
    if (roles.isEmpty())
        return QString();
    // Only a list holding just EditedRole is labelled " edited"; any other list counts as the live
    // roles.
    return roles == QList<int>{RecordTableModel::EditedRole} ? QStringLiteral(" edited") : QStringLiteral(" live");
}

// Suppliers by letter, and the model's signals as one line each.
struct RecordTableFixture {
    ModelTestStore store;
    std::map<QString, Supplier*> byName;
    // Column 0 shows the name and any other column the phone; only an inactive supplier has a
    // badge, and the badge colour is red for every row.
    RecordTableModel model{RecordTableModel::cells<Supplier>([](const Supplier& s, int column, int role) -> QVariant {
        if (role == Qt::DisplayRole)
            return column == 0 ? s.name() : s.phone();
        if (role == RecordTableModel::BadgeRole)
            return s.isActive() ? QString() : QStringLiteral("Inactive");
        if (role == RecordTableModel::BadgeColorRole)
            return QColor(Qt::red);
        return {};
    })};
    // In Warning mode the tester reports a broken model rule as a log line rather than failing at
    // once, which is why the tests that capture the log look for "qt.modeltest" lines.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
    // One line per signal, in the order sent.
    QStringList heard;

    // With the rows of `letters` shown, if any.
    explicit RecordTableFixture(const QString& letters = QString())
    {
        model.setHeaders({QStringLiteral("Name"), QStringLiteral("Phone")});
        // Eleven active suppliers, A to J and X, each created in the store's context and found by
        // its letter.
        for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "X"})
            byName[QString::fromLatin1(name)] =
                store.ctx.create<Supplier>(QString::fromLatin1(name), QString(), QString(), QString(), QString(), true);
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("insert %1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("remove %1-%2").arg(first).arg(last);
        });
        // Qt gives the destination in the numbering before the move, so ABCD becoming BCDA is
        // heard as "move 0->4": A goes before old row 4, that is, after D.
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
            heard << (first == last ? QStringLiteral("move %1->%2").arg(first).arg(to)
                                    : QStringLiteral("move %1-%2->%3").arg(first).arg(last).arg(to));
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            heard << QStringLiteral("change %1-%2").arg(from.row()).arg(to.row()) + changedRolesLabel(roles);
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { heard << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { heard << QStringLiteral("layout"); });
        if (!letters.isEmpty())
            show(letters);
    }
    // Clears what was heard first, so `heard` holds only this update's signals.
    void show(const QString& letters)
    {
        std::vector<Supplier*> records;
        for (QChar c : letters)
            records.push_back(byName.at(QString(c)));
        heard.clear();
        model.setRecords(records);
    }
    // The names down column 0 run together, one letter a row.
    QString rows() const
    {
        QString out;
        for (int row = 0; row < model.rowCount(); ++row)
            out += model.index(row, 0).data().toString();
        return out;
    }
};

// Rows A to E behind a filter that hides the letters in `hidden`; `tested` names each record
// the filter tested.
struct RecordFilterFixture : RecordTableFixture {
    // The filter sits on the fixture's table model, so rows set with show() reach it.
    RecordFilterModel shown{&model};
    // A second tester checks the filter model's own signals.
    QAbstractItemModelTester shownTester{&shown, QAbstractItemModelTester::FailureReportingMode::Warning};
    // Names held here are refused, so A, C and E show at first; tests change it and then refilter
    // or narrow.
    QString hidden = QStringLiteral("BD");
    QStringList tested;

    RecordFilterFixture() : RecordTableFixture(QStringLiteral("ABCDE"))
    {
        // Every call is logged in `tested`, so a test can see which records a refilter or a narrow
        // looked at.
        shown.setAccepts([this](const Record& r) {
            const QString name = static_cast<const Supplier&>(r).name();
            tested << name;
            return !hidden.contains(name);
        });
    }
};

// `count` active suppliers named S0, S1, …
std::vector<Supplier*> numberedSuppliers(ModelContext& ctx, int count)
{
    std::vector<Supplier*> made;
    for (int i = 0; i < count; ++i)
        made.push_back(ctx.create<Supplier>(QStringLiteral("S%1").arg(i), QString(), QString(), QString(), QString(), true));
    return made;
}

// One change to a reading, drawn with `random`: for `kind` 0 a record of `pool` inserted (it may
// be listed twice), 1 one removed, 2 one moved. False for any other kind, changing nothing.
bool changeReading(std::vector<Supplier*>& next, const std::vector<Supplier*>& pool, std::mt19937& random, unsigned kind)
{
    // The position is drawn before the kind is checked, so every call uses up one draw, even one
    // that changes nothing; the seeded sequences depend on that.
    const int at = next.empty() ? 0 : int(random() % next.size());
    switch (kind) {
    // The drawn record may already be in `next`, so a reading can list a record twice.
    case 0: next.insert(next.begin() + at, pool[random() % pool.size()]); return true;
    // On an empty reading nothing is removed, yet the call still counts as done.
    case 1: if (!next.empty()) next.erase(next.begin() + at); return true;
    case 2:
        if (!next.empty()) {
            Supplier* s = next[std::size_t(at)];
            next.erase(next.begin() + at);
            // Drawing over size + 1 after the erase lets the record land at the end, or back where
            // it was.
            next.insert(next.begin() + int(random() % (next.size() + 1)), s);
        }
        return true;
    default: return false;
    }
}

// The records of a reading as the model lists them: each once, where it first comes.
std::vector<Supplier*> listedOnce(const std::vector<Supplier*>& reading)
{
    // Keeps first places only: CABC lists as CAB, ABXAX as ABX.
    std::vector<Supplier*> listed;
    for (Supplier* s : reading)
        if (std::find(listed.begin(), listed.end(), s) == listed.end())
            listed.push_back(s);
    return listed;
}

} // namespace

TEST(RecordTableModel, ChangesRowsInPlaceWithTheFewestSignals)
{
    // One update from `before` to `after`, and the exact signals it must send.
    struct Case {
        const char* before;
        const char* after;
        const char* renamed;  // renamed to lower case before the update
        QStringList heard;
    };
    // Worked through ABCDE → EBXD with D renamed: removes go from the bottom up (C at 2, then A at
    // 0, leaving BDE). Then comes the move (E from 2 to the top: EBD), then the insert (X at 2:
    // EBXD), and last the change of D, now at row 3.
    const std::vector<Case> cases{
        {"", "ABC", "", {"insert 0-2"}},
        {"ABCD", "AD", "", {"remove 1-2"}},
        {"AD", "ABCD", "", {"insert 1-2"}},
        {"ABCD", "BCDA", "", {"move 0->4"}},
        {"ABCD", "DABC", "", {"move 3->0"}},
        {"AB", "BA", "", {"move 0->2"}},
        {"ABC", "ABC", "B", {"change 1-1"}},
        {"ABCD", "ABCD", "BC", {"change 1-2"}},
        {"ABCDE", "EBXD", "D", {"remove 2-2", "remove 0-0", "move 2->0", "insert 2-2", "change 3-3"}},
        {"ABC", "", "", {"remove 0-2"}},
        {"ABC", "ABC", "", {}},
        {"ABCD", "XABCD", "", {"insert 0-0"}},
        {"ABCD", "ABCDX", "", {"insert 4-4"}},
        {"ABCDEF", "DEFABC", "", {"move 0-2->6"}},
        {"ABCDEFGHIJ", "AXBCDEGHIJ", "H", {"remove 5-5", "insert 1-1", "change 7-7"}},
        {"ABCDEFGHIJ", "ABCDEFGHIJ", "AJ", {"change 0-0", "change 9-9"}},
        // A record listed twice shows where it is first listed.
        {"ABC", "CABC", "", {"move 2->0"}},
        {"", "ABAB", "", {"insert 0-1"}},
        {"AB", "ABXAX", "", {"insert 2-2"}},
        // More changes than a few come as one layout change.
        {"ABCDEFGHIJ", "JIHGFEDCBA", "", {"layout"}},
        {"ABCDEFGHIJ", "JXHGFDCBIA", "B", {"layout", "change 7-7"}},
    };
    // Each case starts from a fresh fixture, so no signal or name carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        RecordTableFixture f;
        f.show(QString::fromLatin1(c.before));
        // Lower-casing keeps the record but changes its display, so only a data change can make
        // the new name show; rows() is upper-cased below to compare letters.
        for (QChar letter : QString::fromLatin1(c.renamed))
            f.byName.at(QString(letter))->setName(QString(letter).toLower());
        f.show(QString::fromLatin1(c.after));
        EXPECT_EQ(f.heard, c.heard);
        // What the rows must read: the letters of `after` with any repeat dropped.
        QString listed;
        for (QChar letter : QString::fromLatin1(c.after))
            if (!listed.contains(letter))
                listed += letter;
        EXPECT_EQ(f.rows().toUpper(), listed);
        // Each row's id must map back to its row, and IdRole in column 1 must give the record's
        // id.
        for (int row = 0; row < f.model.rowCount(); ++row) {
            EXPECT_EQ(f.model.rowOf(f.model.idAt(row)), row);
            EXPECT_EQ(f.model.index(row, 1).data(RecordTableModel::IdRole).toUuid(), f.model.at<Supplier>(row)->id());
        }
    }
}

// C's phone changes while the reading loses A, gains X and reverses the rest. C's index moves from
// row 2 to row 3 and shows the new phone, A's goes invalid, and with so few changes neither a
// reset nor a layout change is sent. The lookups below give -1, nullptr or a null id for a record
// not listed or a row out of range.
TEST(RecordTableModel, AnUnchangedRowKeepsItsIndexesAcrossARefresh)
{
    RecordTableFixture f;
    f.show(QStringLiteral("ABCDE"));
    const QPersistentModelIndex c(f.model.index(2, 1));
    const QPersistentModelIndex a(f.model.index(0, 0));
    f.byName.at(QStringLiteral("C"))->setPhone(QStringLiteral("0244"));
    f.show(QStringLiteral("XEDCB"));  // A goes, X comes, the rest turn round
    ASSERT_TRUE(c.isValid());
    EXPECT_EQ(c.row(), 3);
    EXPECT_EQ(c.column(), 1);
    EXPECT_EQ(c.data().toString(), QStringLiteral("0244"));
    EXPECT_FALSE(a.isValid());
    EXPECT_FALSE(f.heard.contains(QStringLiteral("reset")));
    EXPECT_FALSE(f.heard.contains(QStringLiteral("layout")));
    EXPECT_EQ(f.model.rowOf(f.byName.at(QStringLiteral("A"))->id()), -1);
    EXPECT_EQ(f.model.recordAt(5), nullptr);
    EXPECT_TRUE(f.model.idAt(-1).isNull());
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Phone"));
    EXPECT_EQ(f.model.columnCount(), 2);
}

// The reversed reading of ten takes the layout path; the persistent indexes and a selection in a
// filter model over the table must each stay on their record through it.
TEST(RecordTableModel, ManyChangesAtOnceKeepEachIndexAndTheSelectionOnItsRecord)
{
    LogCapture log;
    RecordTableFixture f;
    RecordFilterModel shown(&f.model);
    QAbstractItemModelTester shownTester(&shown, QAbstractItemModelTester::FailureReportingMode::Warning);
    // D is hidden by the filter, so shown rows differ from table rows and the filter's rowOf must
    // map through it.
    shown.setAccepts([&](const Record& r) { return static_cast<const Supplier&>(r).name() != QStringLiteral("D"); });
    f.show(QStringLiteral("ABCDEFGHIJ"));
    QItemSelectionModel selection(&shown);
    const auto rowOf = [&](const char* name) { return shown.rowOf(f.byName.at(QString::fromLatin1(name))->id()); };
    // G is made current and selected as a whole row, in the filter's numbering.
    selection.setCurrentIndex(shown.index(rowOf("G"), 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QPersistentModelIndex c(f.model.index(2, 1));
    const QPersistentModelIndex e(f.model.index(4, 0));

    // Reversed, with E gone, X new and B renamed.
    f.byName.at(QStringLiteral("B"))->setName(QStringLiteral("b"));
    f.show(QStringLiteral("JXHGFDCBIA"));
    // One layout change for the moves, then a data change at row 7, where the renamed B now
    // stands.
    EXPECT_EQ(f.heard, (QStringList{"layout", "change 7-7"}));
    EXPECT_EQ(f.rows(), QStringLiteral("JXHGFDCbIA"));
    for (int row = 0; row < f.model.rowCount(); ++row)
        EXPECT_EQ(f.model.rowOf(f.model.idAt(row)), row);
    ASSERT_TRUE(c.isValid());
    // C, at row 2 before, is at row 6 in JXHGFDCBIA; E is gone, so its index is invalid.
    EXPECT_EQ(c.row(), 6);
    EXPECT_EQ(c.column(), 1);
    EXPECT_FALSE(e.isValid());
    EXPECT_EQ(f.model.rowOf(f.byName.at(QStringLiteral("E"))->id()), -1);

    // The filter over it shows the same rows but D, and the selection stayed on G.
    QStringList listed;
    for (int row = 0; row < shown.rowCount(); ++row)
        listed << shown.index(row, 0).data().toString();
    EXPECT_EQ(listed.join(QString()), QStringLiteral("JXHGFCbIA"));
    // Before the update G was shown at row 5 (D hidden); in JXHGFCbIA it is at row 3, and the
    // selection must have moved with it.
    EXPECT_EQ(selection.currentIndex().row(), rowOf("G"));
    EXPECT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(selection.selectedRows().value(0).row(), rowOf("G"));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("qt.modeltest"))) << line.toStdString();
}

TEST(RecordTableModel, EveryReadingIsShownWithEachIndexOnItsRecord)
{
    // Readings of a few changes and of many, drawn from a fixed seed: the rows are the reading,
    // and an index taken on each row before follows its record or goes with it.
    LogCapture log;
    ModelTestStore store;
    // Sixty suppliers to draw from; seed 35 makes each run draw the same readings.
    std::vector<Supplier*> pool = numberedSuppliers(store.ctx, 60);
    RecordTableModel model(RecordTableModel::cells<Supplier>([](const Supplier& s, int, int role) -> QVariant {
        return role == Qt::DisplayRole ? QVariant(s.name()) : QVariant();
    }));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::mt19937 random(35);
    std::vector<Supplier*> reading;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<Supplier*> next = reading;
        // Every fourth round makes 20 edits and the others 1 to 3, so both few and many changes
        // are drawn.
        const int edits = round % 4 == 0 ? 20 : 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e)
            if (!changeReading(next, pool, random, random() % 4) && round % 50 == 0)
                std::reverse(next.begin(), next.end());
        // Persistent indexes and their records taken before the update, to check afterwards.
        std::vector<QPersistentModelIndex> held;
        std::vector<Supplier*> heldRecord;
        for (int row = 0; row < model.rowCount(); ++row) {
            held.emplace_back(model.index(row, 0));
            heldRecord.push_back(model.at<Supplier>(row));
        }
        model.setRecords(next);
        const std::vector<Supplier*> listed = listedOnce(next);
        ASSERT_EQ(model.rowCount(), int(listed.size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            ASSERT_EQ(model.at<Supplier>(row), listed[std::size_t(row)]);
            ASSERT_EQ(model.rowOf(listed[std::size_t(row)]->id()), row);
        }
        for (std::size_t k = 0; k < held.size(); ++k) {
            const int now = model.rowOf(heldRecord[k]->id());
            // An index still valid must sit on its record's new row; one made invalid must belong
            // to a record no longer listed, for which rowOf gives -1.
            ASSERT_EQ(held[k].isValid() ? held[k].row() : -1, now);
        }
        // The next round starts from what the model lists, without repeats.
        reading = listed;
    }
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("qt.modeltest"))) << line.toStdString();
}

TEST(RecordTableModel, RowsDrawnFromTheirRecordAreReadAgainOnlyWhenItOrWhatTheyAlsoReadWasEdited)
{
    RecordTableFixture f;
    QStringList read;  // the records whose row was read, once each
    RecordTableModel model(RecordTableModel::cells<Supplier>([&](const Supplier& s, int column, int role) -> QVariant {
        if (column == 0 && role == Qt::DisplayRole)
            read << s.name();
        return role == Qt::DisplayRole ? QVariant(column == 0 ? s.name() : s.phone()) : QVariant();
    }));
    model.setHeaders({QStringLiteral("Name"), QStringLiteral("Phone")});
    QStringList heard;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
        heard << QStringLiteral("change %1-%2").arg(from.row()).arg(to.row()) + changedRolesLabel(roles);
    });
    std::vector<Supplier*> abc{f.byName.at(QStringLiteral("A")), f.byName.at(QStringLiteral("B")), f.byName.at(QStringLiteral("C"))};
    // What the rows also read (as a product's row reads its category).
    std::vector<Supplier*> others{f.byName.at(QStringLiteral("X"))};
    // The second list names the records each row also reads; X is never shown. The save after it
    // sets the point a rollback returns to.
    model.setRecords(abc, others);
    f.store.ctx.save();

    struct Case {
        const char* what;
        std::function<void()> edit;
        QStringList read;
        QStringList heard;
        const char* rowB;
    };
    // The cases run in order on the same records, each edit kept for the next. The rollback undoes
    // B's phone and name and C's email, so both rows are read again, B announced in full and C as
    // edited only. Editing X, or adding D to the also-read list, reads every row but announces
    // none, since no row shows anything new.
    const std::vector<Case> cases{
        {"nothing edited", [] {}, {}, {}, "B"},
        {"a shown field", [&] { f.byName.at(QStringLiteral("B"))->setPhone(QStringLiteral("0244")); }, {"B"}, {"change 1-1"}, "B"},
        // Told all the same, so that a filter tests it again.
        {"a field not shown", [&] { f.byName.at(QStringLiteral("C"))->setEmail(QStringLiteral("c@example.com")); }, {"C"}, {"change 2-2 edited"}, "B"},
        {"renamed", [&] { f.byName.at(QStringLiteral("B"))->setName(QStringLiteral("b")); }, {"b"}, {"change 1-1"}, "b"},
        {"rolled back to the last save", [&] { f.store.ctx.rollback(); }, {"B", "C"}, {"change 1-1", "change 2-2 edited"}, "B"},
        {"what they also read edited", [&] { others[0]->setPhone(QStringLiteral("0300")); }, {"A", "B", "C"}, {}, "B"},
        {"what they also read is another", [&] { others.push_back(f.byName.at(QStringLiteral("D"))); }, {"A", "B", "C"}, {}, "B"},
        {"nothing edited since", [] {}, {}, {}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        read.clear();
        heard.clear();
        // Each update passes the same records and also-read list, so only the case's edit can make
        // a row be read.
        model.setRecords(abc, others);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(model.index(1, 0).data().toString(), QString::fromLatin1(c.rowB));
    }
    // Without them, every row is read.
    read.clear();
    model.setRecords(abc);
    EXPECT_EQ(read, (QStringList{"A", "B", "C"}));
}

// DisplayRole is compared to find changed rows, while BadgeRole is live: every update announces it
// for all rows, labelled " live", even when nothing changed. Deactivating B changes only the
// badge, which is not compared, yet B's row is still told as edited.
TEST(RecordTableModel, LiveRolesAreAnnouncedForEveryRowAndNotCompared)
{
    RecordTableFixture f;
    f.model.setComparedRoles({Qt::DisplayRole});
    f.model.setLiveRoles({RecordTableModel::BadgeRole});
    f.show(QStringLiteral("ABC"));
    EXPECT_EQ(f.heard, (QStringList{"insert 0-2", "change 0-2 live"}));
    f.byName.at(QStringLiteral("B"))->setIsActive(false);  // only the badge reads it
    f.show(QStringLiteral("ABC"));
    EXPECT_EQ(f.heard, (QStringList{"change 1-1 edited", "change 0-2 live"}));
    EXPECT_EQ(f.model.index(1, 0).data(RecordTableModel::BadgeRole).toString(), QStringLiteral("Inactive"));
}

// With B and D hidden the filter shows A, C and E; the index taken on E is held through each
// change.
TEST(RecordFilterModel, HidesAndShowsRowsInPlaceAndFollowsChanges)
{
    RecordFilterFixture f;
    ASSERT_EQ(f.shown.rowCount(), 3);
    const QPersistentModelIndex e(f.shown.index(2, 0));
    EXPECT_EQ(f.shown.idAt(2), f.byName.at(QStringLiteral("E"))->id());
    EXPECT_EQ(f.shown.rowOf(f.byName.at(QStringLiteral("B"))->id()), -1);
    EXPECT_EQ(f.shown.recordAt(1), f.byName.at(QStringLiteral("C")));

    bool reset = false;
    QObject::connect(&f.shown, &QAbstractItemModel::modelReset, [&] { reset = true; });
    // Refiltering with only A hidden shows B, C, D and E in place, without a reset, moving E from
    // row 2 to row 3.
    f.hidden = QStringLiteral("A");
    f.shown.refilter();
    EXPECT_FALSE(reset);
    EXPECT_EQ(f.shown.rowCount(), 4);
    ASSERT_TRUE(e.isValid());
    EXPECT_EQ(e.row(), 3);

    // A record renamed out of the filter leaves by itself.
    f.byName.at(QStringLiteral("C"))->setName(QStringLiteral("A"));
    // show() passes the same letters; C's row is tested again under its new name "A" and leaves,
    // putting E back at row 2.
    f.show(QStringLiteral("ABCDE"));
    EXPECT_EQ(f.shown.rowCount(), 3);
    EXPECT_EQ(f.shown.rowOf(f.byName.at(QStringLiteral("C"))->id()), -1);
    EXPECT_EQ(e.row(), 2);
}

// narrow() may only hide, so it tests just the three rows shown (A, C, E) and drops E, whose index
// goes invalid; refilter() tests all five table rows.
TEST(RecordFilterModel, NarrowingTestsOnlyTheRowsShown)
{
    RecordFilterFixture f;
    const QPersistentModelIndex e(f.shown.index(2, 0));
    f.tested.clear();
    f.hidden = QStringLiteral("BDE");
    f.shown.narrow();
    EXPECT_EQ(f.tested, (QStringList{"A", "C", "E"}));
    ASSERT_EQ(f.shown.rowCount(), 2);
    EXPECT_EQ(f.shown.recordAt(1), f.byName.at(QStringLiteral("C")));
    EXPECT_FALSE(e.isValid());
    // Widening again tests every row.
    f.tested.clear();
    f.hidden = QString();
    f.shown.refilter();
    EXPECT_EQ(f.tested.size(), 5);
    EXPECT_EQ(f.shown.rowCount(), 5);
}

TEST(RecordTableModel, ReadingOnlyEditedRowsNeverLeavesARowAnnouncedStale)
{
    // Readings drawn from a fixed seed that also edit, save and roll back records, some listed and
    // some not, and now and then what every row also reads: what the model last announced for
    // each row (inserted, changed, or all of them at a layout change) is what its record holds.
    LogCapture log;
    ModelTestStore store;
    std::vector<Supplier*> pool = numberedSuppliers(store.ctx, 40);
    // The one record every row also reads, never shown.
    std::vector<Supplier*> others{store.ctx.create<Supplier>(QStringLiteral("O"), QString(), QString(), QString(), QString(), true)};
    store.ctx.save();
    RecordTableModel model(RecordTableModel::cells<Supplier>([](const Supplier& s, int column, int role) -> QVariant {
        return role == Qt::DisplayRole ? QVariant(column == 0 ? s.name() : s.phone()) : QVariant();
    }));
    model.setHeaders({QStringLiteral("Name"), QStringLiteral("Phone")});
    // A search text, kept per row and laid out again now and then.
    model.setSearchTexts([](const Record& r) { return static_cast<const Supplier&>(r).phone(); });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The phone last announced for each record, filled from the signals alone: a row the model
    // changes without telling keeps an old phone here and fails the check.
    std::map<QUuid, QString> announced;
    const auto readRows = [&](int first, int last) {
        for (int row = first; row <= last; ++row)
            announced[model.idAt(row)] = model.index(row, 1).data().toString();
    };
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) { readRows(first, last); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) { readRows(from.row(), to.row()); });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { readRows(0, model.rowCount() - 1); });
    std::mt19937 random(7);
    std::vector<Supplier*> reading;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        std::vector<Supplier*> next = reading;
        const int edits = round % 5 == 0 ? 15 : 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // Kinds 0 to 2 change the reading; 3 sets a phone on any pool record, listed or not; 4
            // now and then rolls back or saves; 5 rarely edits the also-read record.
            const unsigned kind = random() % 6;
            if (changeReading(next, pool, random, kind))
                continue;
            switch (kind) {
            case 3: pool[random() % pool.size()]->setPhone(QString::number(random() % 1000)); break;
            // A rollback undoes phones set since the last save, an edit the model must find and
            // announce like any other.
            case 4: if (random() % 4 == 0) store.ctx.rollback(); else if (random() % 3 == 0) store.ctx.save(); break;
            default: if (random() % 10 == 0) others[0]->setPhone(QString::number(random())); break;
            }
        }
        model.setRecords(next, others);
        const std::vector<Supplier*> listed = listedOnce(next);
        ASSERT_EQ(model.rowCount(), int(listed.size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            ASSERT_EQ(model.at<Supplier>(row), listed[std::size_t(row)]);
            // Both the announced phone and the search text must equal the phone the record holds
            // now.
            ASSERT_EQ(announced[listed[std::size_t(row)]->id()], listed[std::size_t(row)]->phone());
            ASSERT_EQ(model.searchTextAt(row), listed[std::size_t(row)]->phone());
        }
        reading = listed;
    }
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("qt.modeltest"))) << line.toStdString();
}

TEST(RecordFilterModel, EveryReadingAndFilterIsShownWithEachIndexOnItsRecord)
{
    // Readings of a few changes and of many, edits of shown fields, and filters that widen, narrow
    // or change, drawn from a fixed seed: the rows shown are the table's rows that pass, in its
    // order, and an index taken on each row shown before follows its record or goes with it.
    LogCapture log;
    ModelTestStore store;
    std::vector<Supplier*> pool = numberedSuppliers(store.ctx, 60);
    store.ctx.save();
    RecordTableModel model(RecordTableModel::cells<Supplier>([](const Supplier& s, int, int role) -> QVariant {
        return role == Qt::DisplayRole ? QVariant(s.name() + QLatin1Char(' ') + s.phone()) : QVariant();
    }));
    // The search text is the phone, which the filter below receives through setAcceptsSearched.
    model.setSearchTexts([](const Record& r) { return static_cast<const Supplier&>(r).phone(); });
    RecordFilterModel shown(&model);
    QAbstractItemModelTester tester(&shown, QAbstractItemModelTester::FailureReportingMode::Warning);
    QString digit = QStringLiteral("1");  // a row shows when its phone holds it
    shown.setAcceptsSearched([&](const Record&, QStringView phone) { return phone.contains(digit); });
    std::mt19937 random(53);
    std::vector<Supplier*> reading;
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        std::vector<Supplier*> next = reading;
        const int edits = round % 4 == 0 ? 20 : 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const unsigned kind = random() % 5;
            if (changeReading(next, pool, random, kind))
                continue;
            // Kinds 3 and 4 set a phone from 0 to 99 on any pool record, which may move a shown
            // row in or out of the filter.
            pool[random() % pool.size()]->setPhone(QString::number(random() % 100));
        }
        // Every 60th round reverses the reading.
        if (round % 60 == 0)
            std::reverse(next.begin(), next.end());
        std::vector<QPersistentModelIndex> held;
        std::vector<Supplier*> heldRecord;
        for (int row = 0; row < shown.rowCount(); ++row) {
            held.emplace_back(shown.index(row, 0));
            heldRecord.push_back(static_cast<Supplier*>(shown.recordAt(row)));
        }
        model.setRecords(next, std::vector<Supplier*>{});
        // A row hidden by its edit and shown again by another filter comes back as a new row.
        bool filtered = true;
        // Two draws in six change the filter: 0 sets a new single digit and refilters, 1 lengthens
        // the digit and narrows; the rest leave it.
        switch (random() % 6) {
        case 0:
            digit = QString::number(random() % 10);
            shown.refilter();
            break;
        case 1:
            // More digits hold the ones before: only the rows shown can pass.
            if (digit.size() < 3) {
                digit += QString::number(random() % 10);
                shown.narrow();
            }
            break;
        default: filtered = false; break;
        }
        // The rows shown must be the table's reading, each record once, kept to the phones that
        // hold the digit and in the same order.
        const std::vector<Supplier*> listed = listedOnce(next);
        std::vector<Supplier*> passing;
        for (Supplier* s : listed)
            if (s->phone().contains(digit))
                passing.push_back(s);
        ASSERT_EQ(shown.rowCount(), int(passing.size()));
        for (int row = 0; row < shown.rowCount(); ++row) {
            ASSERT_EQ(shown.recordAt(row), passing[std::size_t(row)]);
            ASSERT_EQ(shown.rowOf(passing[std::size_t(row)]->id()), row);
            ASSERT_EQ(shown.index(row, 0).data().toString(), passing[std::size_t(row)]->name() + QLatin1Char(' ') + passing[std::size_t(row)]->phone());
        }
        for (std::size_t k = 0; k < held.size(); ++k) {
            // After a filter change only indexes still valid are checked; otherwise an invalid
            // index must mean its record is not shown.
            if (held[k].isValid() || !filtered) {
                ASSERT_EQ(held[k].isValid() ? held[k].row() : -1, shown.rowOf(heldRecord[k]->id()));
            }
        }
        reading = listed;
    }
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("qt.modeltest"))) << line.toStdString();
}

TEST(RecordTableModel, AFollowedReadingIsWhatAWholeReadingGivesAndReadsOnlyTheRecordsEdited)
{
    // Renames, switches, inserts, deletes, saves and rollbacks drawn from a fixed seed, a few at a
    // time and now and then many, among names that sort alike: after each reading the rows are the
    // listed records (the active ones) of a sorted fetch in its order, what was last announced of
    // each row is what its record holds, an index held on a row follows its record or goes with
    // it, the total is the rows' total made afresh, and a few edits read no more records than the
    // ones edited.
    LogCapture log;
    ModelTestStore store;
    ModelContext& ctx = store.ctx;
    std::mt19937 random(29);
    // Names that sort close in a localized order: cases, an umlaut, numbers inside text and an
    // empty name, each maybe with a digit 0 to 3 appended, so many records tie or nearly tie.
    const auto someName = [&random] {
        static const QStringList names{QStringLiteral("apple"), QStringLiteral("Apple"), QStringLiteral("Äpfel"), QStringLiteral("banana"),
                                       QStringLiteral("item 2"), QStringLiteral("item 10"), QStringLiteral("zebra"), QString()};
        return names[int(random() % names.size())] + (random() % 2 ? QString::number(random() % 4) : QString());
    };
    const auto someSupplier = [&] {
        // Phones run from 0 to 99, and about one supplier in five starts inactive.
        return ctx.create<Supplier>(someName(), QString::number(random() % 100), QString(), QString(), QString(), random() % 5 != 0);
    };
    std::vector<Supplier*> made;
    for (int i = 0; i < 80; ++i)
        made.push_back(someSupplier());
    ctx.save();

    const std::vector<SortField> byName{SortField::asc(QStringLiteral("name"), TextOrder::Localized)};
    int read = 0;    // rows read by the model for what they show (views read the display role)
    int tested = 0;  // records tested for the list
    // Only reads of this role are counted; the model compares it (set below), while views, the
    // tester among them, read the display role.
    constexpr int kShownRole = RecordTableModel::FirstScreenRole;
    RecordTableModel model(RecordTableModel::cells<Supplier>([&read](const Supplier& s, int, int role) -> QVariant {
        if (role != Qt::DisplayRole && role != kShownRole)
            return {};
        read += role == kShownRole;
        return s.name() + QLatin1Char(' ') + s.phone();
    }));
    model.setComparedRoles({kShownRole});
    model.setSearchTexts([](const Record& r) { return static_cast<const Supplier&>(r).phone(); });
    // addTotal gives the index that total() takes; each row adds its phone over ten, so phone 37
    // adds 3.7.
    const int tenths = model.addTotal([](const Record& r) { return static_cast<const Supplier&>(r).phone().toDouble() / 10; });
    // followReading ties the rows to the sorted reading of suppliers in ctx, keeping those the
    // test accepts; readFollowed brings the rows up to date, first below and then once each round.
    model.followReading<Supplier>(ctx.sortedReading(Supplier::entityDescriptor(), byName), ctx, [&tested](const Supplier& s) {
        ++tested;
        return s.isActive();
    });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::map<QUuid, QString> announced;
    const auto readRows = [&](int first, int last) {
        for (int row = first; row <= last; ++row) {
            const Supplier* s = model.at<Supplier>(row);
            announced[s->id()] = s->name() + QLatin1Char(' ') + s->phone();
        }
    };
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) { readRows(first, last); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) { readRows(from.row(), to.row()); });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { readRows(0, model.rowCount() - 1); });
    model.readFollowed();

    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // The edit clock before this round's edits, so editedSince can list what they touched.
        const quint64 clock = ctx.editClock();
        const int edits = round % 20 == 0 ? 30 : 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            Supplier* some = made[random() % made.size()];
            // A record deleted or no longer in ctx is swapped for a new one, so every edit has a
            // live target.
            if (some->modelContext() != &ctx || some->isDeleted())
                some = made.emplace_back(someSupplier());
            // Cases 0 and 1 insert and remove, 2 and 3 sometimes save or roll back, and 4 to 8
            // switch activity, set a phone or, four times in nine, rename.
            switch (random() % 9) {
            case 0: made.push_back(someSupplier()); break;
            case 1: ctx.remove(some); break;
            case 2: if (random() % 3 == 0) ctx.save(); break;
            case 3: if (random() % 4 == 0) ctx.rollback(); break;
            case 4: some->setIsActive(!some->isActive()); break;
            case 5: some->setPhone(QString::number(random() % 100)); break;
            default: some->setName(someName()); break;
            }
        }
        std::vector<Record*> edited;
        ASSERT_TRUE(ctx.editedSince(Supplier::entityDescriptor(), clock, edited));
        std::sort(edited.begin(), edited.end());
        // Sorting and then std::unique counts each edited record once, however often it was
        // touched.
        const int editedRecords = int(std::unique(edited.begin(), edited.end()) - edited.begin());

        std::vector<QPersistentModelIndex> held;
        std::vector<Supplier*> heldRecord;
        for (int row = 0; row < model.rowCount(); ++row) {
            held.emplace_back(model.index(row, 0));
            heldRecord.push_back(model.at<Supplier>(row));
        }
        // The counters are cleared just before readFollowed, so they hold only its work.
        read = tested = 0;
        model.readFollowed();
        // With at most eight records edited, the model must read and test no more records than
        // were edited; larger rounds are not bounded.
        if (editedRecords <= 8) {
            EXPECT_LE(read, editedRecords);
            EXPECT_LE(tested, editedRecords);
        }

        std::vector<Supplier*> listed;
        // A whole sorted fetch, kept to active suppliers, is what the followed rows must equal.
        for (Record* r : ctx.fetchRecords(Supplier::entityDescriptor(), {}, {}, byName))
            if (static_cast<Supplier*>(r)->isActive())
                listed.push_back(static_cast<Supplier*>(r));
        ASSERT_EQ(model.rowCount(), int(listed.size()));
        ExactSum total;
        for (int row = 0; row < model.rowCount(); ++row) {
            const Supplier* s = listed[std::size_t(row)];
            ASSERT_EQ(model.at<Supplier>(row), s);
            ASSERT_EQ(model.rowOf(s->id()), row);
            ASSERT_EQ(announced[s->id()], s->name() + QLatin1Char(' ') + s->phone());
            ASSERT_EQ(model.searchTextAt(row), s->phone());
            total.add(s->phone().toDouble() / 10);
        }
        // Compared exactly, not within a tolerance: the model's running total must equal an
        // ExactSum of the rows' values taken afresh, whatever order its edits came in.
        ASSERT_EQ(model.total(tenths), total.value());
        // Each held index sits on its record's row, or is invalid with rowOf giving -1.
        for (std::size_t k = 0; k < held.size(); ++k)
            ASSERT_EQ(held[k].isValid() ? held[k].row() : -1, model.rowOf(heldRecord[k]->id()));
    }
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("qt.modeltest"))) << line.toStdString();
}
