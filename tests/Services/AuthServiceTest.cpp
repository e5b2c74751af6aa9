/*
 * Exercises AuthService against a ShellTestStore: account creation, password and PIN sign-in, PIN
 * format and uniqueness, lock-outs after wrong attempts, and the upgrading of older stored hashes.
 * Each fixture test gets a fresh store and a service bound to that store's context. Tests that
 * build a FixedClock check lock-out countdowns to the second, because time moves only when
 * advanceSeconds is called. Failures are matched on their exact AuthError text through
 * expectMessage. Several tests split a sign-in into begin, run and finishSignIn so they can
 * inspect the hashing work, and two reopen the store to show that a lock-out outlives the service.
 */
#include "Services/AuthService.h"

#include "Models/AppSettings.h"
#include "Services/AuthError.h"
#include "Services/PinRules.h"
#include "Services/ShellTestStore.h"
#include "Services/StoreMaintenance.h"
#include "Utilities/PasswordHasher.h"
#include "support/StoredHashes.h"

#include <gtest/gtest.h>

// Members are built in declaration order, so the store and its context exist before the service
// that keeps a reference to them is constructed.
class AuthServiceTest : public ::testing::Test {
protected:
    // Owns the context the service works on, plus the container and directory that the restart
    // tests close and reopen.
    ShellTestStore store;
    AuthService auth{store.context};

    // Expects the call to throw an AuthError with the given message.
    template <class F> void expectMessage(F&& f, const QString& message)
    {
        try {
            f();
            // A normal return is recorded as a non-fatal failure and the test goes on. Any
            // exception other than AuthError is not caught here, so it fails the test as well.
            ADD_FAILURE() << "no error; expected " << message.toStdString();
        } catch (const AuthError& e) {
            // The text must match exactly, so any change of wording in the service has to be made
            // in the constants below too.
            EXPECT_EQ(e.message(), message);
        }
    }
};

namespace {

// These messages are shared by many tests, and each one is compared letter for letter against what
// the service throws.
const QString kBadCredentials = QStringLiteral("Incorrect username or password.");
const QString kInactive = QStringLiteral("This account has been disabled. See an admin.");
const QString kBadPin = QStringLiteral("Incorrect PIN.");
const QString kPinFormat = QStringLiteral("A PIN is 4 to 6 digits.");
const QString kPinInUse = QStringLiteral("Someone else already has that PIN. Choose another.");

} // namespace

// Createuser must trim both the display name and the username but lower-case only the username. It
// must also store a salted, scheme-tagged hash and save before it returns.
TEST_F(AuthServiceTest, CreateUserStoresTrimmedLowerCasedNameAndSaltedHash)
{
    User* u = auth.createUser(QStringLiteral(" Ama Mensah\n"), QStringLiteral("  Ama.M \n"), QStringLiteral("secret1"), UserRole::admin);
    EXPECT_EQ(u->name(), QStringLiteral("Ama Mensah"));
    EXPECT_EQ(u->username(), QStringLiteral("ama.m"));
    EXPECT_EQ(u->roleRaw(), QStringLiteral("admin"));
    EXPECT_TRUE(u->isActive());
    EXPECT_FALSE(u->pin().has_value());
    EXPECT_EQ(u->passwordSalt().size(), 24);
    EXPECT_TRUE(u->passwordHash().startsWith(QStringLiteral("pbkdf2-sha256$")));
    // No pending changes means createUser saved its own insert rather than leaving it for the
    // caller.
    EXPECT_FALSE(store.context.hasChanges());
}

TEST_F(AuthServiceTest, PasswordSignInRules)
{
    User* active = auth.createUser(QStringLiteral("A"), QStringLiteral("ama"), QStringLiteral("secret1"), UserRole::cashier);
    User* off = auth.createUser(QStringLiteral("K"), QStringLiteral("kofi"), QStringLiteral("secret2"), UserRole::cashier);
    // Passing nullptr means no account is acting, so the self-deactivation refusal tested further
    // down cannot apply.
    auth.setActive(*off, false, nullptr);

    // The tab and spaces are trimmed and the case is folded before lookup, so this finds the
    // account whose username was stored as "ama".
    EXPECT_EQ(auth.login(QStringLiteral("  AMA \t"), QStringLiteral("secret1")), active);

    struct Case {
        const char* username;
        const char* password;
        QString message;
    };
    // The last two rows fix the order of checks: a disabled account answers with the generic
    // message unless the password is right, so only its holder learns that it is disabled.
    const Case cases[] = {
        {"ama", " secret1", kBadCredentials},  // passwords are not trimmed
        {"ama", "secret1 ", kBadCredentials},
        {"nobody", "secret1", kBadCredentials},
        {"", "", kBadCredentials},
        {"kofi", "wrong!", kBadCredentials},  // password checked before the active flag
        {"kofi", "secret2", kInactive},
    };
    // Across the table no one name gets more than two wrong passwords, well below the five that
    // lock a name. A new row that pushed one name to five would get the lock message instead.
    for (const Case& c : cases)
        expectMessage([&] { auth.login(QString::fromUtf8(c.username), QString::fromUtf8(c.password)); }, c.message);
}

