/*
 * Tests the audit log screen by finding its child widgets by object name, against a
 * CheckoutTestStore seeded with two audit entries and a fake desktop for file dialogs and
 * messages. The fixture hands the fake to the store's environment and saves the entries before any
 * view is built. Tests read rows through whatever model the table shows, drive the action picker
 * and search field, and click the export buttons. To make the view react to new entries, a test
 * saves them, flushes change notifications and processes events, then checks the list and the kept
 * selection.
 */
#include "Views/Audit/AuditLogView.h"

#include "Components/EmptyStateView.h"
#include "Models/AuditEntry.h"
#include "Services/CheckoutTestStore.h"
#include "Services/PlatformServices.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// Stands in for both desktop roles: it records the file name a save dialog proposes and answers
// with saveTo, keeps each message as one "title: message" string, and always cancels open, folder
// and confirm requests.
class AuditFakeDesktop : public FileDialogs, public MessagePresenter {
public:
    // Left empty, every save dialog reports a cancel, so export writes nothing.
    std::optional<QString> saveTo;
    QString proposed;
    QStringList messages;
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(const QString&, const QString& name, const QStringList&) override
    {
        // Kept so a test can check the name the view suggests, even when the dialog is then
        // cancelled.
        proposed = name;
        return saveTo;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    void showMessage(const QString& title, const QString& message) override { messages << title + QStringLiteral(": ") + message; }
    bool confirm(const QString&, const QString&, const QString&, bool) override { return false; }
};

struct AuditScreenFixture : ::testing::Test {
    CheckoutTestStore s;
    AuditFakeDesktop desktop;

    void SetUp() override
    {
        // Both roles point at the same fake, so one object collects everything the view asks of
        // the desktop.
        s.env.setFileDialogs(&desktop);
        s.env.setMessagePresenter(&desktop);
        // The void carries an approver and ₵40; the price change has no approver, ₵220 and a
        // detail line mentioning Rice, which the text search later matches.
        auto* e = s.ctx.create<AuditEntry>(AuditAction::void_, QStringLiteral("Kofi Boateng"), QStringLiteral("Ama Mensah"), 40.0,
                                           QStringLiteral("INV-20260302-0001"), QStringLiteral("Rang up twice"), QString());
        (void)e;
        s.ctx.create<AuditEntry>(AuditAction::priceChange, QStringLiteral("Kofi Boateng"), QString(), 220.0, QStringLiteral("INV-20260302-0002"),
                                 QString(), QStringLiteral("Rice: ₵120.00 → ₵110.00 × 2"));
        // Saved here so the entries are in the store before any view reads them.
        s.ctx.save();
    }
    template <class T> static T* find(const QWidget& root, const char* name) { return root.findChild<T*>(QString::fromLatin1(name)); }
    // Reads the display text of column c for every row of the table's model, so rows hidden by a
    // filter are not returned.
    static QStringList column(const QWidget& root, int c)
    {
        const QAbstractItemModel* rows = find<QTableView>(root, "auditTable")->model();
        QStringList out;
        for (int r = 0; r < rows->rowCount(); ++r)
            out << rows->index(r, c).data().toString();
        return out;
    }
};

TEST_F(AuditScreenFixture, ListsTheEntriesOfTheLastWeekAndFollowsNewOnes)
{
    AuditLogView view(&s.env);
    view.show();
    EXPECT_EQ(find<QLabel>(view, "auditTitle")->text(), QStringLiteral("Audit Log"));
    EXPECT_EQ(find<QLabel>(view, "auditCountLabel")->text(), QStringLiteral("2 entries"));
    EXPECT_EQ(column(view, 1), (QStringList{QStringLiteral("Void"), QStringLiteral("Price change")}));
    // An entry without an approver shows a dash rather than an empty cell.
    EXPECT_EQ(column(view, 3), (QStringList{QStringLiteral("Ama Mensah"), QStringLiteral("—")}));
    EXPECT_EQ(column(view, 4), (QStringList{QStringLiteral("₵40.00"), QStringLiteral("₵220.00")}));

    // The clock moves on so the new entry is later than the seeded two, and the check on the first
    // row relies on it being listed first.
    s.clock.advanceSeconds(60);
    s.ctx.create<AuditEntry>(AuditAction::noSale, QStringLiteral("Kofi Boateng"), QString(), std::nullopt, QString(), QStringLiteral("Change"),
                             QString());
    s.ctx.save();
    // Flushing notifications and then processing events lets the view's reaction to the save run
    // before the checks.
    s.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QLabel>(view, "auditCountLabel")->text(), QStringLiteral("3 entries"));
    EXPECT_EQ(column(view, 1).front(), QStringLiteral("No Sale (drawer opened)"));
}

