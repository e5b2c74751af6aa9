/*
 * Tests the till management screen on a CheckoutTestStore whose shift SetUp removes, so each test
 * starts with no shift open. The fixture builds the view on the store's environment and session
 * and offers helpers that find children by object name, replace a field's text, click, and settle
 * the context; figure and labels read stat cards and the visible labels of repeated rows. The
 * tests open a till with a float, record a sale and a pay-in, close with a counted amount that
 * yields a variance and a backup note, use Return as the submit key, and handle a shift opened by
 * another user.
 */
#include "Views/Till/TillManagementView.h"

#include "Components/MessageLabel.h"
#include "Components/StatCard.h"
#include "Models/CashMovement.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/CheckoutTestStore.h"
#include "Services/StoreBackupService.h"
#include "ViewModels/TillViewModel.h"
#include "support/ScreenTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// A store without a shift, the cashier signed in, and the till screen on show.
struct TillScreenFixture : ::testing::Test {
    CheckoutTestStore s;
    // A folder under the store's directory; the backup check compares against
    // StoreBackupService::defaultFolder of this path.
    QString documents = s.dir.path(QStringLiteral("Documents"));
    std::unique_ptr<TillManagementView> view;

    void SetUp() override
    {
        // Removing and saving the store's shift, then clearing both the store's pointer and the
        // session's, leaves no open shift anywhere the view reads from.
        s.ctx.remove(s.shift);
        s.ctx.save();
        s.shift = nullptr;
        s.session.setCurrentTillShift(nullptr);
        // Made on disk before the environment is pointed at it, so the end-of-day backup has a
        // real folder to save under.
        QDir().mkpath(documents);
        s.env.setDocumentsFolder(documents);
        s.env.setOpenStore(std::nullopt, s.dir.path());
        // The view is built only after the shift is gone, so it opens on the "open the till" card.
        view = std::make_unique<TillManagementView>(&s.env, s.session);
        view->resize(1000, 800);
        view->show();
    }
    // Returns nullptr when no descendant has that object name; a later call through it fails the
    // test.
    template <class T> T* find(const char* name) const { return view->findChild<T*>(QString::fromLatin1(name)); }
    // Selecting all first makes the typed text replace what the field held, e.g. "abc" then "25"
    // leaves "25".
    void type(const char* field, const QString& text)
    {
        auto* edit = find<QLineEdit>(field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // Typed into the field and sent with Return, and the screen let see what changed.
    void typeAndReturn(const char* field, const QString& text)
    {
        type(field, text);
        QTest::keyClick(find<QLineEdit>(field), Qt::Key_Return);
        settle();
    }
    // Lets the screen see what changed, as the next turns of the event loop would.
    void settle() { ScreenTest::settle(s.ctx); }
    QString figure(const char* name) const { return find<StatCard>(name) ? find<StatCard>(name)->value() : QStringLiteral("<none>"); }
    // Collects every descendant label with that object name, in findChildren order, keeping only
    // those visible within the view, so hidden rows of a list are not counted.
    QStringList labels(const char* name) const
    {
        QStringList out;
        for (QLabel* l : view->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (l->isVisibleTo(view.get()))
                out << l->text();
        return out;
    }
};

// The default opening float is 200.00 and the history shows its empty text.
TEST_F(TillScreenFixture, AStoreWithoutShiftsOffersToOpenTheTill)
{
    EXPECT_TRUE(find<QWidget>("openFloatCard")->isVisibleTo(view.get()));
    EXPECT_FALSE(find<QWidget>("openShiftCard")->isVisibleTo(view.get()));
    EXPECT_EQ(find<QLineEdit>("openingFloatField")->text(), QStringLiteral("200.00"));
    EXPECT_TRUE(find<QLabel>("noClosedShiftsLabel")->isVisibleTo(view.get()));
    EXPECT_EQ(find<QLabel>("noClosedShiftsLabel")->text(), QStringLiteral("No closed shifts yet."));
}

// Opens with a float of 150, records a cash sale and a pay-in, then closes 5 short.
TEST_F(TillScreenFixture, OpenRecordAPayInAndClose)
{
    type("openingFloatField", QStringLiteral("150"));
    click("openTillButton");
    settle();
    ASSERT_TRUE(find<QWidget>("openShiftCard")->isVisibleTo(view.get()));
    EXPECT_EQ(find<QLabel>("tillOpenHeader")->text(), QStringLiteral("Till Open — Kofi Boateng"));
    EXPECT_NE(s.session.currentTillShift(), nullptr);
    EXPECT_EQ(figure("openingFloatFigure"), QStringLiteral("₵150.00"));

    // A cash sale in the shift shows in its figures.
    auto* sale = s.ctx.create<Sale>(QStringLiteral("INV-1"), s.cashier, nullptr, s.session.currentTillShift());
    s.ctx.create<Payment>(PaymentMethodType::cash, 40.0, 50.0, 10.0, QString())->setSale(sale);
    s.ctx.save();
    settle();
    EXPECT_EQ(figure("cashSalesFigure"), QStringLiteral("₵40.00"));

    // "abc" is refused at once, before any settle, with the amount message.
    type("payAmountField", QStringLiteral("abc"));
    click("recordMovementButton");
    EXPECT_EQ(find<MessageLabel>("tillErrorLabel")->message(), QStringLiteral("Enter an amount greater than zero."));
    type("payAmountField", QStringLiteral("25"));
    type("payReasonField", QStringLiteral("Change from the bank"));
    click("recordMovementButton");
    settle();
    EXPECT_FALSE(find<MessageLabel>("tillErrorLabel")->hasMessage());
    // A recorded movement clears the amount field and appears as one row with kind, reason and
    // amount.
    EXPECT_TRUE(find<QLineEdit>("payAmountField")->text().isEmpty());
    EXPECT_EQ(labels("movementKind"), QStringList{QStringLiteral("Paid In")});
    EXPECT_EQ(labels("movementReason"), QStringList{QStringLiteral("Change from the bank")});
    EXPECT_EQ(labels("movementAmount"), QStringList{QStringLiteral("₵25.00")});
    // Expected cash is 150 float + 40 cash sales + 25 paid in = 215.
    EXPECT_EQ(figure("expectedCashFigure"), QStringLiteral("₵215.00"));

    // Counting 210 against the 215 expected gives a variance of −5, shown in history as "Short
    // ₵5.00".
    type("countedCashField", QStringLiteral("210"));
    click("closeTillButton");
    settle();
    EXPECT_TRUE(find<QWidget>("openFloatCard")->isVisibleTo(view.get()));
    EXPECT_EQ(s.session.currentTillShift(), nullptr);
    EXPECT_TRUE(find<QWidget>("tillBackupNote")->isVisibleTo(view.get()));
    // The note names a backup file directly inside the default backup folder of the documents
    // folder.
    EXPECT_TRUE(find<QLabel>("tillBackupText")->text().startsWith(QStringLiteral("Till closed. End-of-day backup saved: ")
                                                                  + StoreBackupService::defaultFolder(documents) + QLatin1Char('/')));
    EXPECT_FALSE(find<QLabel>("noClosedShiftsLabel")->isVisibleTo(view.get()));
    EXPECT_EQ(labels("historyName"), QStringList{QStringLiteral("Kofi Boateng")});
    EXPECT_EQ(labels("historyExpected"), QStringList{QStringLiteral("Expected ₵215.00")});
    EXPECT_EQ(labels("historyCounted"), QStringList{QStringLiteral("Counted ₵210.00")});
    EXPECT_EQ(labels("historyVariance"), QStringList{QStringLiteral("Short ₵5.00")});
}

TEST_F(TillScreenFixture, ReturnInTheFloatFieldOpensTheTillAndInTheCountedCashClosesIt)
{
    // A refused float keeps the open card and leaves the session without a shift.
    typeAndReturn("openingFloatField", QStringLiteral("abc"));
    EXPECT_TRUE(find<MessageLabel>("tillErrorLabel")->hasMessage());
    EXPECT_TRUE(find<QWidget>("openFloatCard")->isVisibleTo(view.get()));
    EXPECT_EQ(s.session.currentTillShift(), nullptr);

    typeAndReturn("openingFloatField", QStringLiteral("150"));
    ASSERT_TRUE(find<QWidget>("openShiftCard")->isVisibleTo(view.get()));
    EXPECT_NE(s.session.currentTillShift(), nullptr);
    EXPECT_EQ(figure("openingFloatFigure"), QStringLiteral("₵150.00"));

    // Return in the count closes the till as Close Till does: a refused count keeps it open with
    // the message, a good one closes it, records the count and backs up.
    type("closingNotesField", QStringLiteral("Counted twice"));
    typeAndReturn("countedCashField", QStringLiteral("abc"));
    EXPECT_TRUE(find<MessageLabel>("tillErrorLabel")->hasMessage());
    EXPECT_TRUE(find<QWidget>("openShiftCard")->isVisibleTo(view.get()));
    EXPECT_NE(s.session.currentTillShift(), nullptr);

    // Counted 145 against 150 expected (float only, no sales or movements) gives "Short ₵5.00".
    typeAndReturn("countedCashField", QStringLiteral("145"));
    EXPECT_FALSE(find<MessageLabel>("tillErrorLabel")->hasMessage());
    EXPECT_TRUE(find<QWidget>("openFloatCard")->isVisibleTo(view.get()));
    EXPECT_EQ(s.session.currentTillShift(), nullptr);
    EXPECT_EQ(labels("historyCounted"), QStringList{QStringLiteral("Counted ₵145.00")});
    EXPECT_EQ(labels("historyVariance"), QStringList{QStringLiteral("Short ₵5.00")});
    EXPECT_TRUE(find<QWidget>("tillBackupNote")->isVisibleTo(view.get()));
}

// A shift made straight in the context by the administrator shows after settling though the
// session holds none, and closes here.
TEST_F(TillScreenFixture, AShiftOpenedByAnotherUserCanBeClosedHere)
{
    auto* other = s.ctx.create<TillShift>(s.admin, 80.0);
    s.ctx.save();
    settle();
    EXPECT_EQ(find<QLabel>("tillOpenHeader")->text(), QStringLiteral("Till Open — Ama Mensah"));
    type("countedCashField", QStringLiteral("80"));
    click("closeTillButton");
    settle();
    // Counting 80 against the 80 float gives no variance, shown as "Balanced".
    EXPECT_TRUE(other->isClosed());
    EXPECT_EQ(labels("historyVariance"), QStringList{QStringLiteral("Balanced")});
    // Opening while another shift was opened elsewhere meanwhile names whose it is.
    s.ctx.create<TillShift>(s.admin, 10.0);
    s.ctx.save();
    // Called on the view model without settling, so the screen still offers to open while the
    // store already holds the new shift.
    view->viewModel().openShift(s.env, s.session);
    EXPECT_EQ(find<MessageLabel>("tillErrorLabel")->message(), QStringLiteral("A till shift is already open for Ama Mensah."));
}
