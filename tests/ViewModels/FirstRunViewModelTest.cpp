/*
 * Exercises the first-run form, which creates the first administrator and the business settings.
 * Each test fills the five fields through fill, then calls create with an AppEnvironment over a
 * ShellTestStore and a SessionStore. It then checks errorMessage, what the store holds and who is
 * signed in. The cases cover the order of the validation messages and the message clearing once
 * its fields are fixed. They also cover the trimmed and lower-cased values that get saved, a
 * missing environment, and a save that fails part way.
 */
#include "ViewModels/FirstRunViewModel.h"

#include "Models/AppSettings.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Services/ShellTestStore.h"

#include <gtest/gtest.h>

namespace {

// The raw field texts, in the order fill sets them, decoded as UTF-8 so cases can hold spaces and
// line breaks.
struct Form {
    const char* business;
    const char* name;
    const char* username;
    const char* password;
    const char* confirm;
};

void fill(FirstRunViewModel& vm, const Form& f)
{
    vm.setBusinessName(QString::fromUtf8(f.business));
    vm.setAdminName(QString::fromUtf8(f.name));
    vm.setAdminUsername(QString::fromUtf8(f.username));
    vm.setAdminPassword(QString::fromUtf8(f.password));
    vm.setConfirmPassword(QString::fromUtf8(f.confirm));
}

} // namespace

TEST(FirstRunViewModel, ValidationMessagesInOrderAndNothingWritten)
{
    ShellTestStore store;
    AppEnvironment env(store.context);
    SessionStore session;
    const QString names = QStringLiteral("Enter a business name, your name, and a username.");
    const QString shortPw = QStringLiteral("Password must be at least 6 characters.");
    const QString mismatch = QStringLiteral("Passwords don't match.");
    struct Case {
        Form form;
        QString message;
    };
    // Cases are ordered by which check trips first. A blank or whitespace-only business, name or
    // username gives the names message before the passwords are looked at. A password under six
    // characters wins over a mismatch, as with 12345 against 99999. A trailing space in the
    // confirmation counts as a mismatch, so passwords are compared untrimmed.
    const Case cases[] = {
        {{"", "", "", "", ""}, names},
        {{"   ", "Ama", "ama", "secret1", "secret1"}, names},
        {{"Shop", " \n", "ama", "secret1", "secret1"}, names},
        {{"Shop", "Ama", "", "secret1", "secret1"}, names},
        {{"Shop", "Ama", "ama", "12345", "12345"}, shortPw},
        {{"Shop", "Ama", "ama", "12345", "99999"}, shortPw},
        {{"Shop", "Ama", "ama", "123456", "123457"}, mismatch},
        {{"Shop", "Ama", "ama", "secret1", "secret1 "}, mismatch},
    };
    for (const Case& c : cases) {
        FirstRunViewModel vm;
        fill(vm, c.form);
        EXPECT_FALSE(vm.create(&env, session));
        EXPECT_EQ(vm.errorMessage(), c.message) << c.form.business << "/" << c.form.password;
    }
    // After every rejected case nothing was written and nobody is signed in, so validation runs
    // before any store change.
    EXPECT_EQ(store.context.count<User>(), 0);
    EXPECT_EQ(store.context.count<AppSettings>(), 0);
    EXPECT_EQ(session.currentUser(), nullptr);
}

