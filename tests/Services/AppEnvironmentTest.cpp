/*
 * Tests for AppEnvironment, which wraps a model context and an auth service and loads or creates
 * the store's AppSettings record. Each test builds a ShellTestStore and constructs the environment
 * on its context. It then checks what loadOrCreateSettings leaves behind. That is one saved record
 * with default taxes and nothing pending, or the first record when several exist. When the save or
 * the read fails, a StoreError is thrown and everything is rolled back. The last test checks that
 * a supplied auth service is used in place of the standard AuthService.
 */
#include "Services/AppEnvironment.h"

#include "Models/AppSettings.h"
#include "Models/Tax.h"
#include "Persistence/StoreTestSupport.h"
#include "Services/AuthService.h"
#include "Services/TaxSetup.h"
#include "Services/ShellTestStore.h"

#include <gtest/gtest.h>

TEST(AppEnvironment, LoadOrCreateSettingsCreatesOnceAndReturnsTheSameRecord)
{
    ShellTestStore store;
    AppEnvironment env(store.context);
    AppSettings* created = env.loadOrCreateSettings();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->businessName(), QStringLiteral("My Retail Store"));
    // The new record is saved inside the call, so no change is left pending for a later save.
    EXPECT_FALSE(store.context.hasChanges());
    // A second call finds the saved record and returns the same object instead of making another.
    EXPECT_EQ(env.loadOrCreateSettings(), created);
    EXPECT_EQ(store.context.count<AppSettings>(), 1);
}

TEST(AppEnvironment, WithTwoSettingsRecordsTheFirstIsUsed)
{
    ShellTestStore store;
    AppSettings* first = store.context.create<AppSettings>();
    store.context.create<AppSettings>();
    store.context.save();
    AppEnvironment env(store.context);
    // With two saved records the first one created is returned and no third is added.
    EXPECT_EQ(env.loadOrCreateSettings(), first);
}

TEST(AppEnvironment, AFailedSaveOfNewSettingsIsReportedAndLeavesNothingPending)
{
    ShellTestStore store;
    AppEnvironment env(store.context);
    // The first statement of the next save fails, so the creating save throws; settings and
    // default taxes go in that same save, so both counts stay at zero after the rollback.
    store.context.failNextSaveAtStatement(1);
    EXPECT_THROW(env.loadOrCreateSettings(), StoreError);
    EXPECT_FALSE(store.context.hasChanges());
    EXPECT_EQ(store.context.count<AppSettings>(), 0);
    EXPECT_EQ(store.context.count<Tax>(), 0);

    // The next attempt makes the one record.
    AppSettings* s = env.loadOrCreateSettings();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(store.context.count<AppSettings>(), 1);
    EXPECT_FALSE(store.context.hasChanges());
}

TEST(AppEnvironment, AnUnreadableSettingsTableIsAnErrorNotASecondRecord)
{
    ShellTestStore store;
    store.context.create<AppSettings>();
    store.context.save();
    // The first container is released so the reopened container is the only one using the file.
    store.container.reset();
    auto reopened = ModelContainer::open(store.dir.path(), POSSchema::all());
    // The table goes away underneath before the settings are first read.
    execSql(store.dir.path(), QStringLiteral("ALTER TABLE AppSettings RENAME TO Elsewhere"));

    AppEnvironment env(reopened->mainContext());
    // A failed read must throw rather than be taken for an empty table, or a second settings
    // record would be made beside the hidden one.
    EXPECT_THROW(env.loadOrCreateSettings(), StoreError);
    EXPECT_FALSE(reopened->mainContext().hasChanges());
    reopened.reset();
    execSql(store.dir.path(), QStringLiteral("ALTER TABLE Elsewhere RENAME TO AppSettings"));
    // Once the table has its name back, the store still holds just the one original record.
    EXPECT_EQ(ModelContainer::open(store.dir.path(), POSSchema::all())->mainContext().count<AppSettings>(), 1);
}

TEST(AppEnvironment, ANewStoresSettingsComeWithTheDefaultTaxesAndNoOlderFixesPending)
{
    ShellTestStore store;
    AppEnvironment env(store.context);
    AppSettings* s = env.loadOrCreateSettings();
    // Three taxes in one standard group are made along with the settings, and that group becomes
    // the settings' default.
    EXPECT_EQ(store.context.count<Tax>(), 3);
    ASSERT_EQ(store.context.count<TaxGroup>(), 1);
    TaxGroup* standard = store.context.first<TaxGroup>();
    EXPECT_EQ(standard->name(), TaxSetup::standardGroupName());
    EXPECT_EQ(s->defaultTaxGroupID(), standard->id());
    // Both flags are set on a new record, so the maintenance meant for records from older stores
    // has nothing left to do.
    EXPECT_TRUE(s->saleItemTaxModeBackfilled());
    EXPECT_TRUE(s->staffDefaultsApplied());
    EXPECT_FALSE(store.context.hasChanges());
}

namespace {

// Stands in for the auth service; every method does nothing or returns null, false or zero,
// because only its identity is checked.
class FakeAuth : public AuthServicing {
public:
    User* login(const QString&, const QString&) override { return nullptr; }
    User* login(const QString&) override { return nullptr; }
    User* findActiveAdmin(const QString&) override { return nullptr; }
    int pinLockSecondsRemaining() const override { return 0; }
    void checkPin(const QString&, const User*) override {}
    void setActive(User&, bool, const User*) override {}
    void setPin(const std::optional<QString>&, User&) override {}
    User* createUser(const QString&, const QString&, const QString&, UserRole, const std::optional<QString>&) override { return nullptr; }
    void setPassword(User&, const QString&) override {}
    bool isUsernameTaken(const QString&, const User*) override { return false; }
};

} // namespace

TEST(AppEnvironment, UsesAGivenAuthServiceElseTheStandardOne)
{
    ShellTestStore store;
    auto fake = std::make_unique<FakeAuth>();
    FakeAuth* raw = fake.get();
    AppEnvironment substituted(store.context, std::move(fake));
    // A supplied service is used as given, so its address is the one handed in.
    EXPECT_EQ(&substituted.authService(), raw);
    AppEnvironment standard(store.context);
    // Without one, the environment makes the standard AuthService.
    EXPECT_NE(dynamic_cast<AuthService*>(&standard.authService()), nullptr);
    EXPECT_EQ(&standard.modelContext(), &store.context);
}
