/*
 * Tests the sign-in screen, both alone as LoginView and inside RootView, and the lock-out that
 * follows repeated wrong passwords or PINs, on the approval sheet too. SignInFixture holds a
 * ShellHarness with one admin user made in SetUp. Tests type and press keys on whatever has focus,
 * or click buttons found by object name, then read the session's current user, the root screen and
 * the error label. Password and PIN modes share one form: switching mode changes which fields show
 * and where focus goes, while the error and the texts typed are kept. FixedClock lets the lock-out
 * tests move time forward and tick the countdown by hand.
 */
#include "App/ShellHarness.h"
#include "support/TestSupport.h"
#include "Components/ApprovalSheet.h"
#include "Components/MessageLabel.h"
#include "Components/NumericKeypad.h"
#include "Models/SignInLock.h"
#include "Persistence/StoreError.h"
#include "Services/AuthService.h"
#include "Views/Login/LoginView.h"
#include "ViewModels/ApprovalRequest.h"
#include "ViewModels/LoginViewModel.h"
#include "Views/Navigation/RootView.h"
#include "support/ScreenTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Each test gets a new ShellHarness and admin; the admin has both a password and a PIN, so either
// mode can sign in.
struct SignInFixture : ::testing::Test {
    void SetUp() override
    {
        admin = h.addUser(QStringLiteral("Ama Owusu"), QStringLiteral("ama"), QStringLiteral("secret1"), UserRole::admin,
                          QStringLiteral("2468"));
    }
    // Finds a descendant by object name, giving nullptr when none has that name and type.
    template <class T> T* find(QWidget& root, const char* name) { return root.findChild<T*>(QString::fromLatin1(name)); }

    ShellHarness h;
    User* admin = nullptr;
};

TEST_F(SignInFixture, WrongPasswordShowsTheMessageThenTheRightOneOpensTheNavigation)
{
    // RootView is used so that the switch to main navigation after sign-in can be seen.
    RootView root(*h.environment, h.session, h.bus);
    showActive(root);
    // The screen opens on sign-in with focus already in the username field.
    ASSERT_EQ(root.screen(), RootScreen::signIn);
    auto* username = find<QLineEdit>(root, "usernameField");
    ASSERT_EQ(QApplication::focusWidget(), username);

    typeIntoFocus(QStringLiteral("ama"));
    pressOnFocus(Qt::Key_Return); // moves on, never signs in
    auto* password = find<QLineEdit>(root, "passwordField");
    ASSERT_EQ(QApplication::focusWidget(), password);
    EXPECT_EQ(h.session.currentUser(), nullptr);
    typeIntoFocus(QStringLiteral("wrong"));
    pressOnFocus(Qt::Key_Return);

    auto* error = find<QLabel>(root, "loginErrorLabel");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Incorrect username or password."));
    // The wrong password is left in the field after the refusal.
    EXPECT_EQ(password->text(), QStringLiteral("wrong"));
    EXPECT_EQ(root.screen(), RootScreen::signIn);

    // Escape clears the password and the message.
    pressOnFocus(Qt::Key_Escape);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_FALSE(error->isVisible());

    // Focus is set explicitly, since typeIntoFocus types wherever the focus is.
    password->setFocus();
    typeIntoFocus(QStringLiteral("secret1"));
    pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(h.session.currentUser(), admin);
    EXPECT_EQ(root.screen(), RootScreen::mainNavigation);
}

