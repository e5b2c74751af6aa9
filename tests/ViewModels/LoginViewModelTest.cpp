/*
 * Tests LoginViewModel::submit against an environment with an auth service and a SessionStore. The
 * tests cover password and PIN modes, error texts, lock-outs timed by a FixedClock, PIN-pad keys,
 * the title, change signals, and running the check on a task runner. Each test gets a fresh store,
 * environment, session and view model, plus the cashier created in SetUp with password "secret1"
 * and PIN "0123". A successful submit sets the session's current user and clears the secret typed.
 * A failed one keeps the secret and sets errorMessage.
 */
#include "ViewModels/LoginViewModel.h"

#include "Models/AppSettings.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Services/ShellTestStore.h"
#include "Services/TaskRunner.h"
#include "support/HeldTaskRunner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

class LoginViewModelTest : public ::testing::Test {
protected:
    ShellTestStore store;
    // Built from store.context, so store must be declared first: members are initialised in
    // declaration order.
    AppEnvironment env{store.context};
    SessionStore session;
    LoginViewModel vm;
    // Null until SetUp creates the user.
    User* ama = nullptr;

    void SetUp() override
    {
        ama = env.authService().createUser(QStringLiteral("Ama"), QStringLiteral("ama"), QStringLiteral("secret1"), UserRole::cashier,
                                           QStringLiteral("0123"));
    }
};