TEST_F(AuthServiceTest, UserNamesAreLowerCasedInFullWithoutALocale)
{
    // A final capital sigma becomes the final form; a dotted capital I keeps its dot.
    User* u = auth.createUser(QStringLiteral("O"), QStringLiteral(" ΟΔΥΣΣΕΥΣ "), QStringLiteral("secret1"), UserRole::cashier);
    // The final capital sigma maps to the final small sigma, while the inner ones map to the
    // ordinary small form.
    EXPECT_EQ(u->username(), QStringLiteral("οδυσσευς"));
    // A differently cased spelling folds to the same stored value, so sign-in finds the same
    // account.
    EXPECT_EQ(auth.login(QStringLiteral("Οδυσσευς"), QStringLiteral("secret1")), u);
    // Full Unicode lower-casing turns the one dotted capital into a plain i followed by a
    // combining dot. The result is therefore one UTF-16 unit longer than the input.
    EXPECT_EQ(AuthService::normalizedUsername(QStringLiteral("\u0130PEK")), QStringLiteral("i\u0307pek"));
}

TEST_F(AuthServiceTest, DuplicateUsernameIsRefusedWhateverItsCase)
{
    auth.createUser(QStringLiteral("A"), QStringLiteral("ama"), QStringLiteral("secret1"), UserRole::cashier);
    // The count taken before the refused call proves that no partial account is inserted.
    const int before = store.context.count<User>();
    expectMessage([&] { auth.createUser(QStringLiteral("B"), QStringLiteral(" AMA "), QStringLiteral("secret9"), UserRole::admin); },
                  QStringLiteral("That username is already taken."));
    EXPECT_EQ(store.context.count<User>(), before);
    // The check normalizes its argument exactly as createUser does, so any case or spacing of a
    // stored name counts as taken.
    EXPECT_TRUE(auth.isUsernameTaken(QStringLiteral("Ama")));
    EXPECT_FALSE(auth.isUsernameTaken(QStringLiteral("kofi")));
}

// A plain test with no fixture, because PinRules::isValid needs no store.
TEST(PinRules, FormatRule)
{
    struct Case {
        QString pin;
        bool valid;
    };
    // Only 4 to 6 characters, each one an ASCII digit, are valid. Leading or inner spaces fail
    // here; trimming is left to callers such as setPin.
    const Case cases[] = {
        {QStringLiteral("1234"), true},
        {QStringLiteral("00000"), true},
        {QStringLiteral("123456"), true},
        {QStringLiteral("123"), false},
        {QStringLiteral("1234567"), false},
        {QString(), false},
        {QStringLiteral("12a4"), false},
        {QStringLiteral("12 34"), false},
        {QStringLiteral(" 1234"), false},
        // Only ASCII digits: other scripts' digits, fractions and superscripts look alike on screen.
        {QStringLiteral("\u0661\u0662\u0663\u0664"), false},  // Arabic-Indic digits
        {QStringLiteral("12\u00BD4"), false},
        {QStringLiteral("\u00BD\u00BD\u00BD\u00BD"), false},
        {QStringLiteral("\u00B2\u00B2\u00B2\u00B2"), false},
        {QStringLiteral("\uFF11\uFF12\uFF13\uFF14"), false},  // full-width digits
        {QStringLiteral("1\u03012345"), false},                // a digit with a combining mark
        {QString::fromUcs4(U"\U0001D7D8\U0001D7D9\U0001D7DA\U0001D7DB"), false},  // four characters outside the BMP
    };
    // The PIN is streamed into the failure text so that a failing row can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(PinRules::isValid(c.pin), c.valid) << c.pin.toStdString();
}