TEST_F(SignInFixture, EmptyFieldsGoToTheServiceAndCtrlReturnSubmits)
{
    LoginView view(h.environment.get(), h.session);
    showActive(view);
    // Ctrl+Return submits from the username field, where a plain Return only moves on; the empty
    // fields go to the service and are refused like a wrong password.
    QTest::keyClick(find<QLineEdit>(view, "usernameField"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(find<QLabel>(view, "loginErrorLabel")->text(), QStringLiteral("Incorrect username or password."));

    // The sign-in button submits the same empty form.
    QTest::mouseClick(find<QPushButton>(view, "signInButton"), Qt::LeftButton);
    EXPECT_TRUE(find<QLabel>(view, "loginErrorLabel")->isVisible());
    EXPECT_EQ(h.session.currentUser(), nullptr);
}

TEST_F(SignInFixture, PinModeSignsInByKeyboardAndByKeypad)
{
    struct Case {
        bool useKeypad;
    };
    // Keyboard entry first, then the keypad, each on a fresh view.
    for (const Case c : {Case{false}, Case{true}}) {
        // The previous iteration signed the admin in, so the session is cleared first.
        h.session.setCurrentUser(nullptr);
        LoginView view(h.environment.get(), h.session);
        showActive(view);
        auto* pinMode = find<QPushButton>(view, "pinModeButton");
        pinMode->setFocus();
        // Space on the focused mode button switches to PIN mode, which hides the username field.
        pressOnFocus(Qt::Key_Space);
        ASSERT_TRUE(view.viewModel().isUsingPin());
        auto* pin = find<QLineEdit>(view, "pinField");
        EXPECT_TRUE(pin->isVisible());
        EXPECT_FALSE(find<QLineEdit>(view, "usernameField")->isVisible());

        // A wrong PIN first.
        QTest::keyClicks(pin, QStringLiteral("1111"));
        QTest::keyClick(pin, Qt::Key_Return);
        EXPECT_EQ(find<QLabel>(view, "loginErrorLabel")->text(), QStringLiteral("Incorrect PIN."));
        EXPECT_EQ(pin->text(), QStringLiteral("1111"));
        pin->clear();
        // Clears the field and the model's PIN alike, so the next entry starts empty.
        view.viewModel().setPin(QString());

        if (c.useKeypad) {
            auto* pad = find<NumericKeypad>(view, "pinPad");
            // Taps a wrong last digit, erases it and taps the right one, so the field ends up
            // holding the admin's PIN; the erase key removes just the last digit.
            for (const char* key : {"2", "4", "6", "9"})
                QTest::mouseClick(pad->keyButton(QString::fromLatin1(key)), Qt::LeftButton);
            QTest::mouseClick(pad->keyButton(QString(NumericKeypad::eraseKey)), Qt::LeftButton);
            QTest::mouseClick(pad->keyButton(QStringLiteral("8")), Qt::LeftButton);
            EXPECT_EQ(pin->text(), QStringLiteral("2468"));
            // The keypad path submits with the sign-in button rather than with Return.
            QTest::mouseClick(find<QPushButton>(view, "signInButton"), Qt::LeftButton);
        } else {
            QTest::keyClicks(pin, QStringLiteral("2468"));
            QTest::keyClick(pin, Qt::Key_Return);
        }
        EXPECT_EQ(h.session.currentUser(), admin) << (c.useKeypad ? "keypad" : "keyboard");
        // A successful sign-in empties the PIN field.
        EXPECT_TRUE(pin->text().isEmpty());
    }
}

TEST_F(SignInFixture, SwitchingModeKeepsTheErrorAndTheTexts)
{
    LoginView view(h.environment.get(), h.session);
    showActive(view);
    QTest::mouseClick(find<QPushButton>(view, "pinModeButton"), Qt::LeftButton);
    QTest::keyClicks(find<QLineEdit>(view, "pinField"), QStringLiteral("0000"));
    // A wrong PIN sets the error before the switch back to password mode.
    QTest::keyClick(find<QLineEdit>(view, "pinField"), Qt::Key_Return);
    QTest::mouseClick(find<QPushButton>(view, "passwordModeButton"), Qt::LeftButton);
    EXPECT_FALSE(view.viewModel().isUsingPin());
    EXPECT_TRUE(find<QLabel>(view, "loginErrorLabel")->isVisible());
    EXPECT_EQ(find<QLabel>(view, "loginErrorLabel")->text(), QStringLiteral("Incorrect PIN."));
    // The typed PIN stays in the view model after the switch.
    EXPECT_EQ(view.viewModel().pin(), QStringLiteral("0000"));
}

TEST_F(SignInFixture, TitleIsTheBusinessNameOrMerovant)
{
    LoginView view(h.environment.get(), h.session);
    auto* title = find<QLabel>(view, "loginTitle");
    // With no business name set, the title shows a fixed default.
    EXPECT_EQ(title->text(), QStringLiteral("Merovant"));
    AppSettings* settings = h.settings();
    settings->setBusinessName(QStringLiteral("Adjoa Beauty"));
    // The title follows new settings on the session while the view is open, without a rebuild.
    h.session.setSettings(settings);
    EXPECT_EQ(title->text(), QStringLiteral("Adjoa Beauty"));
    EXPECT_EQ(find<QLabel>(view, "loginSubtitle")->text(), QStringLiteral("Sign in to open the till"));
}

TEST_F(SignInFixture, SignOutReturnsToTheSignInScreenWithEmptyFields)
{
    RootView root(*h.environment, h.session, h.bus);
    showActive(root);
    // The username is typed in capitals and still signs in, so the username match ignores case.
    QTest::keyClicks(find<QLineEdit>(root, "usernameField"), QStringLiteral("AMA"));
    QTest::keyClicks(find<QLineEdit>(root, "passwordField"), QStringLiteral("secret1"));
    QTest::keyClick(find<QLineEdit>(root, "passwordField"), Qt::Key_Return);
    ASSERT_EQ(root.screen(), RootScreen::mainNavigation);

    // Sign out returns to sign-in with a LoginView as the root's content, its fields empty and in
    // password mode.
    QTest::mouseClick(find<QPushButton>(root, "signOutButton"), Qt::LeftButton);
    EXPECT_EQ(root.screen(), RootScreen::signIn);
    EXPECT_EQ(h.session.currentUser(), nullptr);
    auto* login = qobject_cast<LoginView*>(root.content());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(find<QLineEdit>(*login, "usernameField")->text().isEmpty());
    EXPECT_FALSE(login->viewModel().isUsingPin());
}

TEST_F(SignInFixture, TabReachesBothModesAndTheFieldsOfTheShownForm)
{
    LoginView view(h.environment.get(), h.session);
    showActive(view);
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // Presses Tab five times and records where focus lands each time. In password mode the fifth
    // Tab returns to the username field; in PIN mode, with one stop fewer, the round wraps and
    // reaches the sign-in button again.
    const auto tabRound = [&] {
        QStringList order;
        for (int i = 0; i < 5; ++i) {
            pressOnFocus(Qt::Key_Tab);
            order << focusName();
        }
        return order;
    };
    ASSERT_EQ(focusName(), QStringLiteral("usernameField"));
    EXPECT_EQ(tabRound(), (QStringList{"passwordField", "signInButton", "passwordModeButton", "pinModeButton", "usernameField"}));

    // Space on "Quick PIN" switches and puts the focus in the PIN field; from there Tab and
    // Shift+Tab still reach "Password".
    find<QPushButton>(view, "pinModeButton")->setFocus();
    pressOnFocus(Qt::Key_Space);
    ASSERT_TRUE(view.viewModel().isUsingPin());
    EXPECT_TRUE(find<QPushButton>(view, "pinModeButton")->isChecked());
    EXPECT_FALSE(find<QPushButton>(view, "passwordModeButton")->isChecked());
    EXPECT_EQ(focusName(), QStringLiteral("pinField"));
    EXPECT_EQ(tabRound(), (QStringList{"signInButton", "passwordModeButton", "pinModeButton", "pinField", "signInButton"}));
    // From the sign-in button, three Shift+Tabs go back through the PIN field and Quick PIN to
    // Password.
    pressOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    pressOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    pressOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), QStringLiteral("passwordModeButton"));
    // Space on Password switches back and moves focus to the username field.
    pressOnFocus(Qt::Key_Space);
    EXPECT_FALSE(view.viewModel().isUsingPin());
    EXPECT_TRUE(find<QPushButton>(view, "passwordModeButton")->isChecked());
    EXPECT_EQ(focusName(), QStringLiteral("usernameField"));

    // Pressing the segment already chosen leaves it chosen.
    find<QPushButton>(view, "passwordModeButton")->setFocus();
    pressOnFocus(Qt::Key_Space);
    EXPECT_FALSE(view.viewModel().isUsingPin());
    EXPECT_TRUE(find<QPushButton>(view, "passwordModeButton")->isChecked());
    EXPECT_FALSE(find<QPushButton>(view, "pinModeButton")->isChecked());
}