TEST_F(LoginViewModelTest, EmptyFieldsGiveTheCredentialsMessage)
{
    vm.submit(&env, session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Incorrect username or password."));
    EXPECT_EQ(session.currentUser(), nullptr);
}

TEST_F(LoginViewModelTest, WrongThenRightPassword)
{
    // The padded, upper-case username still signs in later in this test, and the field keeps the
    // text as typed.
    vm.setUsername(QStringLiteral(" AMA "));
    vm.setPassword(QStringLiteral("nope"));
    vm.submit(&env, session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Incorrect username or password."));
    // A wrong password stays in the field so it can be corrected.
    EXPECT_EQ(vm.password(), QStringLiteral("nope"));

    vm.setPassword(QStringLiteral("secret1"));
    vm.submit(&env, session);
    EXPECT_FALSE(vm.errorMessage().has_value());
    EXPECT_EQ(session.currentUser(), ama);
    EXPECT_TRUE(vm.password().isEmpty());
    EXPECT_EQ(vm.username(), QStringLiteral(" AMA "));
}

TEST_F(LoginViewModelTest, PinModeAndSwitchingModesKeepsTextsAndError)
{
    vm.setIsUsingPin(true);
    vm.setPin(QStringLiteral("9999"));
    vm.setUsername(QStringLiteral("ama"));
    vm.submit(&env, session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Incorrect PIN."));
    EXPECT_EQ(vm.pin(), QStringLiteral("9999"));

    // Switching modes leaves the error and both texts as they were.
    vm.setIsUsingPin(false);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Incorrect PIN."));
    EXPECT_EQ(vm.pin(), QStringLiteral("9999"));
    EXPECT_EQ(vm.username(), QStringLiteral("ama"));

    vm.setIsUsingPin(true);
    vm.setPin(QStringLiteral("0123"));
    vm.submit(&env, session);
    EXPECT_EQ(session.currentUser(), ama);
    EXPECT_TRUE(vm.pin().isEmpty());
    EXPECT_FALSE(vm.errorMessage().has_value());
}

TEST_F(LoginViewModelTest, DisabledAccountAndLockOutMessages)
{
    // The fixed clock makes the lock-out countdown exact; the last test advances it 5 seconds and
    // the text goes from 30 to 25.
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    // A disabled account is refused with its own message even though the PIN is right.
    env.authService().setActive(*ama, false, nullptr);
    vm.setIsUsingPin(true);
    vm.setPin(QStringLiteral("0123"));
    vm.submit(&env, session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("This account has been disabled. See an admin."));
    EXPECT_EQ(session.currentUser(), nullptr);

    vm.setPin(QStringLiteral("1111"));
    // Five wrong PINs in a row bring the lock-out message.
    for (int i = 0; i < 5; ++i)
        vm.submit(&env, session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Too many wrong PINs. Try again in 30 seconds."));
}

TEST_F(LoginViewModelTest, WithoutEnvironmentSubmitDoesNothing)
{
    vm.setErrorMessage(QStringLiteral("old"));
    // With no environment, submit changes nothing, not even the old error.
    vm.submit(nullptr, session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("old"));
}

TEST_F(LoginViewModelTest, PinPadKeysAndTitle)
{
    // The keys give "073": the third key removes the "1" typed before it, and "." and "x" add
    // nothing.
    for (const char* key : {"0", "1", "\xE2\x8C\xAB", "7", ".", "x", "3"})
        vm.tapPinKey(QString::fromUtf8(key));
    EXPECT_EQ(vm.pin(), QStringLiteral("073"));
    vm.setPin(QString());
    // Pressing that key on an empty PIN leaves it empty rather than failing.
    vm.tapPinKey(QStringLiteral("\u232B"));
    EXPECT_TRUE(vm.pin().isEmpty());

    // Null settings give a fixed default title; settings with an empty business name give an empty
    // title.
    EXPECT_EQ(LoginViewModel::title(nullptr), QStringLiteral("Merovant"));
    AppSettings* s = env.loadOrCreateSettings();
    s->setBusinessName(QString());
    EXPECT_EQ(LoginViewModel::title(s), QString());
}

TEST_F(LoginViewModelTest, FieldsSignalOnlyOnChange)
{
    QSignalSpy user(&vm, &LoginViewModel::usernameChanged);
    QSignalSpy mode(&vm, &LoginViewModel::isUsingPinChanged);
    vm.setUsername(QStringLiteral("a"));
    vm.setUsername(QStringLiteral("a"));
    vm.setIsUsingPin(false);
    // Setting the same value twice signals once, and setting the mode it already has signals
    // nothing.
    EXPECT_EQ(user.count(), 1);
    EXPECT_EQ(mode.count(), 0);
}

TEST_F(LoginViewModelTest, HashingRunsOnTheTaskRunnerAndOneAttemptRunsAtATime)
{
    // HeldTaskRunner keeps started work until finish(), so the signing-in state can be seen in
    // between; started counts the starts.
    HeldTaskRunner runner;
    env.setTaskRunner(&runner);
    QSignalSpy finished(&vm, &LoginViewModel::signInFinished);
    vm.setUsername(QStringLiteral("ama"));
    vm.setPassword(QStringLiteral("secret1"));
    vm.submit(&env, session);
    EXPECT_TRUE(vm.isSigningIn());
    EXPECT_EQ(session.currentUser(), nullptr);
    // A second press while the first is checked starts nothing.
    vm.submit(&env, session);
    EXPECT_EQ(runner.started, 1);

    runner.finish();
    EXPECT_FALSE(vm.isSigningIn());
    EXPECT_EQ(session.currentUser(), ama);
    ASSERT_EQ(finished.count(), 1);
    // signInFinished carries true as its first argument when the sign-in succeeded.
    EXPECT_TRUE(finished.at(0).at(0).toBool());
}

TEST_F(LoginViewModelTest, APasswordLockOutIsShownWithoutHashing)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    vm.setUsername(QStringLiteral("ama"));
    vm.setPassword(QStringLiteral("nope"));
    for (int i = 0; i < 5; ++i)
        vm.submit(&env, session);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Too many wrong passwords for this username. Try again in 30 seconds."));
    HeldTaskRunner runner;
    env.setTaskRunner(&runner);
    vm.setPassword(QStringLiteral("secret1"));
    clock.advanceSeconds(5);
    vm.submit(&env, session);
    // The lock-out is checked before any hashing, so the runner is never started.
    EXPECT_EQ(runner.started, 0);
    EXPECT_FALSE(vm.isSigningIn());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Too many wrong passwords for this username. Try again in 25 seconds."));
}
