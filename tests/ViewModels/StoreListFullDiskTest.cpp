/*
 * Checks that store-level commands fail as a whole when the disk is full at the moment they write
 * the list of stores. The commands are creating a store, switching from two places, switching
 * after a store was made earlier, and restoring from a backup. Each case builds a fresh harness
 * with a second store and snapshots the settings file, its copy, the registry and the stores
 * folder. It then swaps in a registry over the same files that writes through a file layer with no
 * space. It expects the person to be told the list couldn't be saved, finds every snapshot
 * unchanged, and sees no relaunch.
 */
#include "Models/ModelTestStore.h"
#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/BackupActionsHarness.h"
#include "Services/MarketRegistry.h"
#include "Utilities/SettingsFile.h"
#include "ViewModels/NewMarketViewModel.h"
#include "ViewModels/StoresSettingsModel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The expected text uses a typographic apostrophe, so it must match that character exactly.
const QString kListNotSaved = QStringLiteral("The list of stores couldn’t be saved: No space left on device.");

// Fills every field that create needs and returns the same view model, so a call can follow
// directly.
NewMarketViewModel& filledNewStore(NewMarketViewModel& vm)
{
    vm.marketName = QStringLiteral("Tema Branch");
    vm.adminName = QStringLiteral("Efua Mensah");
    vm.adminUsername = QStringLiteral("efua");
    vm.adminPassword = vm.confirmPassword = QStringLiteral("secret1");
    return vm;
}

// Joins the last alert's title and text; with no alert the result is empty and cannot contain the
// expected message.
QString lastAlert(const BackupActionsHarness& h)
{
    return h.platform.alerts.empty() ? QString() : h.platform.alerts.back().title + QStringLiteral(": ") + h.platform.alerts.back().text;
}

} // namespace

// Each store-level command that writes the list of stores, with the disk full just when it does.
TEST(StoreListOnAFullDisk, NewStoreSwitchStoreAndRestoreFailWholeAndSayWhy)
{
    TimeZoneGuard zone("UTC");
    FixedClock clock(kBackupNow);
    BackupActionsHarness elsewhere;
    // The backup is made in a separate harness, with room on its disk, so the restore case has a
    // file to pick.
    const QString backup = *backUpAndWait(*elsewhere.environment, false, false);

    struct Case {
        const char* command;
        // Done with room on the disk, before it fills.
        std::function<void(BackupActionsHarness&)> before;
        // What the person does; returns what they are told.
        std::function<QString(BackupActionsHarness&, const MarketInfo& other)> command_;
    };
    // Lives outside the lambdas so that the store made in one case's before step can be switched
    // to by its command, and it is reset after every case.
    std::unique_ptr<NewMarketViewModel> madeEarlier;
    const Case cases[] = {
        {"New Store", nullptr,
         [](BackupActionsHarness& h, const MarketInfo&) {
             NewMarketViewModel vm(*h.environment);
             EXPECT_FALSE(filledNewStore(vm).create());
             EXPECT_FALSE(vm.createdMarket());
             return vm.errorMessage().value_or(QString());
         }},
        {"Switch in the Stores settings", nullptr,
         [](BackupActionsHarness& h, const MarketInfo& other) {
             StoresSettingsModel(*h.environment).switchTo(other);
             return lastAlert(h);
         }},
        {"Switch Store in the File menu", nullptr,
         [](BackupActionsHarness& h, const MarketInfo& other) {
             StoresSettingsModel::switchStore(*h.environment, other);
             return lastAlert(h);
         }},
        {"Switch & Relaunch after New Store",
         [&](BackupActionsHarness& h) {
             madeEarlier = std::make_unique<NewMarketViewModel>(*h.environment);
             ASSERT_TRUE(filledNewStore(*madeEarlier).create());
         },
         [&](BackupActionsHarness& h, const MarketInfo&) {
             madeEarlier->switchAndRelaunch();
             return lastAlert(h);
         }},
        {"Restore from Backup", nullptr,
         [&](BackupActionsHarness& h, const MarketInfo&) {
             // Scripts the platform's prompts: the file offered is the earlier backup, and the
             // single answer given is 0.
             h.platform.files = {backup};
             h.platform.answers = {0};
             BackupActions::restore(*h.environment);
             return lastAlert(h);
         }},
    };
    for (const Case& c : cases) {
        BackupActionsHarness h;
        MarketRegistry& registry = *h.store.registry;
        const MarketInfo other = registry.createMarket(QStringLiteral("Other Shop"));
        // Opening the other store's file and closing it at once gives a switch a real file to move
        // to.
        ModelContainer::open(registry.storeFilePath(other), POSSchema::all()).reset();
        if (c.before)
            c.before(h);
        const QString settingsFile = registry.settings().path();
        const QString copyFile = QDir(registry.supportDirectory()).filePath(MarketRegistry::kListCopyFileName);
        const QByteArray settingsBefore = fileBytes(settingsFile);
        const QByteArray copyBefore = fileBytes(copyFile);
        const std::vector<MarketInfo> listBefore = registry.allMarkets();
        const auto activeBefore = registry.activeMarketID();
        const QStringList storesBefore = h.store.folderEntries(h.store.marketsFolder());

        // The same list, written where the disk has no room left.
        FaultyFileIO fullDisk;
        // With no space, this replacement registry fails whenever it writes the list, while the
        // checks below read the original registry and the files on disk.
        fullDisk.diskSpace = 0;
        h.environment->setMarketRegistry(std::make_shared<MarketRegistry>(settingsFile, registry.supportDirectory(), fullDisk));
        const QString told = c.command_(h, other);

        // The message is looked for inside the alert, since alerts put a title before it.
        EXPECT_TRUE(told.contains(kListNotSaved)) << c.command << ": " << told.toStdString();
        EXPECT_EQ(fileBytes(settingsFile), settingsBefore) << c.command;
        EXPECT_EQ(fileBytes(copyFile), copyBefore) << c.command;
        EXPECT_EQ(registry.allMarkets(), listBefore) << c.command;
        EXPECT_EQ(registry.activeMarketID(), activeBefore) << c.command;
        // Nothing half made: no store file that the list does not name.
        EXPECT_EQ(h.store.folderEntries(h.store.marketsFolder()), storesBefore) << c.command;
        EXPECT_EQ(h.platform.relaunches, 0) << c.command;
        madeEarlier.reset();
    }
}