TEST_F(AuthServiceTest, PinsAreStoredHashedAndSignIn)
{
    // The surrounding space and tab are trimmed before hashing, so the stored value matches a
    // typed "4321".
    User* ama = auth.createUser(QStringLiteral("A"), QStringLiteral("ama"), QStringLiteral("secret1"), UserRole::cashier,
                                QStringLiteral(" 4321\t"));
    ASSERT_TRUE(ama->pin().has_value());
    // Only a hash is kept, never the digits themselves.
    EXPECT_NE(*ama->pin(), QStringLiteral("4321"));
    EXPECT_EQ(auth.login(QStringLiteral("4321")), ama);

    // Stored PINs are trimmed, so a typed space never matches; no format message at sign-in.
    for (const QString& typed : {QStringLiteral(" 4321"), QStringLiteral("43a1"), QStringLiteral("43210"), QString()})
        expectMessage([&] { auth.login(typed); }, kBadPin);
}

// A right PIN on a disabled account reports the disabled state, so the PIN is matched before the
// active flag is looked at.
TEST_F(AuthServiceTest, PinOfInactiveAccountReportsDisabled)
{
    User* u = store.addUser(QStringLiteral("kofi"));
    auth.setPin(QStringLiteral("2468"), *u);
    auth.setActive(*u, false, nullptr);
    expectMessage([&] { auth.login(QStringLiteral("2468")); }, kInactive);
}

TEST_F(AuthServiceTest, SetPinRules)
{
    User* ama = store.addUser(QStringLiteral("ama"));
    // The third argument creates this account inactive; its PIN still blocks reuse, as the comment
    // below requires.
    User* kofi = store.addUser(QStringLiteral("kofi"), UserRole::cashier, false);
    auth.setPin(QStringLiteral("1111"), *kofi);
    auth.setPin(QStringLiteral("2222"), *ama);
    // The hashed value is kept so each refused call can be shown to leave it untouched.
    const QString amaPin = *ama->pin();

    // Each of these fails the format rule, and the check runs before anything is written.
    for (const QString& bad : {QStringLiteral("123"), QStringLiteral("1234567"), QStringLiteral("12a4"), QStringLiteral("12 34")}) {
        expectMessage([&] { auth.setPin(bad, *ama); }, kPinFormat);
        EXPECT_EQ(ama->pin(), amaPin);
    }
    // Another account's PIN, even an inactive one's, is taken.
    expectMessage([&] { auth.setPin(QStringLiteral("1111"), *ama); }, kPinInUse);
    EXPECT_EQ(ama->pin(), amaPin);
    // The account's own PIN may be set again.
    auth.setPin(QStringLiteral(" 2222 "), *ama);
    EXPECT_EQ(auth.login(QStringLiteral("2222")), ama);

    // No text or only spaces clears it and saves.
    auth.setPin(QStringLiteral("   "), *ama);
    EXPECT_FALSE(ama->pin().has_value());
    auth.setPin(QStringLiteral("2222"), *ama);
    // Passing nullopt clears the PIN the same way as blank text does.
    auth.setPin(std::nullopt, *ama);
    EXPECT_FALSE(ama->pin().has_value());
    // Every setPin call above saved its own change.
    EXPECT_FALSE(store.context.hasChanges());
}

// With no account given, checkPin compares against every stored PIN, the owner's included. Given
// the owner, it leaves that one account out.
TEST_F(AuthServiceTest, CheckPinWithoutAccountCountsEveryAccount)
{
    User* u = store.addUser(QStringLiteral("ama"));
    auth.setPin(QStringLiteral("5555"), *u);
    expectMessage([&] { auth.checkPin(QStringLiteral("5555"), nullptr); }, kPinInUse);
    expectMessage([&] { auth.checkPin(QStringLiteral("55"), nullptr); }, kPinFormat);
    EXPECT_NO_THROW(auth.checkPin(QStringLiteral("5555"), u));
    EXPECT_NO_THROW(auth.checkPin(QStringLiteral("5556"), nullptr));
    // A new account with a PIN in use is not created.
    expectMessage([&] { auth.createUser(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("secret1"), UserRole::cashier,
                                        QStringLiteral("5555")); },
                  kPinInUse);
    // One account means createUser ran the PIN check before inserting anything.
    EXPECT_EQ(store.context.count<User>(), 1);
}

TEST_F(AuthServiceTest, DeactivatingYourselfIsRefused)
{
    User* admin = store.addUser(QStringLiteral("admin"), UserRole::admin);
    User* other = store.addUser(QStringLiteral("other"), UserRole::admin);
    // The acting account and the target are the same account, and it is being switched off, so the
    // call is refused and the flag stays as it was.
    expectMessage([&] { auth.setActive(*admin, false, admin); },
                  QStringLiteral("You can't deactivate the account you're signed in with — that would lock you out. Sign in as another "
                                 "admin to do it."));
    EXPECT_TRUE(admin->isActive());
    // Only switching yourself off is refused; setting your own account active again is allowed.
    auth.setActive(*admin, true, admin);
    auth.setActive(*other, false, admin);
    EXPECT_FALSE(other->isActive());
    EXPECT_FALSE(store.context.hasChanges());
}

