#pragma once

#include "Services/AppEnvironment.h"
#include "Services/BackupActions.h"
#include "Services/BackupTestStore.h"
#include "Services/POSActionBus.h"
#include "Services/SessionStore.h"
#include "support/FakeBackupPlatform.h"
#include "support/FaultyFileIO.h"
#include "Utilities/FileIO.h"

#include <gtest/gtest.h>
#include <memory>

// A backup through the flows, run to its end with the environment's task runner (at once, unless
// a test set another): the new file as the caller is given it, none when it failed.
inline std::optional<QString> backUpAndWait(AppEnvironment& environment, bool announce, bool offerCleanUp)
{
    std::optional<QString> made;
    bool finished = false;
    BackupActions::backUpNow(environment, announce, offerCleanUp, nullptr, [&](const std::optional<QString>& file) {
        made = file;
        finished = true;
    });
    EXPECT_TRUE(finished) << "the backup did not end";
    return made;
}

// The till's message after an end-of-day backup; none when it is switched off or failed.
inline std::optional<QString> tillBackupMessage(AppEnvironment& environment)
{
    std::optional<QString> message;
    BackupActions::backUpAfterTillClose(environment, nullptr, [&](const std::optional<QString>& m) { message = m; });
    return message;
}

// An open store with its environment, as the application builds it, and fakes for every
// outside effect of the backup flows.
struct BackupActionsHarness {
    explicit BackupActionsHarness(bool withRecords = true) : store(withRecords)
    {
        io.trashFolder = store.dir.filePath(QStringLiteral("Trash"));
        environment = std::make_unique<AppEnvironment>(store.context());
        environment->setMarketRegistry(store.registry);
        environment->setSession(&session);
        environment->setActionBus(&bus);
        environment->setFileDialogs(&platform);
        environment->setUrlOpener(&platform);
        environment->setRelauncher(&platform);
        environment->setAlertPresenter(&platform);
        environment->setFileIO(&io);
        environment->setDocumentsFolder(store.documents());
        environment->setOpenStore(store.market, store.storeFile);
        if (withRecords)
            session.setCurrentUser(store.context().first<User>(FetchDescriptor<User>{}.where("username", QStringLiteral("kwame"))));
    }

    AppSettings* settings() { return environment->loadOrCreateSettings(); }
    // A backup of this store made at `at` without the flows.
    QString backupAt(const QDateTime& at)
    {
        return StoreBackupService::createBackup(store.source(settings()->businessName()), store.backupFolder(), at, FileIO::system());
    }

    BackupTestStore store;
    FakeBackupPlatform platform;
    FaultyFileIO io;
    SessionStore session;
    POSActionBus bus;
    std::unique_ptr<AppEnvironment> environment;
};

