/*
 * Tests the list model that shows a LiveQuery's records as rows: each row's text comes from the
 * caller's function, rows follow the query's sort, and the selection follows its record through
 * model resets. Changes reach the model only when the fixture's turn() flushes the context's
 * change notifications, so each test edits, then turns, then checks.
 */
#include "Persistence/RecordListModel.h"
#include "Persistence/StoreTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Collects each row's display text in row order, the form every assertion compares against.
QStringList rows(const RecordListModel& m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.data(m.index(i)).toString();
    return out;
}

// Members are built in declaration order: the query needs the store's context, the model needs the
// query, and the tester watches the model; they are destroyed in the reverse order.
struct Fixture {
    TestStore store;
    LiveQuery<Pet> query{store.ctx(), FetchDescriptor<Pet>{}.sortedBy(SortField::asc("name"))};
    RecordListModel model{query, [](const Pet& p) { return QStringLiteral("Pet: ") + p.name(); }};
    // Warning mode reports breaches of the model contract as warnings instead of ending the test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};

    Pet* add(const char* name) { return store.ctx().create<Pet>(QString::fromLatin1(name)); }
    void turn() { store.ctx().flushChangeNotifications(); }
};

} // namespace

TEST(RecordListModel, ShowsOneRowPerRecordWithTheCallersText)
{
    Fixture f;
    EXPECT_EQ(f.model.rowCount(), 0);
    Pet* rex = f.add("Rex");
    Pet* ace = f.add("Ace");
    // Added as Rex then Ace, the rows read Ace, Rex because the query sorts by name ascending.
    f.turn();
    EXPECT_EQ(rows(f.model), (QStringList{"Pet: Ace", "Pet: Rex"}));
    EXPECT_EQ(f.model.recordAt(0), ace);
    EXPECT_EQ(f.model.recordAt<Pet>(1), rex);
    // Rows past either end give null rather than failing.
    EXPECT_EQ(f.model.recordAt(2), nullptr);
    EXPECT_EQ(f.model.recordAt(-1), nullptr);
    EXPECT_EQ(f.model.indexOf(rex), 1);
    EXPECT_EQ(f.model.indexOf(nullptr), -1);
    EXPECT_EQ(f.model.data(f.model.index(1), RecordListModel::RecordIdRole).toUuid(), rex->id());
    // A list has no children, so a valid row index as parent reports zero rows.
    EXPECT_EQ(f.model.rowCount(f.model.index(0)), 0);
}

TEST(RecordListModel, KeepsTheSelectionOnTheSameRecordAcrossRefreshes)
{
    Fixture f;
    f.add("Bob");
    Pet* dan = f.add("Dan");
    f.turn();
    f.model.setSelectedRecord(dan);
    EXPECT_EQ(f.model.selectedRow(), 1);

    // A view remembers the record before the reset and asks for its row afterwards.
    Record* remembered = nullptr;
    int rowAfterReset = -2;
    // These two connections act as a view: it takes the selected record before the reset and looks
    // up its row after; with Abe and Cat added, Dan moves from row 1 to row 3.
    QObject::connect(&f.model, &QAbstractItemModel::modelAboutToBeReset, [&] { remembered = f.model.recordAt(f.model.selectedRow()); });
    QObject::connect(&f.model, &QAbstractItemModel::modelReset, [&] { rowAfterReset = f.model.indexOf(remembered); });
    QSignalSpy selected(&f.model, &RecordListModel::selectedRowChanged);

    f.add("Abe");
    f.add("Cat");
    f.turn();
    EXPECT_EQ(rows(f.model), (QStringList{"Pet: Abe", "Pet: Bob", "Pet: Cat", "Pet: Dan"}));
    EXPECT_EQ(f.model.selectedRecord(), dan);
    EXPECT_EQ(f.model.selectedRow(), 3);
    EXPECT_EQ(rowAfterReset, 3);
    // Exactly one selectedRowChanged, carrying 3, shows the move is reported once.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().at(0).toInt(), 3);

    // Renaming Dan to Aaron sorts it first, so the selection follows it to row 0.
    dan->setName(QStringLiteral("Aaron"));
    f.turn();
    EXPECT_EQ(f.model.selectedRow(), 0);
    EXPECT_EQ(rows(f.model).front(), QStringLiteral("Pet: Aaron"));
}

TEST(RecordListModel, ClearsTheSelectionWhenTheRecordLeavesTheList)
{
    Fixture f;
    Pet* a = f.add("a");
    f.add("b");
    f.turn();
    f.model.setSelectedRecord(a);
    QSignalSpy selected(&f.model, &RecordListModel::selectedRowChanged);
    // Removing the selected record and turning clears the selection with a single signal carrying
    // -1, leaving one row.
    f.store.ctx().remove(a);
    f.turn();
    EXPECT_EQ(f.model.selectedRecord(), nullptr);
    EXPECT_EQ(f.model.selectedRow(), -1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().at(0).toInt(), -1);
    EXPECT_EQ(f.model.rowCount(), 1);

    // A record that is not listed cannot be selected.
    f.model.setSelectedRecord(a);
    EXPECT_EQ(f.model.selectedRecord(), nullptr);
}