// Worked timeline: the fifth wrong PIN starts a 30-second lock. After 12 seconds, 18 remain. After
// 17 more, 1 remains and the message uses the singular. After 1 more, the full 30 have passed and
// the lock is gone.
TEST_F(AuthServiceTest, FiveWrongPinsLockPinEntryForThirtySeconds)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    User* u = store.addUser(QStringLiteral("ama"));
    auth.setPin(QStringLiteral("1357"), *u);

    // Four wrong PINs each give the plain message. The fifth, on the next line, reaches the limit
    // and reports the lock instead.
    for (int i = 0; i < 4; ++i)
        expectMessage([&] { auth.login(QStringLiteral("0000")); }, kBadPin);
    expectMessage([&] { auth.login(QStringLiteral("0000")); }, QStringLiteral("Too many wrong PINs. Try again in 30 seconds."));
    // While locked even the right PIN is refused, and approvals are locked too.
    clock.advanceSeconds(12);
    expectMessage([&] { auth.login(QStringLiteral("1357")); }, QStringLiteral("Too many wrong PINs. Try again in 18 seconds."));
    // Admin approval by PIN shares the same lock, so it cannot be used to keep guessing.
    EXPECT_THROW(auth.findActiveAdmin(QStringLiteral("1357")), AuthError);
    clock.advanceSeconds(17);
    EXPECT_EQ(auth.pinLockSecondsRemaining(), 1);
    expectMessage([&] { auth.login(QStringLiteral("1357")); }, QStringLiteral("Too many wrong PINs. Try again in 1 second."));

    clock.advanceSeconds(1);
    // At exactly 30 elapsed seconds the remaining time is 0, so the lock ends on the boundary
    // rather than one second later.
    EXPECT_EQ(auth.pinLockSecondsRemaining(), 0);
    // After the lock a fresh count starts: one wrong PIN does not lock again.
    expectMessage([&] { auth.login(QStringLiteral("0000")); }, kBadPin);
    // The single wrong PIN just before this leaves the count at one, so the right PIN still signs
    // in.
    EXPECT_EQ(auth.login(QStringLiteral("1357")), u);
}

TEST_F(AuthServiceTest, AnEmptyPinIsIncorrectButNeverCountsTowardsTheLockOut)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    User* u = store.addUser(QStringLiteral("ama"));
    auth.setPin(QStringLiteral("1357"), *u);

    // Two more empty attempts than the limit still leave no lock, because an empty PIN is never
    // counted.
    for (int i = 0; i < AuthService::kMaxWrongPins + 2; ++i)
        expectMessage([&] { auth.login(QString()); }, kBadPin);
    EXPECT_EQ(auth.pinLockSecondsRemaining(), 0);
    // Four wrong ones with empty ones between them still leave one more try.
    for (int i = 0; i < AuthService::kMaxWrongPins - 1; ++i) {
        expectMessage([&] { auth.login(QStringLiteral("0000")); }, kBadPin);
        expectMessage([&] { auth.login(QString()); }, kBadPin);
    }
    EXPECT_EQ(auth.pinLockSecondsRemaining(), 0);
    // The fifth wrong one locks, as ever; a typed text that is not a PIN is a wrong one.
    expectMessage([&] { auth.login(QStringLiteral(" ")); }, QStringLiteral("Too many wrong PINs. Try again in 30 seconds."));
    // A lock-out holds for an empty PIN too.
    expectMessage([&] { auth.login(QString()); }, QStringLiteral("Too many wrong PINs. Try again in 30 seconds."));
    // After exactly the 30 seconds of the lock, the right PIN is accepted again.
    clock.advanceSeconds(30);
    EXPECT_EQ(auth.login(QStringLiteral("1357")), u);
}

TEST_F(AuthServiceTest, SuccessResetsTheWrongPinCount)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    User* u = store.addUser(QStringLiteral("ama"));
    auth.setPin(QStringLiteral("1357"), *u);
    // Four wrong PINs is one below the lock. Without the reset on success, the first wrong PIN of
    // the second batch would be the fifth and would lock.
    for (int i = 0; i < 4; ++i)
        EXPECT_THROW(auth.login(QStringLiteral("0000")), AuthError);
    EXPECT_EQ(auth.login(QStringLiteral("1357")), u);
    for (int i = 0; i < 4; ++i)
        expectMessage([&] { auth.login(QStringLiteral("0000")); }, kBadPin);
    EXPECT_EQ(auth.pinLockSecondsRemaining(), 0);
}

