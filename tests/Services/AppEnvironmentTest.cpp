#include "Services/AppEnvironment.h"

#include "Models/AppSettings.h"
#include "Services/AuthService.h"
#include "Services/ShellTestStore.h"

#include <gtest/gtest.h>

TEST(AppEnvironment, LoadOrCreateSettingsCreatesOnceAndReturnsTheSameRecord)
{
    ShellTestStore store;
    AppEnvironment env(store.context);
    AppSettings* created = env.loadOrCreateSettings();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->businessName(), QStringLiteral("My Retail Store"));
    EXPECT_FALSE(store.context.hasChanges());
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
    EXPECT_EQ(env.loadOrCreateSettings(), first);
}

TEST(AppEnvironment, AFailedSaveOfNewSettingsIsIgnoredAndTheRecordReturned)
{
    ShellTestStore store;
    AppEnvironment env(store.context);
    store.context.failNextSaveAtStatement(1);
    AppSettings* s = env.loadOrCreateSettings();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(store.context.hasChanges());
    EXPECT_EQ(env.loadOrCreateSettings(), s);
}

namespace {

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
    bool isUsernameTaken(const QString&, const User*) override { return false; }
};

} // namespace

TEST(AppEnvironment, UsesAGivenAuthServiceElseTheStandardOne)
{
    ShellTestStore store;
    auto fake = std::make_unique<FakeAuth>();
    FakeAuth* raw = fake.get();
    AppEnvironment substituted(store.context, std::move(fake));
    EXPECT_EQ(&substituted.authService(), raw);
    AppEnvironment standard(store.context);
    EXPECT_NE(dynamic_cast<AuthService*>(&standard.authService()), nullptr);
    EXPECT_EQ(&standard.modelContext(), &store.context);
}