TEST(FirstRunViewModel, AMessageGoesOnceItsFieldsAreCorrected)
{
    ShellTestStore store;
    AppEnvironment env(store.context);
    SessionStore session;
    FirstRunViewModel vm;
    // Two faults at once: the name is empty and the password has five characters.
    fill(vm, {"Shop", "", "ama", "12345", "12345"});
    EXPECT_FALSE(vm.create(&env, session));
    ASSERT_TRUE(vm.errorMessage().has_value());
    vm.setAdminPassword(QStringLiteral("secret1"));
    // Editing a field re-checks the form, so the message stays while any fault remains.
    EXPECT_TRUE(vm.errorMessage().has_value()) << "the name is still missing";
    vm.setAdminName(QStringLiteral("Ama"));
    EXPECT_FALSE(vm.errorMessage().has_value());

    // A cleared message does not mean the form passes: the password is now secret1 but the
    // confirmation is still 12345 from fill.
    EXPECT_FALSE(vm.create(&env, session));
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Passwords don't match."));
    vm.setConfirmPassword(QStringLiteral("secret"));
    EXPECT_TRUE(vm.errorMessage().has_value());
    vm.setConfirmPassword(QStringLiteral("secret1"));
    EXPECT_FALSE(vm.errorMessage().has_value());
    EXPECT_EQ(store.context.count<User>(), 0);
}

TEST(FirstRunViewModel, CreatesTheFirstAdministratorAndSignsIn)
{
    ShellTestStore store;
    AppEnvironment env(store.context);
    SessionStore session;
    FirstRunViewModel vm;
    // Business, name and username are trimmed, the username's newline included, and the username
    // is lower-cased. The password is not trimmed, so six spaces meet the six-character minimum.
    fill(vm, {"  Kofi's Shop ", " Kofi Boateng ", "  KofiB\n", "      ", "      "});  // six spaces pass
    ASSERT_TRUE(vm.create(&env, session));
    EXPECT_FALSE(vm.errorMessage().has_value());

    ASSERT_EQ(store.context.count<User>(), 1);
    User* admin = store.context.first<User>();
    EXPECT_EQ(admin->name(), QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(admin->username(), QStringLiteral("kofib"));
    EXPECT_EQ(admin->roleRaw(), QStringLiteral("admin"));
    EXPECT_TRUE(admin->isActive());
    // The first administrator gets no PIN, only a password.
    EXPECT_FALSE(admin->pin().has_value());
    EXPECT_EQ(admin->passwordSalt().size(), 24);
    EXPECT_EQ(session.currentUser(), admin);
    ASSERT_NE(session.settings(), nullptr);
    EXPECT_EQ(session.settings()->businessName(), QStringLiteral("Kofi's Shop"));
    // Nothing is left pending, so create saved what it wrote.
    EXPECT_FALSE(store.context.hasChanges());
    // The account signs in later whatever the case of its name.
    EXPECT_EQ(env.authService().login(QStringLiteral("KOFIB"), QStringLiteral("      ")), admin);
}

TEST(FirstRunViewModel, WithoutEnvironmentNothingHappens)
{
    SessionStore session;
    FirstRunViewModel vm;
    fill(vm, {"Shop", "Ama", "ama", "secret1", "secret1"});
    // With no environment, create returns false and sets no message.
    EXPECT_FALSE(vm.create(nullptr, session));
    EXPECT_FALSE(vm.errorMessage().has_value());
}

TEST(FirstRunViewModel, AFailedSaveShowsTheStoreMessageAndSignsNobodyIn)
{
    ShellTestStore store;
    AppEnvironment env(store.context);
    SessionStore session;
    FirstRunViewModel vm;
    fill(vm, {"Shop", "Ama", "ama", "secret1", "secret1"});
    // The settings are loaded before create so the rollback can be seen on an object the test
    // already holds.
    AppSettings* settings = env.loadOrCreateSettings();
    // The next save is made to fail at its statement 1.
    store.context.failNextSaveAtStatement(1);
    EXPECT_FALSE(vm.create(&env, session));
    // The failed change is rolled back rather than left pending.
    EXPECT_EQ(settings->businessName(), QStringLiteral("My Retail Store"));
    ASSERT_TRUE(vm.errorMessage().has_value());
    EXPECT_FALSE(vm.errorMessage()->isEmpty());
    // No user survives the failed save, and the session stays signed out.
    EXPECT_EQ(store.context.count<User>(), 0);
    EXPECT_EQ(session.currentUser(), nullptr);
}