TEST_F(AuditScreenFixture, FiltersByActionAndTextAndShowsTheEmptyState)
{
    AuditLogView view(&s.env);
    auto* picker = find<QComboBox>(view, "auditActionPicker");
    // The action is chosen by its text, so the test does not depend on where "Void" sits in the
    // picker.
    picker->setCurrentIndex(picker->findText(QStringLiteral("Void")));
    EXPECT_EQ(find<QLabel>(view, "auditTitle")->text(), QStringLiteral("Audit Log — Void"));
    // One match gives the singular "1 entry"; zero and two use "entries".
    EXPECT_EQ(find<QLabel>(view, "auditCountLabel")->text(), QStringLiteral("1 entry"));
    // Index 0 drops the action filter, as the search that follows finds the price change.
    picker->setCurrentIndex(0);
    // Lower-case "rice" matches the "Rice" in the detail line, so the search ignores case.
    QTest::keyClicks(find<QLineEdit>(view, "auditSearchField"), QStringLiteral("rice"));
    EXPECT_EQ(column(view, 5), QStringList{QStringLiteral("INV-20260302-0002")});
    // keyClicks appends, so the field now holds "ricezzz", which matches nothing.
    QTest::keyClicks(find<QLineEdit>(view, "auditSearchField"), QStringLiteral("zzz"));
    EXPECT_EQ(find<QLabel>(view, "auditCountLabel")->text(), QStringLiteral("0 entries"));
    // With no rows, the stack shows the empty state instead of the table.
    EXPECT_EQ(find<QStackedWidget>(view, "auditTableStack")->currentWidget(), find<EmptyStateView>(view, "auditEmptyState"));
}

TEST_F(AuditScreenFixture, ExportsTheRowsShown)
{
    AuditLogView view(&s.env);
    auto* picker = find<QComboBox>(view, "auditActionPicker");
    picker->setCurrentIndex(picker->findText(QStringLiteral("Void")));
    // saveTo is still empty, so this export is cancelled, yet the proposed name, the title plus
    // ".csv", is recorded.
    QTest::mouseClick(find<QPushButton>(view, "exportCSVButton"), Qt::LeftButton);
    EXPECT_EQ(desktop.proposed, QStringLiteral("Audit Log — Void.csv"));
    EXPECT_TRUE(desktop.messages.isEmpty());  // cancelled: nothing to say

    desktop.saveTo = s.dir.path(QStringLiteral("voids.csv"));
    QTest::mouseClick(find<QPushButton>(view, "exportCSVButton"), Qt::LeftButton);
    QFile file(*desktop.saveTo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Only the rows under the Void filter are written: 0001 is present and 0002 is not.
    EXPECT_TRUE(text.contains(QStringLiteral("INV-20260302-0001")));
    EXPECT_FALSE(text.contains(QStringLiteral("INV-20260302-0002")));
    // The success message names only the file, not its full path.
    EXPECT_EQ(desktop.messages, QStringList{QStringLiteral("Export CSV: Saved voids.csv.")});

    // The folder does not exist, so the PDF write fails and one more message reports it without
    // "Saved".
    desktop.saveTo = s.dir.path(QStringLiteral("missing-folder/voids.pdf"));
    QTest::mouseClick(find<QPushButton>(view, "exportPDFButton"), Qt::LeftButton);
    ASSERT_EQ(desktop.messages.size(), 2);
    EXPECT_TRUE(desktop.messages.back().startsWith(QStringLiteral("Export PDF: ")));
    EXPECT_FALSE(desktop.messages.back().contains(QStringLiteral("Saved")));
}

TEST_F(AuditScreenFixture, ANewEntryKeepsTheChosenEntrySelected)
{
    AuditLogView view(&s.env);
    view.show();
    auto* table = find<QTableView>(view, "auditTable");
    // The window must be exposed before visualRect gives real geometry for the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The price change, second from the top, is chosen.
    const QModelIndex priceChange = table->model()->index(1, 1);
    ASSERT_EQ(priceChange.data().toString(), QStringLiteral("Price change"));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(priceChange).center());
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);

    s.clock.advanceSeconds(60);
    s.ctx.create<AuditEntry>(AuditAction::noSale, QStringLiteral("Kofi Boateng"), QString(), std::nullopt, QString(), QStringLiteral("Change"),
                             QString());
    s.ctx.save();
    s.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();

    // The new entry joins the top; the price change, now third, is still the one chosen.
    ASSERT_EQ(column(view, 1).front(), QStringLiteral("No Sale (drawer opened)"));
    const QModelIndexList selected = table->selectionModel()->selectedRows(1);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().data().toString(), QStringLiteral("Price change"));
    // The selection followed the entry, not the row number: the price change moved from row 1 to
    // row 2 when the new entry went in at the top.
    EXPECT_EQ(selected.front().row(), 2);
}
