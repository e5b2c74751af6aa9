#include "App/ShellHarness.h"
#include "Components/NumericKeypad.h"
#include "Views/Login/LoginView.h"
#include "ViewModels/LoginViewModel.h"
#include "Views/Navigation/RootView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct SignInFixture : ::testing::Test {
    void SetUp() override
    {
        admin = h.addUser(QStringLiteral("Ama Owusu"), QStringLiteral("ama"), QStringLiteral("secret1"), UserRole::admin,
                          QStringLiteral("2468"));
    }
    template <class T> T* find(QWidget& root, const char* name) { return root.findChild<T*>(QString::fromLatin1(name)); }

    ShellHarness h;
    User* admin = nullptr;
};

} // namespace

TEST_F(SignInFixture, WrongPasswordShowsTheMessageThenTheRightOneOpensTheNavigation)
{
    RootView root(*h.environment, h.session, h.bus);
    showActive(root);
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
    EXPECT_EQ(password->text(), QStringLiteral("wrong"));
    EXPECT_EQ(root.screen(), RootScreen::signIn);

    // Escape clears the password and the message.
    pressOnFocus(Qt::Key_Escape);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_FALSE(error->isVisible());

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
    QTest::keyClick(find<QLineEdit>(view, "usernameField"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(find<QLabel>(view, "loginErrorLabel")->text(), QStringLiteral("Incorrect username or password."));

    QTest::mouseClick(find<QPushButton>(view, "signInButton"), Qt::LeftButton);
    EXPECT_TRUE(find<QLabel>(view, "loginErrorLabel")->isVisible());
    EXPECT_EQ(h.session.currentUser(), nullptr);
}

TEST_F(SignInFixture, PinModeSignsInByKeyboardAndByKeypad)
{
    struct Case {
        bool useKeypad;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        h.session.setCurrentUser(nullptr);
        LoginView view(h.environment.get(), h.session);
        showActive(view);
        auto* pinMode = find<QPushButton>(view, "pinModeButton");
        pinMode->setFocus();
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
        view.viewModel().setPin(QString());

        if (c.useKeypad) {
            auto* pad = find<NumericKeypad>(view, "pinPad");
            for (const char* key : {"2", "4", "6", "9"})
                QTest::mouseClick(pad->keyButton(QString::fromLatin1(key)), Qt::LeftButton);
            QTest::mouseClick(pad->keyButton(QString(NumericKeypad::eraseKey)), Qt::LeftButton);
            QTest::mouseClick(pad->keyButton(QStringLiteral("8")), Qt::LeftButton);
            EXPECT_EQ(pin->text(), QStringLiteral("2468"));
            QTest::mouseClick(find<QPushButton>(view, "signInButton"), Qt::LeftButton);
        } else {
            QTest::keyClicks(pin, QStringLiteral("2468"));
            QTest::keyClick(pin, Qt::Key_Return);
        }
        EXPECT_EQ(h.session.currentUser(), admin) << (c.useKeypad ? "keypad" : "keyboard");
        EXPECT_TRUE(pin->text().isEmpty());
    }
}

TEST_F(SignInFixture, SwitchingModeKeepsTheErrorAndTheTexts)
{
    LoginView view(h.environment.get(), h.session);
    showActive(view);
    QTest::mouseClick(find<QPushButton>(view, "pinModeButton"), Qt::LeftButton);
    QTest::keyClicks(find<QLineEdit>(view, "pinField"), QStringLiteral("0000"));
    QTest::keyClick(find<QLineEdit>(view, "pinField"), Qt::Key_Return);
    QTest::mouseClick(find<QPushButton>(view, "passwordModeButton"), Qt::LeftButton);
    EXPECT_FALSE(view.viewModel().isUsingPin());
    EXPECT_TRUE(find<QLabel>(view, "loginErrorLabel")->isVisible());
    EXPECT_EQ(find<QLabel>(view, "loginErrorLabel")->text(), QStringLiteral("Incorrect PIN."));
    EXPECT_EQ(view.viewModel().pin(), QStringLiteral("0000"));
}

TEST_F(SignInFixture, TitleIsTheBusinessNameOrMerovant)
{
    LoginView view(h.environment.get(), h.session);
    auto* title = find<QLabel>(view, "loginTitle");
    EXPECT_EQ(title->text(), QStringLiteral("Merovant"));
    AppSettings* settings = h.settings();
    settings->setBusinessName(QStringLiteral("Adjoa Beauty"));
    h.session.setSettings(settings);
    EXPECT_EQ(title->text(), QStringLiteral("Adjoa Beauty"));
    EXPECT_EQ(find<QLabel>(view, "loginSubtitle")->text(), QStringLiteral("Sign in to open the till"));
}

TEST_F(SignInFixture, SignOutReturnsToTheSignInScreenWithEmptyFields)
{
    RootView root(*h.environment, h.session, h.bus);
    showActive(root);
    QTest::keyClicks(find<QLineEdit>(root, "usernameField"), QStringLiteral("AMA"));
    QTest::keyClicks(find<QLineEdit>(root, "passwordField"), QStringLiteral("secret1"));
    QTest::keyClick(find<QLineEdit>(root, "passwordField"), Qt::Key_Return);
    ASSERT_EQ(root.screen(), RootScreen::mainNavigation);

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

    // Space on "Quick PIN" switches; from there Tab and Shift+Tab still reach "Password".
    find<QPushButton>(view, "pinModeButton")->setFocus();
    pressOnFocus(Qt::Key_Space);
    ASSERT_TRUE(view.viewModel().isUsingPin());
    EXPECT_TRUE(find<QPushButton>(view, "pinModeButton")->isChecked());
    EXPECT_FALSE(find<QPushButton>(view, "passwordModeButton")->isChecked());
    EXPECT_EQ(tabRound(), (QStringList{"pinField", "signInButton", "passwordModeButton", "pinModeButton", "pinField"}));
    pressOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    pressOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), QStringLiteral("passwordModeButton"));
    pressOnFocus(Qt::Key_Space);
    EXPECT_FALSE(view.viewModel().isUsingPin());
    EXPECT_TRUE(find<QPushButton>(view, "passwordModeButton")->isChecked());

    // Pressing the segment already chosen leaves it chosen.
    pressOnFocus(Qt::Key_Space);
    EXPECT_FALSE(view.viewModel().isUsingPin());
    EXPECT_TRUE(find<QPushButton>(view, "passwordModeButton")->isChecked());
    EXPECT_FALSE(find<QPushButton>(view, "pinModeButton")->isChecked());
}