TEST_F(AuthServiceTest, FindActiveAdminMatchesOnlyActiveAdministrators)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    User* cashier = store.addUser(QStringLiteral("c"));
    User* admin = store.addUser(QStringLiteral("a"), UserRole::admin);
    User* retired = store.addUser(QStringLiteral("r"), UserRole::admin);
    auth.setPin(QStringLiteral("1111"), *cashier);
    auth.setPin(QStringLiteral("2222"), *admin);
    auth.setPin(QStringLiteral("3333"), *retired);
    auth.setActive(*retired, false, nullptr);

    // Misses return nullptr rather than throwing, and each one is counted. The cashier's PIN, the
    // inactive admin's PIN and the two unknown PINs make four misses in a row.
    EXPECT_EQ(auth.findActiveAdmin(QStringLiteral("2222")), admin);
    EXPECT_EQ(auth.findActiveAdmin(QStringLiteral("1111")), nullptr);
    EXPECT_EQ(auth.findActiveAdmin(QStringLiteral("3333")), nullptr);
    EXPECT_EQ(auth.findActiveAdmin(QStringLiteral("9999")), nullptr);
    EXPECT_EQ(auth.findActiveAdmin(QStringLiteral("9998")), nullptr);
    // The fifth miss in a row locks PIN entry, for sign-in as well.
    EXPECT_THROW(auth.findActiveAdmin(QStringLiteral("9997")), AuthError);
    // The cashier's PIN is right, but the lock started by the approval misses also refuses
    // sign-in.
    EXPECT_THROW(auth.login(QStringLiteral("1111")), AuthError);
}

TEST_F(AuthServiceTest, FiveWrongPasswordsLockThatNameAcrossARestart)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    auth.createUser(QStringLiteral("A"), QStringLiteral("ama"), QStringLiteral("secret1"), UserRole::cashier);
    User* kofi = auth.createUser(QStringLiteral("K"), QStringLiteral("kofi"), QStringLiteral("secret2"), UserRole::cashier);
    const QString kLocked30 = QStringLiteral("Too many wrong passwords for this username. Try again in 30 seconds.");

    // Four wrong passwords for this name; the fifth, with a different case and spacing, counts
    // against the same name and locks it.
    for (int i = 0; i < 4; ++i)
        expectMessage([&] { auth.login(QStringLiteral("ama"), QStringLiteral("nope")); }, kBadCredentials);
    // The name is counted as it is looked up, whatever its case and spaces.
    expectMessage([&] { auth.login(QStringLiteral(" AMA "), QStringLiteral("nope")); }, kLocked30);
    // Another name is not locked; an unknown name is counted like a known one.
    EXPECT_EQ(auth.login(QStringLiteral("kofi"), QStringLiteral("secret2")), kofi);
    // An unknown name collects a lock of the same length, so the lock message does not reveal
    // whether a name exists.
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(auth.login(QStringLiteral("nobody"), QStringLiteral("x")), AuthError);
    EXPECT_EQ(auth.passwordLockSecondsRemaining(QStringLiteral("nobody")), 30);

    // A restart does not lift the lock: even the right password is refused until it runs out.
    clock.advanceSeconds(10);
    // Closing the container and reopening it from the same directory gives a new service that can
    // see only what was saved, so the lock must have been persisted.
    store.container.reset();
    std::unique_ptr<ModelContainer> reopened = ModelContainer::open(store.dir.path(), POSSchema::all());
    AuthService again(reopened->mainContext());
    expectMessage([&] { again.login(QStringLiteral("ama"), QStringLiteral("secret1")); },
                  QStringLiteral("Too many wrong passwords for this username. Try again in 20 seconds."));
    clock.advanceSeconds(20);
    // Ten seconds before the restart and twenty after it make the full 30, so the lock has run
    // out.
    EXPECT_EQ(again.passwordLockSecondsRemaining(QStringLiteral("ama")), 0);
    EXPECT_EQ(again.login(QStringLiteral("ama"), QStringLiteral("secret1"))->username(), QStringLiteral("ama"));
    // Success clears the count: four more wrong ones do not lock.
    for (int i = 0; i < 4; ++i)
        expectMessage([&] { again.login(QStringLiteral("ama"), QStringLiteral("nope")); }, kBadCredentials);
    // Whatever sign-in wrote to track attempts was saved, not left pending.
    EXPECT_FALSE(reopened->mainContext().hasChanges());
}

