/*
 * Checks user records. The role text grants admin rights only when it is exactly "admin", and any
 * other text reads as cashier. A new user gets a non-null id that differs from another user's and
 * takes the fixed clock's time. An absent PIN stays absent after a reopen, usernames may repeat,
 * and deactivating an account leaves its sales and shifts linked to it.
 */
#include "Models/ModelTestStore.h"
#include "Models/Sale.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Utilities/Clock.h"

#include <gtest/gtest.h>

TEST(UserRole, OnlyTheExactTextAdminGivesAdministratorRights)
{
    struct Case {
        const char* raw;
        bool admin;
    };
    // Case, surrounding blanks, a trailing line feed and longer words all fail; only the bare
    // lowercase text passes.
    const std::vector<Case> cases{
        {"admin", true},     {"cashier", false}, {"Admin", false}, {"ADMIN", false},         {"", false},
        {" admin", false},   {"admin ", false},  {"admin\n", false}, {"administrator", false}, {"manager", false},
    };
    for (const Case& c : cases) {
        User u("Ama", "ama", "h", "s", UserRole::cashier);
        u.setRoleRaw(QString::fromLatin1(c.raw));
        EXPECT_EQ(u.isAdmin(), c.admin) << '"' << c.raw << '"';
        // Whatever is not exactly "admin" reads back as the cashier role, including empty text.
        EXPECT_EQ(u.role(), c.admin ? UserRole::admin : UserRole::cashier) << '"' << c.raw << '"';
    }
}

TEST(UserRole, InitialiserStoresTheRoleText)
{
    EXPECT_EQ(User("A", "a", "h", "s", UserRole::admin).roleRaw(), QStringLiteral("admin"));
    EXPECT_EQ(User("B", "b", "h", "s", UserRole::cashier).roleRaw(), QStringLiteral("cashier"));
}

TEST(UserRecord, NewUserHasFreshIdentityCreationTimeAndNoHistory)
{
    const QDateTime now(QDate(2024, 3, 1), QTime(9, 15, 30, 250), Qt::UTC);
    FixedClock clock(now);
    ModelTestStore store;
    // Of the optional arguments, the sixth is the PIN and the seventh is whether the account is
    // active, as the checks below show for both users.
    User* a = store.ctx.create<User>("Ama", "ama", "hash", "salt", UserRole::admin, std::nullopt, true);
    User* b = store.ctx.create<User>("Kofi", "kofi", "hash2", "salt2", UserRole::cashier, QStringLiteral("1234"), false);
    EXPECT_FALSE(a->id().isNull());
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(a->createdAt(), now);
    EXPECT_TRUE(a->sales().empty());
    EXPECT_TRUE(a->tillShifts().empty());
    EXPECT_FALSE(a->pin().has_value());
    EXPECT_TRUE(a->isActive());
    EXPECT_EQ(b->pin(), QStringLiteral("1234"));
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(b->name(), QStringLiteral("Kofi"));
    EXPECT_EQ(b->username(), QStringLiteral("kofi"));
    EXPECT_EQ(b->passwordHash(), QStringLiteral("hash2"));
    EXPECT_EQ(b->passwordSalt(), QStringLiteral("salt2"));
}

TEST(UserRecord, NoPinStaysAbsentAfterReopen)
{
    ModelTestStore store;
    store.ctx.create<User>("Ama", "ama", "h", "s", UserRole::admin);
    store.ctx.save();
    // Read from the saved store through a new context, so an absent PIN must come back absent, not
    // as empty text.
    User* u = store.reopen().first<User>();
    ASSERT_NE(u, nullptr);
    EXPECT_FALSE(u->pin().has_value());
}

TEST(UserRecord, TwoAccountsMayShareAUsername)
{
    ModelTestStore store;
    store.ctx.create<User>("Ama", "ama", "h", "s", UserRole::admin);
    store.ctx.create<User>("Ama B", "ama", "h", "s", UserRole::cashier);
    store.ctx.save();
    // Both accounts are saved and both match the same username, so the store keeps no uniqueness
    // on it.
    EXPECT_EQ(store.reopen().count<User>(FetchDescriptor<User>{}.where("username", QStringLiteral("ama"))), 2);
}

TEST(UserRecord, DeactivatedAccountKeepsItsSalesAndShifts)
{
    ModelTestStore store;
    User* u = store.ctx.create<User>("Ama", "ama", "h", "s", UserRole::cashier);
    TillShift* shift = store.ctx.create<TillShift>(u, 50.0);
    Sale* sale = store.ctx.create<Sale>("R-1", u, nullptr, shift);
    store.ctx.save();
    u->setIsActive(false);
    // Saved both before and after deactivating, so the links to the sale and the shift must
    // survive a save of the changed account.
    store.ctx.save();
    EXPECT_EQ(sale->cashier(), u);
    EXPECT_EQ(shift->cashier(), u);
    EXPECT_EQ(u->sales().size(), 1u);
    EXPECT_EQ(u->tillShifts().size(), 1u);
}
