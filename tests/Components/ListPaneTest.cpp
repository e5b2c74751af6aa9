#include "Models/ModelTestStore.h"

#include "Components/EmptyStateView.h"
#include "Components/ListPane.h"
#include "Components/RecordRowDelegate.h"
#include "Models/Supplier.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Forty suppliers in a pane of a few rows, a filter that hides the names holding `hidden`, and
// what the pane announced.
struct ListPaneFixture {
    ModelTestStore store;
    std::vector<Supplier*> all;
    RecordTableModel rows{RecordTableModel::cells<Supplier>([](const Supplier& s, int column, int role) -> QVariant {
        if (role == Qt::DisplayRole)
            return column == 0 ? s.name() : s.phone();
        if (role == RecordTableModel::DetailRole)
            return s.phone();
        return {};
    })};
    RecordFilterModel shown{&rows};
    QString hidden = QStringLiteral("none");
    std::unique_ptr<ListPane> pane;
    QList<QUuid> chosen;

    explicit ListPaneFixture(ListPane::Shape shape = ListPane::Shape::List)
    {
        for (int i = 0; i < 40; ++i)
            all.push_back(store.ctx.create<Supplier>(QStringLiteral("Supplier %1").arg(i, 2, 10, QLatin1Char('0')), QString(), QString(),
                                                     QString(), QString(), true));
        rows.setHeaders({QStringLiteral("Name"), QStringLiteral("Phone")});
        rows.setRecords(all);
        shown.setAccepts([this](const Record& r) { return !static_cast<const Supplier&>(r).name().contains(hidden); });
        auto* placeholder = new EmptyStateView(QStringLiteral("truck.box"), QStringLiteral("No suppliers"), QString());
        placeholder->setObjectName(QStringLiteral("noRowsState"));
        pane = std::make_unique<ListPane>(&shown, placeholder, QStringLiteral("supplierList"), nullptr, shape);
        pane->view()->setItemDelegate(new RecordRowDelegate(pane->view()));
        QObject::connect(pane.get(), &ListPane::chosen, [this](const QUuid& id) { chosen << id; });
        pane->resize(360, 300);
        pane->show();
        QApplication::setActiveWindow(pane.get());
        (void)QTest::qWaitForWindowActive(pane.get());
    }
    QAbstractItemView* view() const { return pane->view(); }
    int scroll() const { return view()->verticalScrollBar()->value(); }
    // The record of the row the list shows selected; none without one.
    QUuid selectedRow() const
    {
        const QModelIndexList picked = view()->selectionModel()->selectedIndexes();
        return picked.isEmpty() ? QUuid() : picked.front().data(RecordTableModel::IdRole).toUuid();
    }
    void click(int row) const
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(shown.index(row, 0)).center());
    }
    bool placeholderShown() const { return pane->findChild<QWidget*>(QStringLiteral("noRowsState"))->isVisible(); }
    // The suppliers listed by name again, as a screen's refresh lists them after a rename; the
    // rest of the event-loop turn runs.
    void listByName()
    {
        std::sort(all.begin(), all.end(), [](const Supplier* a, const Supplier* b) { return a->name() < b->name(); });
        rows.setRecords(all);
        QCoreApplication::processEvents();
    }
    // The selected record's row drawn whole inside the list.
    bool selectedInSight() const
    {
        const QModelIndex row = shown.index(shown.rowOf(selectedRow()), 0);
        return row.isValid() && view()->viewport()->rect().contains(view()->visualRect(row));
    }
};

} // namespace

TEST(ListPane, KeepsTheSelectedRecordAndTheScrollAcrossRefreshesAndAnnouncesOnlyAPersonsChoice)
{
    ListPaneFixture f;
    Supplier* picked = f.all[25];
    f.pane->select(picked->id());
    EXPECT_EQ(f.selectedRow(), picked->id());
    EXPECT_GT(f.scroll(), 0);  // brought into sight
    EXPECT_TRUE(f.view()->viewport()->rect().contains(f.view()->visualRect(f.shown.index(25, 0)).center()));
    f.view()->verticalScrollBar()->setValue(f.scroll() + 1);
    const int scrolled = f.scroll();
    ASSERT_TRUE(f.view()->viewport()->rect().intersects(f.view()->visualRect(f.shown.index(25, 0))));

    // The selected record changes, rows below come and go and the last one moves up.
    picked->setPhone(QStringLiteral("0244"));
    std::vector<Supplier*> next(f.all.begin(), f.all.begin() + 36);
    next.insert(next.begin() + 30, f.all[39]);
    next.push_back(f.store.ctx.create<Supplier>(QStringLiteral("Supplier 40"), QString(), QString(), QString(), QString(), true));
    f.rows.setRecords(next);
    EXPECT_EQ(f.selectedRow(), picked->id());
    EXPECT_EQ(f.view()->currentIndex().data(RecordTableModel::IdRole).toUuid(), picked->id());
    EXPECT_EQ(f.scroll(), scrolled);
    EXPECT_TRUE(f.chosen.isEmpty());

    // Selecting the same record again (a screen's refresh) leaves the scroll alone.
    f.pane->select(picked->id());
    EXPECT_EQ(f.scroll(), scrolled);
    EXPECT_TRUE(f.chosen.isEmpty());

    // A click and the arrow keys are a person's choice.
    const int row = f.shown.rowOf(picked->id());
    f.click(row - 1);
    ASSERT_EQ(f.chosen.size(), 1);
    EXPECT_EQ(f.chosen[0], f.all[24]->id());
    EXPECT_EQ(f.pane->selectedID(), f.all[24]->id());
    QTest::keyClick(f.view(), Qt::Key_Down);
    ASSERT_EQ(f.chosen.size(), 2);
    EXPECT_EQ(f.chosen[1], picked->id());
}

