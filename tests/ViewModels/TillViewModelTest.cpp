/*
 * Tests TillViewModel, the logic behind the till screen. It covers opening a shift from a typed
 * float, recording pay-ins and pay-outs, and closing with a counted amount that triggers the
 * end-of-day backup. It also checks the texts and choices the screen shows and how the list of
 * shifts follows the store. TillVMFixture starts from a CheckoutTestStore whose ready-made shift
 * is removed, so each test opens its own shift. It points the documents folder into the test's
 * directory so backups can be counted as .mvtbackup files. Some tests swap in a HeldTaskRunner,
 * which holds the backup until finish() is called.
 */
#include "ViewModels/TillViewModel.h"

#include "Models/CashMovement.h"
#include "Services/CheckoutTestStore.h"
#include "Services/StoreBackupService.h"
#include "Services/TillService.h"
#include "Utilities/LocaleSwitch.h"
#include "support/HeldTaskRunner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

// The real end-of-day backup, into a documents folder of the test's own.
struct TillVMFixture : ::testing::Test {
    // s is declared first because documents is built from s.dir.
    CheckoutTestStore s;
    TillViewModel vm;
    QString documents = s.dir.path(QStringLiteral("Documents"));

    void SetUp() override
    {
        // The store's own shift is removed and the session cleared, so no shift is open when a
        // test begins.
        s.ctx.remove(s.shift);
        s.ctx.save();
        s.shift = nullptr;
        s.session.setCurrentTillShift(nullptr);
        // The documents folder must exist before the backup can be written to its default folder
        // beneath it.
        QDir().mkpath(documents);
        s.env.setDocumentsFolder(documents);
        s.env.setOpenStore(std::nullopt, s.dir.path());
    }
    // Opens a shift with whatever float text the view model holds. It returns the session's
    // current shift, which is null if opening was refused.
    TillShift* opened()
    {
        vm.openShift(s.env, s.session);
        return s.session.currentTillShift();
    }
    QString backupFolder() const { return StoreBackupService::defaultFolder(documents); }
    // Counts only files ending in .mvtbackup in the default backup folder.
    qsizetype backups() const { return QDir(backupFolder()).entryList({QStringLiteral("*.mvtbackup")}, QDir::Files).size(); }
};

TEST_F(TillVMFixture, StartsWithTheDefaultFloatAndNoMessages)
{
    // A new view model offers a 200.00 float, starts on pay-in and shows no messages.
    EXPECT_EQ(vm.openingFloatText(), QStringLiteral("200.00"));
    EXPECT_EQ(vm.payType(), CashMovementType::payIn);
    EXPECT_FALSE(vm.errorMessage());
    EXPECT_FALSE(vm.backupMessage());
}

TEST_F(TillVMFixture, OpeningReadsTheFloatOrSaysWhyNot)
{
    const char* thousands = "Type the amount without thousands separators, like 1000.00.";
    const char* thousandsGerman = "Type the amount without thousands separators, like 1000,00.";
    // Cases without a third value expect the general amount message. An empty float opens with 0,
    // and a leading space is accepted. In the C locale, "1.000" is one and "150,5" reads its comma
    // as the decimal mark. Grouped numbers such as "1,250.00" get the thousands message. A
    // currency sign, a negative, nan, inf and out-of-range values are refused.
    struct Case {
        bool german;
        const char* text;
        std::optional<double> opensWith;
        const char* message = "Enter an amount greater than zero.";
    } cases[] = {{false, "200.00", 200}, {false, "", 0}, {false, "five", std::nullopt}, {false, " 5", 5},
                 {false, "₵300", std::nullopt}, {false, "1,250.00", std::nullopt, thousands},
                 {false, "1.000.000", std::nullopt, thousands}, {false, "1.000", 1.0}, {false, "-5", std::nullopt},
                 {false, "nan", std::nullopt}, {false, "inf", std::nullopt}, {false, "1e400", std::nullopt},
                 {false, "2e12", std::nullopt}, {false, "150,5", 150.5},
                 // Where the decimal mark is a comma, "1.000" is a thousand typed with a separator, never one.
                 {true, "1.000", std::nullopt, thousandsGerman}, {true, "1.000,50", std::nullopt, thousandsGerman},
                 {true, "150,5", 150.5}, {true, "1000", 1000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.german ? "de_DE " : "C ") + c.text);
        // German cases hold a LocaleSwitch for the case's duration. The optional destroys it at
        // the end of each loop pass.
        std::optional<LocaleSwitch> german;
        if (c.german)
            german.emplace();
        // Each case gets its own store and view model, so a shift opened by one case cannot block
        // the next.
        CheckoutTestStore fresh;
        fresh.ctx.remove(fresh.shift);
        fresh.ctx.save();
        fresh.session.setCurrentTillShift(nullptr);
        TillViewModel model;
        model.setOpeningFloatText(QString::fromUtf8(c.text));
        model.openShift(fresh.env, fresh.session);
        if (c.opensWith) {
            ASSERT_NE(fresh.session.currentTillShift(), nullptr);
            EXPECT_DOUBLE_EQ(fresh.session.currentTillShift()->openingFloat(), *c.opensWith);
            EXPECT_FALSE(model.errorMessage());
        } else {
            EXPECT_EQ(fresh.session.currentTillShift(), nullptr);
            EXPECT_EQ(model.errorMessage(), QString::fromUtf8(c.message));
        }
        // The typed float text is kept as it was, whether or not the shift opened.
        EXPECT_EQ(model.openingFloatText(), QString::fromUtf8(c.text));
    }
}