TEST_F(SignInFixture, AClickOnAModeNeverTakesTheFocusAndQuickPinPutsItInThePinField)
{
    LoginView view(h.environment.get(), h.session);
    showActive(view);
    find<QLineEdit>(view, "usernameField")->setFocus();
    // A mouse click on Quick PIN switches the mode and moves focus into the PIN field, while the
    // button itself does not keep focus.
    QTest::mouseClick(find<QPushButton>(view, "pinModeButton"), Qt::LeftButton);
    EXPECT_TRUE(view.viewModel().isUsingPin());
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(view, "pinField"));
    QTest::mouseClick(find<QPushButton>(view, "passwordModeButton"), Qt::LeftButton);
    EXPECT_FALSE(view.viewModel().isUsingPin());
    EXPECT_NE(QApplication::focusWidget(), find<QPushButton>(view, "passwordModeButton")) << "a click does not take the focus";
}

// A cashier at the counter: the PIN is typed straight away whenever the PIN form comes up.
TEST_F(SignInFixture, APinIsTypedStraightAfterThePinFormShows)
{
    RootView root(*h.environment, h.session, h.bus);
    showActive(root);
    ASSERT_EQ(root.screen(), RootScreen::signIn);
    QTest::mouseClick(find<QPushButton>(root, "pinModeButton"), Qt::LeftButton);
    // The PIN is typed straight after the click with no focus set by the test, which proves the
    // PIN field got the focus.
    typeIntoFocus(QStringLiteral("2468"));
    pressOnFocus(Qt::Key_Return);
    ASSERT_EQ(h.session.currentUser(), admin);
    ASSERT_EQ(root.screen(), RootScreen::mainNavigation);

    // Signed out: the new sign-in screen, then the PIN form again.
    QTest::mouseClick(find<QPushButton>(root, "signOutButton"), Qt::LeftButton);
    ASSERT_EQ(root.screen(), RootScreen::signIn);
    QTest::mouseClick(find<QPushButton>(root, "pinModeButton"), Qt::LeftButton);
    auto* pin = find<QLineEdit>(root, "pinField");
    // On the new sign-in screen, the PIN form again puts focus in the PIN field.
    ASSERT_EQ(QApplication::focusWidget(), pin);

    // Return on an empty field: "Incorrect PIN.", as often as it is pressed, with no lock-out.
    for (int i = 0; i < 6; ++i)
        pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(find<QLabel>(root, "loginErrorLabel")->text(), QStringLiteral("Incorrect PIN."));
    // Zero seconds after six empty submissions shows that empty ones do not count towards the
    // lock, which five wrong PINs do reach in the tests below.
    EXPECT_EQ(h.environment->authService().pinLockSecondsRemaining(), 0);

    typeIntoFocus(QStringLiteral("2468"));
    pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(h.session.currentUser(), admin);
    EXPECT_EQ(root.screen(), RootScreen::mainNavigation);
}