TEST_F(AuthServiceTest, PinLockOutSurvivesARestart)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    User* u = store.addUser(QStringLiteral("ama"));
    auth.setPin(QStringLiteral("1357"), *u);
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(auth.login(QStringLiteral("0000")), AuthError);
    store.container.reset();
    std::unique_ptr<ModelContainer> reopened = ModelContainer::open(store.dir.path(), POSSchema::all());
    AuthService again(reopened->mainContext());
    // The clock has not moved since the fifth wrong PIN, so the full 30 seconds are reported after
    // the reopen.
    EXPECT_EQ(again.pinLockSecondsRemaining(), 30);
    expectMessage([&] { again.login(QStringLiteral("1357")); }, QStringLiteral("Too many wrong PINs. Try again in 30 seconds."));
    // A lock-out further off than one lasts means the clock was set back: it does not hold.
    clock.advanceSeconds(-3600);
    EXPECT_EQ(again.pinLockSecondsRemaining(), 0);
}

TEST_F(AuthServiceTest, AnUnknownNameCostsAsMuchAsAWrongPassword)
{
    auth.createUser(QStringLiteral("A"), QStringLiteral("ama"), QStringLiteral("secret1"), UserRole::cashier);
    // Counted in hashing rounds: a known name checks one hash at today's count, an unknown one
    // makes one at the same count.
    const SignInAttempt known = auth.beginLogin(QStringLiteral("ama"), QStringLiteral("wrong"));
    ASSERT_EQ(known.checks.size(), 1u);
    EXPECT_TRUE(known.checks.front().storedHash.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    EXPECT_FALSE(known.derivation.has_value());
    // For an unknown name there is nothing to check, so the attempt derives a hash at the current
    // iteration count instead. Both paths then cost one hashing run.
    const SignInAttempt unknown = auth.beginLogin(QStringLiteral("nobody"), QStringLiteral("wrong"));
    EXPECT_TRUE(unknown.checks.empty());
    ASSERT_TRUE(unknown.derivation.has_value());
    EXPECT_EQ(unknown.derivation->iterations, PasswordHasher::kIterations);
}

TEST_F(AuthServiceTest, OlderPasswordHashesAreUpgradedAtTheNextSignIn)
{
    const QString salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA==");
    struct Case {
        const char* name;
        QString stored;
    };
    // The first row is a stored hash without the scheme prefix, and the second is in the tagged
    // form with only 1000 iterations. Both were made from the password "secret1" with the salt
    // above.
    const Case cases[] = {
        {"plain", QStringLiteral("ca73f6082cc4f9c29ec1c498490a6ce47784ba7007122348040c554d99792afb")},
        {"fewer", PasswordHasher::hash(QStringLiteral("secret1"), salt, 1000)},
    };
    for (const Case& c : cases) {
        // The account is created directly on the context, bypassing createUser, which would store
        // only the current form.
        User* u = store.context.create<User>(QString::fromUtf8(c.name), QString::fromUtf8(c.name), c.stored, salt, UserRole::cashier,
                                             std::nullopt, true);
        store.context.save();
        // A wrong password changes nothing.
        EXPECT_THROW(auth.login(QString::fromUtf8(c.name), QStringLiteral("secret2")), AuthError);
        EXPECT_EQ(u->passwordHash(), c.stored);
        EXPECT_EQ(auth.login(QString::fromUtf8(c.name), QStringLiteral("secret1")), u);
        // The right password rehashes at the current count with a new salt and saves it. The
        // second sign-in below shows the new hash verifies.
        EXPECT_TRUE(u->passwordHash().startsWith(QStringLiteral("pbkdf2-sha256$600000$"))) << c.name;
        EXPECT_NE(u->passwordSalt(), salt);
        EXPECT_FALSE(store.context.hasChanges());
        EXPECT_EQ(auth.login(QString::fromUtf8(c.name), QStringLiteral("secret1")), u);
    }
}

TEST_F(AuthServiceTest, APinAttemptIsOneHashWithTheStoreSaltWhateverTheNumberOfAccounts)
{
    std::vector<User*> users;
    for (int i = 0; i < 50; ++i)
        users.push_back(store.addUser(QStringLiteral("u%1").arg(i)));
    auth.setPin(QStringLiteral("1234"), *users[0]);
    auth.setPin(QStringLiteral("4321"), *users[49]);
    // There is one PIN salt per store, kept in AppSettings and created once PINs are set.
    const QString salt = store.context.first<AppSettings>()->pinSalt();
    EXPECT_EQ(salt.size(), 24);
    // With one shared salt, hashPin gives the same output for the same digits, so a typed PIN is
    // hashed once and compared against every stored value.
    EXPECT_EQ(*users[0]->pin(), PasswordHasher::hashPin(QStringLiteral("1234"), salt));

    const SignInAttempt attempt = auth.beginPinLogin(QStringLiteral("4321"));
    // No per-account checks are needed; the single derivation uses the store salt, so the cost
    // does not grow with the 50 accounts.
    EXPECT_TRUE(attempt.checks.empty());
    ASSERT_TRUE(attempt.derivation.has_value());
    EXPECT_EQ(attempt.derivation->salt, salt);
    EXPECT_EQ(auth.login(QStringLiteral("4321")), users[49]);
}

TEST_F(AuthServiceTest, APinInTheOlderFormSignsInOnceAndIsStoredWithTheStoreSalt)
{
    User* ama = store.addUser(QStringLiteral("ama"));
    User* kofi = store.addUser(QStringLiteral("kofi"));
    // Builds the older form by hand: a scheme tag, 1000 iterations, a salt for this PIN alone, and
    // the hex of a 32-byte PBKDF2 output.
    const auto olderForm = [](const QString& pin) {
        const QString own = PasswordHasher::makeSalt();
        return QStringLiteral("pbkdf2-sha256$1000$") + own + QLatin1Char('$')
            + QString::fromLatin1(PasswordHasher::pbkdf2Sha256(pin.toUtf8(), own.toUtf8(), 1000, 32).toHex());
    };
    ama->setPin(olderForm(QStringLiteral("2580")));
    kofi->setPin(olderForm(QStringLiteral("1470")));
    store.context.save();

    // Still unique against older forms.
    expectMessage([&] { auth.checkPin(QStringLiteral("1470"), ama); }, kPinInUse);
    // Each of the two older-form PINs needs its own check, because each has its own salt.
    EXPECT_EQ(auth.beginPinLogin(QStringLiteral("2580")).checks.size(), 2u);
    EXPECT_EQ(auth.login(QStringLiteral("2580")), ama);
    const QString salt = store.context.first<AppSettings>()->pinSalt();
    // A successful sign-in rewrites the matched PIN into the store-salt form and saves it.
    EXPECT_EQ(*ama->pin(), PasswordHasher::hashPin(QStringLiteral("2580"), salt));
    EXPECT_FALSE(store.context.hasChanges());
    // Only the other account's older PIN still needs its own check.
    EXPECT_EQ(auth.beginPinLogin(QStringLiteral("2580")).checks.size(), 1u);
    EXPECT_EQ(auth.login(QStringLiteral("2580")), ama);
    EXPECT_EQ(auth.login(QStringLiteral("1470")), kofi);
    // Once both PINs are upgraded, no older forms are left, so an attempt needs no per-account
    // checks.
    EXPECT_TRUE(auth.beginPinLogin(QStringLiteral("2580")).checks.empty());
}

TEST_F(AuthServiceTest, SplitAttemptFinishesLikeTheOneCallOperation)
{
    User* ama = auth.createUser(QStringLiteral("A"), QStringLiteral("ama"), QStringLiteral("secret1"), UserRole::admin,
                                QStringLiteral("9753"));
    SignInAttempt password = auth.beginLogin(QStringLiteral("ama"), QStringLiteral("secret1"));
    password.run();
    // Run does the hashing and finishSignIn applies the result, giving the same account as the
    // one-call login.
    EXPECT_EQ(auth.finishSignIn(password), ama);
    SignInAttempt approval = auth.beginApproval(QStringLiteral("9753"));
    approval.run();
    // The account is an admin with this PIN, so the approval resolves to it.
    EXPECT_EQ(auth.finishSignIn(approval), ama);
    // An attempt that was never run matches nothing.
    SignInAttempt notRun = auth.beginPinLogin(QStringLiteral("9753"));
    // Finishing an attempt that was never run finds no match, so it is treated as a wrong PIN.
    expectMessage([&] { auth.finishSignIn(notRun); }, kBadPin);
}

TEST_F(AuthServiceTest, SetPasswordReplacesTheOldOneWithAFreshSalt)
{
    User* u = auth.createUser(QStringLiteral("Kofi"), QStringLiteral("kofi"), QStringLiteral("first1"), UserRole::cashier);
    const QString oldSalt = u->passwordSalt();
    // The password is kept exactly as given, spaces included; only usernames and PINs are trimmed.
    auth.setPassword(*u, QStringLiteral(" second "));
    EXPECT_NE(u->passwordSalt(), oldSalt);
    EXPECT_FALSE(store.context.hasChanges());
    EXPECT_EQ(auth.login(QStringLiteral("kofi"), QStringLiteral(" second ")), u);
    expectMessage([&] { auth.login(QStringLiteral("kofi"), QStringLiteral("first1")); }, kBadCredentials);

    // A save that fails keeps the password that works.
    const QString hash = u->passwordHash();
    // Making the next save fail shows that setPassword rolls back both the hash and the pending
    // change when saving fails.
    store.context.failNextSaveAtStatement(1);
    EXPECT_THROW(auth.setPassword(*u, QStringLiteral("third33")), StoreError);
    EXPECT_EQ(u->passwordHash(), hash);
    EXPECT_FALSE(store.context.hasChanges());
    EXPECT_EQ(auth.login(QStringLiteral("kofi"), QStringLiteral(" second ")), u);
}

// A store whose accounts were written before the hashing moved to the crypto library: each one
// signs in by password and by PIN.
TEST_F(AuthServiceTest, AccountsOfAnEarlierStoreSignInByPasswordAndByPin)
{
    // The fixture holds accounts and PINs stored in the earlier hashing form, together with the
    // plain values that should match them.
    const StoredHashes fixture = storedHashes();
    // The fixture's PIN salt is installed before the accounts are added, so their stored PINs are
    // checked against the salt they were made with.
    AppSettings* settings = StoreMaintenance::createSettings(store.context);
    settings->setPinSalt(fixture.pinSalt);
    std::vector<User*> users;
    for (size_t i = 0; i < fixture.passwords.size(); ++i) {
        const StoredPassword& p = fixture.passwords[i];
        std::optional<QString> pin;
        // Only the first pins.size() accounts get a PIN; the assertion below makes sure every PIN
        // has an account.
        if (i < fixture.pins.size())
            pin = fixture.pins[i].stored;
        users.push_back(store.context.create<User>(QStringLiteral("U%1").arg(i), QStringLiteral("user%1").arg(i), p.hash, p.salt,
                                                   UserRole::cashier, pin, true));
    }
    store.context.save();
    ASSERT_GE(users.size(), fixture.pins.size());

    for (size_t i = 0; i < fixture.passwords.size(); ++i)
        EXPECT_EQ(auth.login(QStringLiteral("user%1").arg(i), fixture.passwords[i].password), users[i]) << i;
    for (size_t i = 0; i < fixture.pins.size(); ++i)
        EXPECT_EQ(auth.login(fixture.pins[i].pin), users[i]) << fixture.pins[i].pin.toStdString();
}

// When the crypto library fails, the sign-in says so: that is no wrong password, and nothing is
// stored in place of the account's hash.
TEST_F(AuthServiceTest, AHashingFailureIsReportedAndNeitherCountedNorStored)
{
    const QString salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA==");
    // An older hash, so a right password also derives a new one.
    const QString older = PasswordHasher::hash(QStringLiteral("secret1"), salt, 1000);
    User* u = store.context.create<User>(QStringLiteral("A"), QStringLiteral("ama"), older, salt, UserRole::cashier, std::nullopt, true);
    store.context.save();
    // Six attempts are one more than the five wrong passwords that lock a name in other tests
    // here, so any counting would show as a lock.
    for (int i = 0; i < 6; ++i) {
        SignInAttempt attempt = auth.beginLogin(QStringLiteral("ama"), QStringLiteral("secret1"));
        ASSERT_TRUE(attempt.derivation.has_value());
        // With zero iterations the hashing call fails, so run records a failure message instead of
        // a result.
        attempt.derivation->iterations = 0; // the library refuses this count
        attempt.run();
        ASSERT_TRUE(attempt.failure.has_value());
        try {
            auth.finishSignIn(attempt);
            ADD_FAILURE() << "no error";
        } catch (const DravikError& e) {
            EXPECT_EQ(e.message(), *attempt.failure);
            EXPECT_FALSE(dynamic_cast<const AuthError*>(&e));
        }
    }
    // No lock after six failures shows that they were not counted as wrong passwords.
    EXPECT_EQ(auth.passwordLockSecondsRemaining(QStringLiteral("ama")), 0);
    EXPECT_EQ(u->passwordHash(), older);
    // The normal path still works afterwards, and it upgrades the older hash.
    EXPECT_EQ(auth.login(QStringLiteral("ama"), QStringLiteral("secret1")), u);
}