TEST_F(TillVMFixture, OpeningWhileAShiftIsOpenNamesWhose)
{
    opened();
    s.session.setCurrentUser(s.admin);
    // Opening again while the first shift is still open is refused, and the message names who has
    // it open.
    vm.openShift(s.env, s.session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("A till shift is already open for Kofi Boateng."));
}

TEST_F(TillVMFixture, RecordingPayInsAndPayOuts)
{
    TillShift* shift = opened();
    // Each of these gets the same message: empty, zero, negative, a currency sign and infinity.
    for (const char* bad : {"", "0", "-3", "₵12", "inf"}) {
        vm.setPayAmountText(QString::fromUtf8(bad));
        vm.recordCashMovement(*shift, s.env, s.session);
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter an amount greater than zero.")) << bad;
    }
    vm.setPayAmountText(QStringLiteral("1,000"));
    vm.recordCashMovement(*shift, s.env, s.session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Type the amount without thousands separators, like 1000.00."));
    // None of the refused amounts was recorded.
    EXPECT_EQ(s.ctx.count<CashMovement>(), 0);
    vm.setPayType(CashMovementType::payOut);
    vm.setPayAmountText(QStringLiteral("12.5"));
    // The reason is stored untrimmed, surrounding spaces included.
    vm.setPayReason(QStringLiteral("  stamps  "));
    vm.recordCashMovement(*shift, s.env, s.session);
    EXPECT_FALSE(vm.errorMessage());
    const auto moves = TillViewModel::movementsNewestFirst(*shift);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->typeRaw(), QStringLiteral("payOut"));
    EXPECT_DOUBLE_EQ(moves[0]->amount(), 12.5);
    EXPECT_EQ(moves[0]->reason(), QStringLiteral("  stamps  "));
    // A recorded movement clears the amount and reason but keeps the chosen pay type for the next
    // entry.
    EXPECT_TRUE(vm.payAmountText().isEmpty());
    EXPECT_TRUE(vm.payReason().isEmpty());
    EXPECT_EQ(vm.payType(), CashMovementType::payOut);

    // A failed save is shown and leaves nothing behind to be written twice.
    vm.setPayAmountText(QStringLiteral("5"));
    // The save fails while writing, so nothing new is stored. The typed amount stays for another
    // try, and the rollback leaves no pending movement.
    s.ctx.failNextSaveAtStatement(1);
    vm.recordCashMovement(*shift, s.env, s.session);
    EXPECT_TRUE(vm.errorMessage().has_value());
    EXPECT_EQ(vm.payAmountText(), QStringLiteral("5"));
    EXPECT_EQ(s.ctx.count<CashMovement>(), 1);
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST_F(TillVMFixture, ClosingClearsTheSessionsShiftAndBacksUp)
{
    TillShift* shift = opened();
    // Grouped thousands are refused before anything is closed.
    vm.setCountedCashText(QStringLiteral("1,250.00"));
    vm.closeShift(*shift, s.env, s.session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Type the amount without thousands separators, like 1000.00."));
    EXPECT_TRUE(shift->isOpen());
    // A different message applies here, because the counted cash may be 0.
    for (const char* bad : {"₵250", "inf", "1e400"}) {
        vm.setCountedCashText(QString::fromUtf8(bad));
        vm.closeShift(*shift, s.env, s.session);
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter the cash counted in the drawer: 0 or more, as a plain number.")) << bad;
        EXPECT_TRUE(shift->isOpen());
    }

    vm.setCountedCashText(QString());
    vm.setClosingNotes(QStringLiteral("quiet day"));
    vm.closeShift(*shift, s.env, s.session);
    EXPECT_TRUE(shift->isClosed());
    // With the default 200.00 float and nothing counted, the variance is 0 - 200 = -200.
    EXPECT_EQ(shift->variance(), -200);  // an empty count is a count of 0
    EXPECT_EQ(s.session.currentTillShift(), nullptr);
    EXPECT_TRUE(vm.countedCashText().isEmpty());
    EXPECT_TRUE(vm.closingNotes().isEmpty());
    // Closing the shift wrote one backup into the default folder, and the message gives its path.
    EXPECT_EQ(backups(), 1);
    ASSERT_TRUE(vm.backupMessage());
    EXPECT_TRUE(vm.backupMessage()->startsWith(QStringLiteral("Till closed. End-of-day backup saved: ") + backupFolder() + QLatin1Char('/')));
    EXPECT_TRUE(vm.backupMessage()->endsWith(QStringLiteral(".mvtbackup")));

    // Closing an already closed shift makes no second backup and keeps the earlier backup message.
    vm.closeShift(*shift, s.env, s.session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("This till shift is already closed."));
    EXPECT_EQ(backups(), 1);
    EXPECT_TRUE(vm.backupMessage().has_value());  // only opening or the next backup clears it

    // Opening a shift clears the backup message.
    TillShift* next = opened();
    EXPECT_FALSE(vm.backupMessage().has_value());
    // Another shift is made current, so the one being closed is no longer the session's shift.
    s.session.setCurrentTillShift(nullptr);
    auto* other = s.ctx.create<TillShift>(s.admin, 0.0);
    s.ctx.save();
    s.session.setCurrentTillShift(other);
    s.settings->setBackupFolderPath(QStringLiteral("/media/usb"));
    s.ctx.save();
    // Closing a shift that is not the session's current one leaves the session alone. The
    // unreachable backup folder makes the backup fall back to the default folder, with a note at
    // the end of the message.
    vm.closeShift(*next, s.env, s.session);
    EXPECT_EQ(s.session.currentTillShift(), other);
    EXPECT_TRUE(vm.backupMessage()->endsWith(QStringLiteral(".mvtbackup Your backup folder \"/media/usb\" can't be reached, so this "
                                                             "backup was saved in the default folder instead.")));
}

TEST_F(TillVMFixture, NoBackupWhenSwitchedOffOrWhenItFails)
{
    // With backups switched off, closing makes no file and no message.
    s.settings->setAutoBackupOnTillClose(false);
    s.ctx.save();
    vm.closeShift(*opened(), s.env, s.session);
    EXPECT_EQ(backups(), 0);
    EXPECT_FALSE(vm.backupMessage());
    s.settings->setAutoBackupOnTillClose(true);
    s.ctx.save();
    // The documents folder cannot be made: the backup fails (the backup shows that itself).
    QFile blocker(s.dir.path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where the documents folder's parent should be, so the folder cannot be
    // created.
    s.env.setDocumentsFolder(blocker.fileName() + QStringLiteral("/Documents"));
    TillShift* shift = opened();
    // The shift still closes, and neither message is set, even though the backup failed.
    vm.closeShift(*shift, s.env, s.session);
    EXPECT_TRUE(shift->isClosed());
    EXPECT_FALSE(vm.backupMessage());
    EXPECT_FALSE(vm.errorMessage());
}

TEST_F(TillVMFixture, TheEndOfDayBackupRunsAwayFromTheWindowAndSaysWhenItIsDone)
{
    HeldTaskRunner runner;
    s.env.setTaskRunner(&runner);
    TillShift* shift = opened();
    // With the held runner, closing returns at once with a progress message, before any file
    // exists.
    vm.closeShift(*shift, s.env, s.session);
    // The shift is closed at once; the backup is under way and says so.
    EXPECT_TRUE(shift->isClosed());
    EXPECT_FALSE(vm.errorMessage());
    EXPECT_EQ(vm.backupMessage(), QStringLiteral("Backing up…"));
    EXPECT_EQ(backups(), 0);
    // Running the held task writes the file and replaces the progress message with the saved path.
    runner.finish();
    ASSERT_TRUE(vm.backupMessage());
    EXPECT_TRUE(vm.backupMessage()->startsWith(QStringLiteral("Till closed. End-of-day backup saved: ") + backupFolder() + QLatin1Char('/')));
    EXPECT_EQ(backups(), 1);

    // The next shift opened before the backup ended: its message does not come back.
    vm.closeShift(*opened(), s.env, s.session);
    // The backup is still held when the next shift opens.
    EXPECT_EQ(vm.backupMessage(), QStringLiteral("Backing up…"));
    TillShift* next = opened();
    // Opening clears the progress message.
    EXPECT_FALSE(vm.backupMessage());
    runner.finish();
    // The backup finishing afterwards writes its file but does not bring its message back.
    EXPECT_FALSE(vm.backupMessage());
    EXPECT_EQ(backups(), 2);
    EXPECT_TRUE(next->isOpen());
}

TEST_F(TillVMFixture, TheScreensChoicesAndTexts)
{
    // The clock is fixed and advanced a minute per shift, so each shift gets a later time.
    s.clock.set(QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    std::vector<TillShift*> newestFirst;
    for (int i = 0; i < 25; ++i) {
        auto* shift = s.ctx.create<TillShift>(s.cashier, 0.0);
        shift->setStatusRaw(QStringLiteral("closed"));
        // Inserting at the front keeps the vector newest first.
        newestFirst.insert(newestFirst.begin(), shift);
        s.clock.advanceSeconds(60);
    }
    auto* odd = s.ctx.create<TillShift>(nullptr, 0.0);
    odd->setStatusRaw(QStringLiteral("Closed"));
    newestFirst.insert(newestFirst.begin(), odd);
    // The newest shift is the one shown, although it has no user and its status text is
    // capitalized.
    EXPECT_EQ(TillViewModel::shownShift(newestFirst), odd);
    const auto history = TillViewModel::history(newestFirst);
    // History skips the shown shift and keeps at most 20 of the remaining 25, starting from the
    // next newest.
    ASSERT_EQ(history.size(), 20u);
    EXPECT_EQ(history.front(), newestFirst[1]);
    EXPECT_EQ(TillViewModel::openHeader(*odd), QStringLiteral("Till Open — "));
    // A shift with no user shows a dash for its name.
    EXPECT_EQ(TillViewModel::historyName(*odd), QStringLiteral("—"));

    EXPECT_EQ(TillViewModel::varianceText(std::nullopt), QString());
    // No variance gives empty text, and zero reads "Balanced". Otherwise the sign picks "Over" or
    // "Short", followed by the amount in cedis to two decimals.
    EXPECT_EQ(TillViewModel::varianceText(0.0), QStringLiteral("Balanced"));
    EXPECT_EQ(TillViewModel::varianceText(12.5), QStringLiteral("Over ₵12.50"));
    EXPECT_EQ(TillViewModel::varianceText(-5.0), QStringLiteral("Short ₵5.00"));
    EXPECT_EQ(TillViewModel::varianceTone(-5.0), TillViewModel::VarianceTone::shortOf);
    // Over and short are judged on the cents shown: never "Short ₵0.00".
    EXPECT_EQ(TillViewModel::varianceText(-0.004), QStringLiteral("Balanced"));
    EXPECT_EQ(TillViewModel::varianceText(0.004), QStringLiteral("Balanced"));
    // -0.004 rounds to 0.00 and so reads "Balanced", while -0.006 rounds to 0.01 short.
    EXPECT_EQ(TillViewModel::varianceText(-0.006), QStringLiteral("Short ₵0.01"));

    auto* first = s.ctx.create<CashMovement>(odd, CashMovementType::payIn, 1.0, QString(), nullptr);
    s.clock.advanceSeconds(60);
    auto* later = s.ctx.create<CashMovement>(odd, CashMovementType::payIn, 2.0, QString(), nullptr);
    later->setTypeRaw(QStringLiteral("PayOut"));
    // Movements are ordered by their later creation time, newest first.
    EXPECT_EQ(TillViewModel::movementsNewestFirst(*odd), (std::vector<CashMovement*>{later, first}));
    // A raw type "PayOut" is labelled "Paid In".
    EXPECT_EQ(TillViewModel::movementLabel(*later), QStringLiteral("Paid In"));
}

// The screen's shifts come from the view model, read again when a shift is opened or closed
// anywhere, once per turn of the event loop.
TEST_F(TillVMFixture, TheShiftsFollowTheStore)
{
    // Made with the environment, this view model reads the shifts from the store. The list starts
    // empty because SetUp removed the only shift.
    TillViewModel screen(&s.env);
    EXPECT_TRUE(screen.shifts().empty());
    QSignalSpy changed(&screen, &TillViewModel::shiftsChanged);
    // An open, a close and a second open, all in the same turn.
    TillShift* first = s.env.tillService().openShift(s.cashier, 100);
    s.env.tillService().closeShift(*first, 100, QString());
    TillShift* second = s.env.tillService().openShift(s.cashier, 50);
    // Flushing the notifications and then processing events delivers the batched change.
    s.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    // The three changes give exactly one shiftsChanged signal.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(screen.shifts().size(), 2u);
    // The open second shift is the one shown, and history holds only the closed first one.
    EXPECT_EQ(TillViewModel::shownShift(screen.shifts()), second);
    EXPECT_EQ(TillViewModel::history(screen.shifts()), std::vector<TillShift*>{first});
}
