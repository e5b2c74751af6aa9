/*
 * Exercises the account management part of SettingsViewModel: the new-account form, the active
 * switch, and the PIN and password sheets. Each test builds an AccountsFixture, a saved settings
 * store with a signed-in administrator and a view model bound to its environment and session. The
 * tests work the view model only through its setters and through actions such as createUser(),
 * setActive(), savePin() and savePassword(). Each refusal is checked for its exact message, for
 * leaving the typed text in place and for leaving no pending change in the context. Injected save
 * failures check that each action undoes its own edit, so a retry starts clean, and logins through
 * the auth service confirm what was actually stored.
 */
#include "ViewModels/SettingsViewModel.h"

#include "Services/AuthServicing.h"
#include "ViewModels/SettingsTestStore.h"

#include <gtest/gtest.h>

namespace {

// Messages are compared word for word, so any change to the view model's wording must be made here
// too.
const QString kAccountsRequired = QStringLiteral("Name, username, and a password of at least 6 characters are required.");
const QString kAccountsPinFormat = QStringLiteral("A PIN is 4 to 6 digits.");
const QString kAccountsPinInUse = QStringLiteral("Someone else already has that PIN. Choose another.");
const QString kAccountsSelf = QStringLiteral(
    "You can't deactivate the account you're signed in with — that would lock you out. Sign in as another admin to do it.");

// Deriving from the store means the store, environment and session exist before vm is built with
// their addresses.
struct AccountsFixture : SettingsTestStore {
    SettingsViewModel vm{&env, &session};

    // Every field is set on each call, so a case never inherits a previous case's PIN or role.
    void fill(const QString& name, const QString& username, const QString& password, const QString& pin = QString(),
              UserRole role = UserRole::cashier)
    {
        vm.setNewUserName(name);
        vm.setNewUsername(username);
        vm.setNewPassword(password);
        vm.setNewPin(pin);
        vm.setNewRole(role);
    }
    // Searches the view model's list for an exact username match and returns nullptr when there is
    // none. Usernames are stored lowercase, so callers pass lowercase.
    User* named(const QString& username)
    {
        for (User* u : vm.users())
            if (u->username() == username)
                return u;
        return nullptr;
    }
};

} // namespace

