/*
 * Tests NewMarketViewModel, which creates a second market with its own store file and admin user.
 * The new market is registered, but becomes active only through switchAndRelaunch. fillNewMarket
 * writes the form straight onto public fields. create then returns false with errorMessage, or
 * true with createdMarket and successText. BackupActionsHarness supplies the environment, the
 * market registry, the markets folder and a platform that counts relaunches.
 */
#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Services/AuthService.h"
#include "Services/BackupActionsHarness.h"
#include "ViewModels/NewMarketViewModel.h"

#include <gtest/gtest.h>

namespace {

// The five texts a person types into the form, as UTF-8.
struct NewMarketFields {
    const char* business;
    const char* name;
    const char* username;
    const char* password;
    const char* confirm;
};

void fillNewMarket(NewMarketViewModel& vm, const NewMarketFields& f)
{
    vm.marketName = QString::fromUtf8(f.business);
    vm.adminName = QString::fromUtf8(f.name);
    vm.adminUsername = QString::fromUtf8(f.username);
    vm.adminPassword = QString::fromUtf8(f.password);
    vm.confirmPassword = QString::fromUtf8(f.confirm);
}

// The single message shared by every refusal other than mismatched passwords.
const QString kNewMarketInvalid = QStringLiteral("Enter a market name, admin username, and a password of at least 6 characters.");

} // namespace

TEST(NewMarketViewModel, RefusedFormsCreateNothingAndSayWhy)
{
    BackupActionsHarness h;
    struct Case {
        NewMarketFields fields;
        QString message;
    };
    // The match check comes first, so "secret1 " against "secret1" fails on the trailing space.
    // Next come blank names and usernames after trimming, then a password shorter than 6: "12345"
    // has 5 characters.
    const Case cases[] = {
        // The passwords are compared first, as typed.
        {{"", "", "", "secret1", "secret2"}, QStringLiteral("Passwords don't match.")},
        {{"Shop", "Ama", "ama", "secret1", "secret1 "}, QStringLiteral("Passwords don't match.")},
        {{"", "", "", "", ""}, kNewMarketInvalid},
        {{"  ", "Ama", "ama", "secret1", "secret1"}, kNewMarketInvalid},
        {{"Shop", "\t", "ama", "secret1", "secret1"}, kNewMarketInvalid},
        {{"Shop", "Ama", " ", "secret1", "secret1"}, kNewMarketInvalid},
        {{"Shop", "Ama", "ama", "12345", "12345"}, kNewMarketInvalid},
    };
    const auto before = h.store.registry->allMarkets().size();
    for (const Case& c : cases) {
        NewMarketViewModel vm(*h.environment);
        fillNewMarket(vm, c.fields);
        EXPECT_FALSE(vm.create()) << c.fields.business;
        EXPECT_EQ(vm.errorMessage().value_or(QString()), c.message) << c.fields.business;
        EXPECT_FALSE(vm.createdMarket());
        EXPECT_EQ(h.store.registry->allMarkets().size(), before);
        // A refused form leaves the markets folder empty; on failure, the message lists what is
        // there.
        EXPECT_TRUE(h.store.folderEntries(h.store.marketsFolder()).isEmpty()) << h.store.folderEntries(h.store.marketsFolder()).join(QLatin1Char(',')).toStdString();
    }
}

TEST(NewMarketViewModel, CreatesATrimmedSeparateStoreThatIsNotOpenedUntilSwitchedTo)
{
    BackupActionsHarness h;
    NewMarketViewModel vm(*h.environment);
    // A failure first: the message goes at the next try, which uses a file of its own.
    fillNewMarket(vm, {"  Osu Branch  ", "Efua Mensah ", " Efua.M ", "12345", "12345"});
    EXPECT_FALSE(vm.create());
    // Six spaces pass: the length is counted as typed, and the later login with six spaces shows
    // the password was kept untrimmed.
    vm.adminPassword = vm.confirmPassword = QStringLiteral("      ");
    ASSERT_TRUE(vm.create());
    EXPECT_FALSE(vm.errorMessage());
    ASSERT_TRUE(vm.createdMarket());
    const MarketInfo created = *vm.createdMarket();
    EXPECT_EQ(created.name, QStringLiteral("Osu Branch"));
    EXPECT_TRUE(MarketRegistry::isAllowedStoreFileName(created.storeFileName));
    // Apart from its ".store" ending, the file name equals its own upper-case form, so it holds no
    // lower-case letters.
    EXPECT_EQ(created.storeFileName, created.storeFileName.toUpper().replace(QStringLiteral(".STORE"), QStringLiteral(".store")));
    EXPECT_EQ(vm.successText(),
              QStringLiteral("\"Osu Branch\" is ready. Switch to it now to start using it — the app needs to restart to load its data."));
    EXPECT_EQ(h.store.folderEntries(h.store.marketsFolder()).filter(QStringLiteral(".store")).size(), 1);
    // Registered, not active; the open store is untouched.
    EXPECT_EQ(h.store.registry->allMarkets().size(), 2u);
    EXPECT_EQ(h.store.registry->activeMarketID(), h.store.market.id);
    EXPECT_EQ(h.platform.relaunches, 0);

    {
        // Opened in an inner block, so the container is destroyed at its end, before the switch
        // below.
        auto container = ModelContainer::open(h.store.registry->storeFilePath(created), POSSchema::all());
        ModelContext& ctx = container->mainContext();
        ASSERT_EQ(ctx.count<AppSettings>(), 1);
        EXPECT_EQ(ctx.first<AppSettings>()->businessName(), QStringLiteral("Osu Branch"));
        ASSERT_EQ(ctx.count<User>(), 1);
        const User* admin = ctx.first<User>();
        EXPECT_EQ(admin->name(), QStringLiteral("Efua Mensah"));
        // The username is trimmed and lower-cased: " Efua.M " becomes "efua.m".
        EXPECT_EQ(admin->username(), QStringLiteral("efua.m"));
        EXPECT_TRUE(admin->isAdmin());
        EXPECT_NO_THROW(AuthService(ctx).login(QStringLiteral("efua.m"), QStringLiteral("      ")));
    }

    // Switching makes the new market active and relaunches exactly once.
    vm.switchAndRelaunch();
    EXPECT_EQ(h.store.registry->activeMarketID(), created.id);
    EXPECT_EQ(h.platform.relaunches, 1);
}