TEST_F(SignInFixture, AWrongPinStaysSelectedSoTheNextKeysReplaceIt)
{
    struct Case {
        bool useKeypad;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.useKeypad ? "keypad" : "keyboard");
        h.session.setCurrentUser(nullptr);
        LoginView view(h.environment.get(), h.session);
        showActive(view);
        QTest::mouseClick(find<QPushButton>(view, "pinModeButton"), Qt::LeftButton);
        auto* pin = find<QLineEdit>(view, "pinField");
        // A wrong PIN is typed into the focused field and submitted.
        typeIntoFocus(QStringLiteral("1111"));
        pressOnFocus(Qt::Key_Return);
        EXPECT_EQ(find<QLabel>(view, "loginErrorLabel")->text(), QStringLiteral("Incorrect PIN."));
        ASSERT_EQ(QApplication::focusWidget(), pin);
        EXPECT_EQ(pin->text(), QStringLiteral("1111"));
        // The whole wrong PIN is left selected, so the next digits, typed or tapped on the keypad,
        // replace it instead of adding to it.
        EXPECT_EQ(pin->selectedText(), QStringLiteral("1111"));
        if (c.useKeypad) {
            auto* pad = find<NumericKeypad>(view, "pinPad");
            for (const char* key : {"2", "4", "6", "8"})
                QTest::mouseClick(pad->keyButton(QString::fromLatin1(key)), Qt::LeftButton);
        } else {
            typeIntoFocus(QStringLiteral("2468"));
        }
        EXPECT_EQ(pin->text(), QStringLiteral("2468"));
        pressOnFocus(Qt::Key_Return);
        EXPECT_EQ(h.session.currentUser(), admin);
    }
}