TEST(SettingsViewModel, CreateUserRefusalsLeaveTheFormAsTyped)
{
    AccountsFixture f;
    // The account is made switched off and then given a PIN, so the matching case shows that an
    // inactive account still keeps its PIN from newcomers.
    f.user(QStringLiteral("Kwame"), UserRole::cashier, std::nullopt, false);
    User* away = f.named("kwame");
    f.env.authService().setPin(QStringLiteral("4321"), *away); // held by a switched-off account
    struct Case {
        const char* what;
        QString name, username, password, pin;
        QString message;
    };
    // The accented password is five e's, each followed by a combining accent: ten code units but
    // five characters, and its refusal shows the length rule counts characters. The last case
    // shows that usernames are trimmed and then compared with the administrator's regardless of
    // case.
    const Case cases[] = {
        {"no name", "", "abena", "secret1", "", kAccountsRequired},
        {"name of blanks", "   ", "abena", "secret1", "", kAccountsRequired},
        {"username of blanks", "Abena", "   ", "secret1", "", kAccountsRequired},
        {"five characters", "Abena", "abena", "abcde", "", kAccountsRequired},
        {"five characters with accents", "Abena", "abena", "e\u0301e\u0301e\u0301e\u0301e\u0301", "", kAccountsRequired},
        {"pin too short", "Abena", "abena", "secret1", "123", kAccountsPinFormat},
        {"pin with a space inside", "Abena", "abena", "secret1", "12 34", kAccountsPinFormat},
        {"pin with a letter", "Abena", "abena", "secret1", "12a4", kAccountsPinFormat},
        {"pin too long", "Abena", "abena", "secret1", "1234567", kAccountsPinFormat},
        {"pin of a switched-off account", "Abena", "abena", "secret1", "4321", kAccountsPinInUse},
        {"username taken in another case", "Efua Two", " EFUA ", "secret1", "", QStringLiteral("That username is already taken.")},
    };
    // Refusals must add no account, and the count is compared only after every case has run.
    const std::size_t before = f.vm.users().size();
    for (const Case& c : cases) {
        f.fill(c.name, c.username, c.password, c.pin);
        EXPECT_FALSE(f.vm.createUser()) << c.what;
        // ASSERT stops the test here, so the dereference that follows never reads an empty
        // optional.
        ASSERT_TRUE(f.vm.errorMessage()) << c.what;
        EXPECT_EQ(*f.vm.errorMessage(), c.message) << c.what;
        // The form keeps the raw text, blanks included, so the user can correct it rather than
        // retype it.
        EXPECT_EQ(f.vm.newUserName(), c.name) << c.what;
        EXPECT_EQ(f.vm.newUsername(), c.username) << c.what;
        EXPECT_EQ(f.vm.newPassword(), c.password) << c.what;
        EXPECT_EQ(f.vm.newPin(), c.pin) << c.what;
    }
    EXPECT_EQ(f.vm.users().size(), before);
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(SettingsViewModel, CreateUserStoresTheAccountAndEmptiesTheForm)
{
    AccountsFixture f;
    // The username and PIN carry blanks and the username has capitals, which shows which fields
    // are trimmed or lowercased and which are kept as typed.
    f.fill(QStringLiteral("Abena Boateng"), QStringLiteral("  Abena.B "), QStringLiteral(" pass 1"), QStringLiteral(" 2468 "),
           UserRole::admin);
    ASSERT_TRUE(f.vm.createUser());
    User* abena = f.named("abena.b");
    ASSERT_TRUE(abena);
    EXPECT_EQ(abena->name(), "Abena Boateng");
    EXPECT_TRUE(abena->isAdmin());
    EXPECT_TRUE(abena->isActive());
    EXPECT_EQ(SettingsViewModel::pinStateText(*abena), "PIN set");
    EXPECT_EQ(SettingsViewModel::detailText(*abena), "abena.b · Admin");
    // The password is used exactly as typed, spaces included; the PIN without its blanks.
    EXPECT_EQ(f.env.authService().login(QStringLiteral("ABENA.B"), QStringLiteral(" pass 1")), abena);
    EXPECT_EQ(f.env.authService().login(QStringLiteral("2468")), abena);
    EXPECT_FALSE(f.vm.errorMessage());
    EXPECT_TRUE(f.vm.newUserName().isEmpty());
    EXPECT_TRUE(f.vm.newUsername().isEmpty());
    EXPECT_TRUE(f.vm.newPassword().isEmpty());
    EXPECT_TRUE(f.vm.newPin().isEmpty());
    // The role isn't part of the reset, so it stays as last chosen.
    EXPECT_EQ(f.vm.newRole(), UserRole::admin);
    EXPECT_FALSE(f.ctx.hasChanges());

    // A PIN of blanks means none.
    f.fill(QStringLiteral("Yaw"), QStringLiteral("yaw"), QStringLiteral("secret"), QStringLiteral("   "));
    ASSERT_TRUE(f.vm.createUser());
    EXPECT_EQ(SettingsViewModel::pinStateText(*f.named("yaw")), "No PIN");
    EXPECT_EQ(SettingsViewModel::detailText(*f.named("yaw")), "yaw · Cashier");
}

TEST(SettingsViewModel, AFailedSaveOfCreateUserLeavesNoAccountSoARetryMakesOne)
{
    AccountsFixture f;
    const std::size_t before = f.vm.users().size();
    f.fill(QStringLiteral("Esi"), QStringLiteral("esi"), QStringLiteral("secret1"));
    // The first statement of the next save fails, which must leave neither a stored account nor a
    // pending one in the context.
    f.ctx.failNextSaveAtStatement(1);
    EXPECT_FALSE(f.vm.createUser());
    ASSERT_TRUE(f.vm.errorMessage());
    EXPECT_EQ(*f.vm.errorMessage(), "The store could not be saved: simulated write failure.");
    EXPECT_EQ(f.vm.users().size(), before);
    // The form is kept, so the retry below sends the same fields unchanged.
    EXPECT_EQ(f.vm.newUsername(), "esi");

    // The retry adds exactly one account, proving the failed attempt left nothing behind to
    // collide with.
    EXPECT_TRUE(f.vm.createUser());
    EXPECT_EQ(f.vm.users().size(), before + 1);
}

TEST(SettingsViewModel, WhoMayBeSwitchedOff)
{
    AccountsFixture f;
    User* otherAdmin = f.user(QStringLiteral("Kofi"), UserRole::admin);
    User* cashier = f.user(QStringLiteral("Ama"), UserRole::cashier);
    // Signed in means the session's current user, not merely any administrator.
    EXPECT_TRUE(f.vm.isSignedIn(*f.admin));
    EXPECT_FALSE(f.vm.isSignedIn(*otherAdmin));

    // Your own account stays on.
    f.vm.setActive(*f.admin, false);
    // The refusal leaves the flag untouched and sets the lockout message.
    EXPECT_TRUE(f.admin->isActive());
    ASSERT_TRUE(f.vm.errorMessage());
    EXPECT_EQ(*f.vm.errorMessage(), kAccountsSelf);

    // Any other account, administrators included; success leaves the message as it was.
    f.vm.setActive(*otherAdmin, false);
    f.vm.setActive(*cashier, false);
    EXPECT_FALSE(otherAdmin->isActive());
    EXPECT_FALSE(cashier->isActive());
    // Successful switches don't clear the earlier message.
    EXPECT_EQ(*f.vm.errorMessage(), kAccountsSelf);
    f.vm.setActive(*cashier, true);
    EXPECT_TRUE(cashier->isActive());
    EXPECT_FALSE(f.ctx.hasChanges());

    // A failed save is shown and the switch goes back.
    f.ctx.failNextSaveAtStatement(1);
    f.vm.setActive(*cashier, false);
    // The flag reverts and the context is rolled back, so another action can't save the failed
    // change later.
    EXPECT_TRUE(cashier->isActive());
    EXPECT_EQ(*f.vm.errorMessage(), "The store could not be saved: simulated write failure.");
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(SettingsViewModel, SetPinSheet)
{
    AccountsFixture f;
    User* cashier = f.user(QStringLiteral("Ama"), UserRole::cashier);
    // The administrator holds 1111, so offering that PIN for the cashier must be refused as
    // already in use.
    f.env.authService().setPin(QStringLiteral("1111"), *f.admin);

    f.vm.openPinSheet(*cashier);
    EXPECT_EQ(f.vm.pinUser(), cashier);
    EXPECT_EQ(SettingsViewModel::pinSheetTitle(*cashier), "PIN for Ama");
    EXPECT_EQ(SettingsViewModel::pinSheetExplanation(*cashier),
              "A PIN of 4 to 6 digits signs Ama in with Quick PIN. Leave it blank to remove the PIN.");
    EXPECT_EQ(SettingsViewModel::pinSheetExplanation(*f.admin),
              "A PIN of 4 to 6 digits signs Efua Owusu in with Quick PIN and approves cashiers' actions at the till. Leave it blank "
              "to remove the PIN.");

    struct Case {
        QString typed;
        std::optional<QString> message;
    };
    // One in-use case and two format cases: an inner space, and too few digits.
    const Case cases[] = {{"1111", kAccountsPinInUse}, {"12 34", kAccountsPinFormat}, {"12", kAccountsPinFormat}};
    for (const Case& c : cases) {
        f.vm.setPinText(c.typed);
        EXPECT_FALSE(f.vm.savePin()) << c.typed.toStdString();
        EXPECT_EQ(f.vm.pinMessage(), c.message) << c.typed.toStdString();
        EXPECT_EQ(f.vm.pinUser(), cashier);
        // A refusal keeps the sheet on the same user with the typed text intact.
        EXPECT_EQ(f.vm.pinText(), c.typed);
    }
    // Cancelling closes the sheet without saving, so the cashier still has no PIN.
    f.vm.cancelPinSheet();
    EXPECT_EQ(f.vm.pinUser(), nullptr);
    EXPECT_FALSE(cashier->pin());

    // Opens afresh; blanks around the digits go.
    f.vm.openPinSheet(*cashier);
    // Reopening the sheet clears the previous text and message.
    EXPECT_TRUE(f.vm.pinText().isEmpty());
    EXPECT_FALSE(f.vm.pinMessage());
    f.vm.setPinText(QStringLiteral(" 2580\t"));
    // The PIN is trimmed to 2580 and saved, and the sheet closes by clearing pinUser.
    EXPECT_TRUE(f.vm.savePin());
    EXPECT_EQ(f.vm.pinUser(), nullptr);
    EXPECT_EQ(SettingsViewModel::pinStateText(*cashier), "PIN set");
    EXPECT_EQ(f.env.authService().login(QStringLiteral("2580")), cashier);

    // Its own PIN again is fine; empty removes it.
    f.vm.openPinSheet(*cashier);
    f.vm.setPinText(QStringLiteral("2580"));
    // The uniqueness check leaves out the sheet's own user, so keeping the same PIN is accepted.
    EXPECT_TRUE(f.vm.savePin());
    f.vm.openPinSheet(*cashier);
    // The freshly opened sheet has empty text, and saving it removes the PIN.
    EXPECT_TRUE(f.vm.savePin());
    EXPECT_EQ(SettingsViewModel::pinStateText(*cashier), "No PIN");

    // A failed save keeps the sheet open with the message, and the PIN as it was.
    f.vm.openPinSheet(*cashier);
    f.vm.setPinText(QStringLiteral("9753"));
    f.ctx.failNextSaveAtStatement(1);
    EXPECT_FALSE(f.vm.savePin());
    EXPECT_EQ(f.vm.pinMessage(), "The store could not be saved: simulated write failure.");
    // The PIN stays absent and nothing is left pending.
    EXPECT_FALSE(cashier->pin());
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(SettingsViewModel, ResetPasswordSheet)
{
    AccountsFixture f;
    f.fill(QStringLiteral("Esi"), QStringLiteral("esi"), QStringLiteral("first1"));
    ASSERT_TRUE(f.vm.createUser());
    User* esi = f.named("esi");

    f.vm.openPasswordSheet(*esi);
    EXPECT_EQ(f.vm.passwordUser(), esi);
    EXPECT_EQ(SettingsViewModel::passwordSheetTitle(*esi), "New Password for Esi");
    struct Case {
        QString password, confirm, message;
    };
    // The first pair matches but is too short; the second is long enough but the two entries
    // differ.
    const Case cases[] = {
        {"short", "short", SettingsViewModel::passwordLengthMessage()},
        {"second2", "second3", SettingsViewModel::passwordsDifferMessage()},
    };
    for (const Case& c : cases) {
        f.vm.setPasswordText(c.password);
        f.vm.setConfirmPasswordText(c.confirm);
        EXPECT_FALSE(f.vm.savePassword());
        EXPECT_EQ(f.vm.passwordMessage(), c.message);
        // A refusal keeps the sheet open on the same user.
        EXPECT_EQ(f.vm.passwordUser(), esi);
    }
    f.vm.setPasswordText(QStringLiteral("second2"));
    f.vm.setConfirmPasswordText(QStringLiteral("second2"));
    EXPECT_TRUE(f.vm.savePassword());
    EXPECT_EQ(f.vm.passwordUser(), nullptr);
    EXPECT_TRUE(f.vm.passwordText().isEmpty());
    EXPECT_EQ(f.env.authService().login(QStringLiteral("esi"), QStringLiteral("second2")), esi);
    // The old password no longer signs in, and login reports this by throwing rather than
    // returning null.
    EXPECT_THROW(f.env.authService().login(QStringLiteral("esi"), QStringLiteral("first1")), DravikError);

    // A failed save keeps the old password.
    f.vm.openPasswordSheet(*esi);
    f.vm.setPasswordText(QStringLiteral("third33"));
    f.vm.setConfirmPasswordText(QStringLiteral("third33"));
    f.ctx.failNextSaveAtStatement(1);
    EXPECT_FALSE(f.vm.savePassword());
    EXPECT_EQ(f.vm.passwordMessage(), "The store could not be saved: simulated write failure.");
    // After the failed save, the earlier password still works.
    EXPECT_EQ(f.env.authService().login(QStringLiteral("esi"), QStringLiteral("second2")), esi);
}

TEST(SettingsViewModel, WithoutAnEnvironmentNothingChanges)
{
    // With neither an environment nor a session there is nothing to act on: createUser() fails
    // quietly, without a message, and the list is empty.
    SettingsViewModel vm(nullptr, nullptr);
    vm.setNewUserName(QStringLiteral("A"));
    vm.setNewUsername(QStringLiteral("a"));
    vm.setNewPassword(QStringLiteral("secret1"));
    EXPECT_FALSE(vm.createUser());
    EXPECT_FALSE(vm.errorMessage());
    EXPECT_TRUE(vm.users().empty());
}

TEST(SettingsViewModel, ARefusalGoesOnceItsFieldIsCorrected)
{
    AccountsFixture f;
    f.fill(QStringLiteral("Abena"), QStringLiteral("abena"), QStringLiteral("abc"));
    EXPECT_FALSE(f.vm.createUser());
    // Editing the field the refusal was about clears the message.
    f.vm.setNewPassword(QStringLiteral("abcdef"));
    EXPECT_FALSE(f.vm.errorMessage());

    f.vm.setNewPin(QStringLiteral("12"));
    EXPECT_FALSE(f.vm.createUser());
    EXPECT_EQ(f.vm.errorMessage(), kAccountsPinFormat);
    f.vm.setNewUserName(QStringLiteral("Abena B")); // another field: the message stays
    EXPECT_EQ(f.vm.errorMessage(), kAccountsPinFormat);
    f.vm.setNewPin(QStringLiteral("1234"));
    // Correcting the PIN clears its message.
    EXPECT_FALSE(f.vm.errorMessage());

    f.vm.setNewUsername(QStringLiteral("efua"));
    EXPECT_FALSE(f.vm.createUser());
    // Refused because the administrator already has this username.
    EXPECT_EQ(f.vm.errorMessage(), "That username is already taken.");
    f.vm.setNewUsername(QStringLiteral("abena"));
    // Changing the username clears that message too.
    EXPECT_FALSE(f.vm.errorMessage());
}