TEST(ListPane, ARecordThatLeavesTakesTheSelectionWithItAndGetsItBackOnReturn)
{
    ListPaneFixture f;
    Supplier* picked = f.all[5];
    f.pane->select(picked->id());

    // Deleted elsewhere: no other row is selected in its place, and nothing is announced.
    std::vector<Supplier*> without = f.all;
    without.erase(without.begin() + 5);
    f.rows.setRecords(without);
    EXPECT_TRUE(f.selectedRow().isNull());
    EXPECT_FALSE(f.view()->currentIndex().isValid());
    EXPECT_TRUE(f.chosen.isEmpty());
    f.rows.setRecords(f.all);  // put back (a rollback)
    EXPECT_EQ(f.selectedRow(), picked->id());

    // Hidden by the search, then shown again.
    f.hidden = QStringLiteral("Supplier 0");
    f.shown.refilter();
    EXPECT_TRUE(f.selectedRow().isNull());
    EXPECT_FALSE(f.placeholderShown());
    f.hidden = QStringLiteral("Supplier");
    f.shown.refilter();
    EXPECT_TRUE(f.placeholderShown());
    f.hidden = QStringLiteral("none");
    f.shown.refilter();
    EXPECT_FALSE(f.placeholderShown());
    EXPECT_EQ(f.selectedRow(), picked->id());
    EXPECT_TRUE(f.chosen.isEmpty());

    f.pane->select(std::nullopt);
    EXPECT_TRUE(f.selectedRow().isNull());
    f.rows.setRecords(std::vector<Supplier*>{});
    EXPECT_TRUE(f.placeholderShown());
}

TEST(ListPane, TheChosenRowStaysChosenAndInSightWhileRenamingMovesIt)
{
    for (ListPane::Shape shape : {ListPane::Shape::List, ListPane::Shape::Table}) {
        SCOPED_TRACE(shape == ListPane::Shape::List ? "list" : "table");
        ListPaneFixture f(shape);
        QLineEdit* typing = f.pane->addSearchField(f.pane->addHeaderRow(), QStringLiteral("typingField"), QStringLiteral("Name"));
        Supplier* picked = f.all[3];
        f.pane->select(picked->id());
        typing->setFocus();
        ASSERT_TRUE(f.selectedInSight());
        const int top = f.scroll();

        // Typed letter by letter, the new name sorts it to the end of the list and back.
        for (const char* name : {"Supplier 3", "Supplier 39", "Supplier 39z", "Supplier 0", "Supplier 00a"}) {
            SCOPED_TRACE(name);
            picked->setName(QString::fromLatin1(name));
            f.listByName();
            EXPECT_EQ(f.selectedRow(), picked->id());
            EXPECT_EQ(f.view()->currentIndex().row(), f.shown.rowOf(picked->id()));
            EXPECT_TRUE(f.selectedInSight());
            EXPECT_EQ(QApplication::focusWidget(), typing);
        }
        EXPECT_EQ(f.scroll(), top);

        // Every row moving at once.
        std::reverse(f.all.begin(), f.all.end());
        f.rows.setRecords(f.all);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.selectedRow(), picked->id());
        EXPECT_TRUE(f.selectedInSight());

        // Scrolled away from it by the person, the list stays where it is when the row moves.
        f.view()->scrollToTop();
        ASSERT_FALSE(f.selectedInSight());
        const int away = f.scroll();
        picked->setName(QStringLiteral("Supplier 20a"));
        f.listByName();
        EXPECT_EQ(f.selectedRow(), picked->id());
        EXPECT_EQ(f.scroll(), away);
        EXPECT_TRUE(f.chosen.isEmpty());
    }
}

TEST(ListPane, ATableShowsTheModelsColumnsAndSelectsWholeRows)
{
    ListPaneFixture f(ListPane::Shape::Table);
    auto* table = qobject_cast<QTableView*>(f.view());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Phone"));
    EXPECT_TRUE(table->horizontalHeader()->isVisible());
    f.pane->select(f.all[3]->id());
    EXPECT_TRUE(table->selectionModel()->isRowSelected(3, QModelIndex()));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(f.shown.index(1, 1)).center());
    ASSERT_EQ(f.chosen.size(), 1);
    EXPECT_EQ(f.chosen[0], f.all[1]->id());
}

TEST(ListPane, APlaceholderForTheRecordsShowsWhileThereAreNoneNotWhileASearchFindsNone)
{
    ListPaneFixture f;
    f.pane->setPlaceholderFor(&f.rows);
    f.hidden = QStringLiteral("Supplier");
    f.shown.refilter();
    EXPECT_EQ(f.shown.rowCount(), 0);
    EXPECT_FALSE(f.placeholderShown());
    EXPECT_TRUE(f.view()->isVisible());
    f.rows.setRecords(std::vector<Supplier*>{});
    EXPECT_TRUE(f.placeholderShown());
    // A record comes back that the search still hides: there are records again.
    f.rows.setRecords(std::vector<Supplier*>{f.all[0]});
    EXPECT_FALSE(f.placeholderShown());
}