TEST_F(SignInFixture, AScreenThatOpensInPinModeHasTheKeyboardInThePinField)
{
    LoginView view(h.environment.get(), h.session);
    // PIN mode is set on the model before the view is shown, so focus lands in the PIN field when
    // it shows.
    view.viewModel().setIsUsingPin(true);
    showActive(view);
    // typeIntoFocus types wherever focus is, and signing in proves that was the PIN field.
    typeIntoFocus(QStringLiteral("2468"));
    pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(h.session.currentUser(), admin);
}

TEST_F(SignInFixture, PinLockOutShowsInPinModeOnlyAndCountsDown)
{
    // Fixes the time the sign-in code sees, so the test can move it forward by hand.
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    LoginView view(h.environment.get(), h.session);
    showActive(view);
    auto* error = find<QLabel>(view, "loginErrorLabel");
    auto* card = find<QWidget>(view, "card");
    QTest::mouseClick(find<QPushButton>(view, "pinModeButton"), Qt::LeftButton);
    QApplication::processEvents();
    // Geometry is taken before any message shows, to check that the card and the button do not
    // move when the lock message appears.
    const QRect cardBefore = card->geometry();
    const QRect signInBefore = find<QPushButton>(view, "signInButton")->geometry();
    auto* pin = find<QLineEdit>(view, "pinField");
    for (int i = 0; i < 5; ++i) {
        // selectAll makes each wrong PIN replace the previous one, and view.submit() submits
        // without a key press.
        pin->selectAll();
        QTest::keyClicks(pin, QStringLiteral("1111"));
        view.submit();
    }
    EXPECT_TRUE(error->isVisible());
    // The fifth wrong PIN locks PIN sign-in for 30 seconds.
    EXPECT_EQ(error->text(), QStringLiteral("Too many wrong PINs. Try again in 30 seconds."));
    QApplication::processEvents();
    EXPECT_EQ(card->geometry(), cardBefore) << "the card keeps its size when a message appears";
    EXPECT_EQ(find<QPushButton>(view, "signInButton")->geometry(), signInBefore);
    // A named timer drives the countdown; the test calls tickPinLock itself instead of waiting for
    // the timer.
    auto* timer = view.findChild<QTimer*>(QStringLiteral("pinLockTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());

    // With 12 seconds gone, 18 remain.
    clock.advanceSeconds(12);
    view.tickPinLock();
    EXPECT_EQ(error->text(), QStringLiteral("Too many wrong PINs. Try again in 18 seconds."));

    // Password mode hides the PIN lock message, and going back to PIN mode shows it again.
    QTest::mouseClick(find<QPushButton>(view, "passwordModeButton"), Qt::LeftButton);
    EXPECT_FALSE(error->isVisible()) << "the lock-out is about PINs only";
    QTest::mouseClick(find<QPushButton>(view, "pinModeButton"), Qt::LeftButton);
    EXPECT_TRUE(error->isVisible());

    // 12 + 17 = 29 seconds gone, leaving 1, which the message puts in the singular.
    clock.advanceSeconds(17);
    view.tickPinLock();
    EXPECT_EQ(error->text(), QStringLiteral("Too many wrong PINs. Try again in 1 second."));
    // At 30 seconds the lock ends: the message hides and the timer stops.
    clock.advanceSeconds(1);
    view.tickPinLock();
    EXPECT_FALSE(error->isVisible()) << "the message goes when the lock ends";
    EXPECT_FALSE(timer->isActive());
}

// Where a password or PIN is asked, opened for the table below: its field, what its message shows
// and whether the right one let the person through.
struct LockOutPlace {
    // Keeps the view or sheet alive as long as the place and its lambdas are in use.
    std::shared_ptr<QWidget> screen;
    QLineEdit* field = nullptr;
    // For the sign-in screen, an empty string while the error label is hidden; for the approval
    // sheet, the MessageLabel's message.
    std::function<QString()> message;
    // True once the right entry got through: either the admin is signed in, or the approval ran
    // once and the sheet closed.
    std::function<bool()> letThrough;
};

// The store cannot be written (a full disk under the data folder): each wrong password or PIN on
// the sign-in screen and on the approval sheet still counts and the fifth locks, as with room on
// the disk. A save that goes through meanwhile keeps the run's whole count in the store.
TEST_F(SignInFixture, WhenTheStoreCannotBeWrittenTheFifthWrongPasswordOrPinStillLocks)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    // A cashier, used as the signed-in user who asks for approval.
    User* cashier = h.addUser(QStringLiteral("Kofi Mensah"), QStringLiteral("kofi"), QStringLiteral("secret2"), UserRole::cashier);
    // Opens a fresh LoginView for each call; in password mode the username is typed first, so only
    // the password field is left to try.
    const auto signIn = [this](bool pin) {
        h.session.setCurrentUser(nullptr);
        auto view = std::make_shared<LoginView>(h.environment.get(), h.session);
        showActive(*view);
        if (pin) {
            QTest::mouseClick(find<QPushButton>(*view, "pinModeButton"), Qt::LeftButton);
        } else {
            QTest::keyClicks(find<QLineEdit>(*view, "usernameField"), QStringLiteral("ama"));
        }
        auto* error = find<QLabel>(*view, "loginErrorLabel");
        return LockOutPlace{view, find<QLineEdit>(*view, pin ? "pinField" : "passwordField"),
                            [error] { return error->isVisible() ? error->text() : QString(); },
                            [this] { return h.session.currentUser() == admin; }};
    };
    // A shared count, so the perform callback and the letThrough check see the same approvals, and
    // the count outlives the copies of the lambdas.
    auto approved = std::make_shared<int>(0);
    const auto approval = [this, cashier, approved] {
        h.session.setCurrentUser(cashier);
        ApprovalRequest request;
        request.action = AuditAction::priceChange;
        request.summary = QStringLiteral("Rice: ₵120.00 → ₵110.00");
        request.needsPIN = true;
        request.perform = [approved](User*, const QString&) { ++*approved; };
        auto sheet = std::make_shared<ApprovalSheet>(request, h.environment.get());
        sheet->open();
        auto* message = find<MessageLabel>(*sheet, "approvalErrorLabel");
        return LockOutPlace{sheet, find<QLineEdit>(*sheet, "adminPinField"), [message] { return message->message(); },
                            [sheet, approved] { return *approved == 1 && !sheet->isVisible(); }};
    };
    struct Case {
        const char* what;
        std::function<LockOutPlace()> open;
        bool pin;
        QString wrong;
        QString right;
        QString refused;
        QString locked;
        QString key;
    };
    // Each case pairs a place with its wrong and right entry, its refusal and lock messages, and
    // the SignInLock key its count is stored under; the sign-in PIN and the approval PIN use the
    // same key.
    const std::vector<Case> cases{
        {"password", [&] { return signIn(false); }, false, QStringLiteral("wrong"), QStringLiteral("secret1"),
         QStringLiteral("Incorrect username or password."), QStringLiteral("Too many wrong passwords for this username. Try again in 30 seconds."),
         AuthService::passwordLockKey(QStringLiteral("ama"))},
        {"PIN", [&] { return signIn(true); }, true, QStringLiteral("1111"), QStringLiteral("2468"), QStringLiteral("Incorrect PIN."),
         QStringLiteral("Too many wrong PINs. Try again in 30 seconds."), AuthService::pinLockKey()},
        {"the approval sheet's PIN", approval, true, QStringLiteral("9999"), QStringLiteral("2468"),
         QStringLiteral("That isn't an admin's PIN. Ask an admin to enter theirs."), QStringLiteral("Too many wrong PINs. Try again in 30 seconds."),
         AuthService::pinLockKey()},
    };
    // Reads the stored count of failed attempts for a key straight from the context, giving 0 when
    // no SignInLock row exists.
    const auto storedAttempts = [this](const QString& key) {
        const SignInLock* lock = h.context().first<SignInLock>(FetchDescriptor<SignInLock>{}.where("key", key));
        return lock ? lock->failedAttempts() : 0;
    };
    // All cases run against the same harness, so the two PIN cases share a count; each case ends
    // with a success that brings the count back to 0 before the next case starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LockOutPlace place = c.open();
        QLineEdit* field = place.field;
        ASSERT_NE(field, nullptr);
        const auto attempt = [&](const QString& text, bool storeWritable) {
            // When the store is not writable, the next save throws a StoreError with a full-disk
            // message instead of writing.
            if (!storeWritable)
                h.context().failNextSaveAtStatement(1, [] { throw StoreError(QStringLiteral("The store could not be saved: database or disk is full")); });
            ScreenTest::retype(field, text, true);
            h.context().failNextSaveAtStatement(0);
        };

        // Only the fourth wrong attempt's save goes through (i == 4), so the first three counts
        // are held in memory until then.
        for (int i = 1; i <= 4; ++i) {
            attempt(c.wrong, i == 4);
            EXPECT_EQ(place.message(), c.refused) << "wrong attempt " << i;
        }
        // The one successful save wrote 4, not 1, so the counts from the failed saves were kept
        // and written together.
        EXPECT_EQ(storedAttempts(c.key), 4) << "the save that went through kept the run's count";
        attempt(c.wrong, false);
        EXPECT_EQ(place.message(), c.locked) << "the fifth locks though its save failed";
        // The fifth attempt's save failed and left the store at 4, yet the lock applies.
        EXPECT_EQ(storedAttempts(c.key), 4);
        if (c.pin) {
            // Only the PIN cases check the seconds remaining, which show the full 30.
            EXPECT_EQ(h.environment->authService().pinLockSecondsRemaining(), 30);
        }
        // The right entry, whose save also fails, is refused while the lock lasts.
        attempt(c.right, false);
        EXPECT_EQ(place.message(), c.locked) << "even the right one is refused while locked";
        EXPECT_FALSE(place.letThrough());

        // After 30 seconds the lock has run out, and the right entry gets through with a writable
        // store.
        clock.advanceSeconds(30);
        attempt(c.right, true);
        EXPECT_TRUE(place.letThrough());
        EXPECT_EQ(storedAttempts(c.key), 0) << "success clears the count";
    }
}
