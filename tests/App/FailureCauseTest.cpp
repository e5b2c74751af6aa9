#include "App/AppMain.h"
#include "App/DravikApp.h"
#include "App/ShellHarness.h"
#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/BackupActions.h"
#include "Services/BackupActionsHarness.h"
#include "Services/InstanceLock.h"
#include "Services/MarketRegistry.h"
#include "ViewModels/NewMarketViewModel.h"
#include "support/OtherCopy.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

// Every place that takes a lock file and tells a person why it could not: "in use" or "already
// open" only while a live process holds the lock; a full disk and one that can only be read are
// told in the system's words; a lock a killed copy left behind on a disk that can be written is
// taken over. Each place is reached as a person reaches it: the application's start (its
// message box), the restore's alert, the new-store sheet's message, Back Up Now's alert.

namespace {

// What the person got: the thing done, or what they were told.
struct Told {
    bool done = false;
    QString text;
};

// The application started as `main` starts it: what its message box says, or that its window
// came up (it then ends at once).
Told startTheApplication(const std::shared_ptr<MarketRegistry>& registry)
{
    Told told;
    // The person reads the message and presses OK.
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&told] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                told.text = box->text();
                box->button(QMessageBox::Ok)->click();
            }
    });
    reader.start(0);
    const int status = AppMain::run(registry, [&told](DravikApp&) {
        told.done = true;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    EXPECT_EQ(status == 0, told.done) << told.text.toStdString();
    return told;
}

// A folder of the registry's that lies on the small disk instead, as a shop's "Markets" folder on
// another disk would.
void placeOnTheDisk(const QString& folder, const SmallDisk& disk, const QString& name)
{
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(disk.path(name)));
    ASSERT_TRUE(QFile::link(disk.path(name), folder));
}

// A place that takes a lock file, set up while the disk has room.
struct Place {
    virtual ~Place() = default;
    // What another copy takes there; none where no other copy can hold it (a file just named).
    virtual std::function<bool()> otherCopy() { return {}; }
    // What the place says when another copy holds it.
    virtual QString inUse() const { return QStringLiteral("already open"); }
    // The person's attempt.
    virtual Told attempt() = 0;
};

// The first start, its data folder on the disk (not made yet).
struct StartingTheApplication : Place {
    explicit StartingTheApplication(SmallDisk& disk)
        : folder(disk.path(QStringLiteral("Dravik"))),
          registry(std::make_shared<MarketRegistry>(dir.path(QStringLiteral("registry.ini")), folder))
    {
    }
    std::function<bool()> otherCopy() override
    {
        return [f = folder] { return (new InstanceLock(f))->tryLock(); };
    }
    Told attempt() override { return startTheApplication(registry); }
    TempStoreDir dir;
    QString folder;
    std::shared_ptr<MarketRegistry> registry;
};

// The start after Switch Store chose a store whose file is on the disk.
struct StartingTheSwitchedToStore : Place {
    explicit StartingTheSwitchedToStore(SmallDisk& disk) : registry(makeRegistry(dir))
    {
        registry->bootstrapIfNeeded();
        placeOnTheDisk(registry->marketsDirectory(), disk, QStringLiteral("Markets"));
        const MarketInfo market = registry->createMarket(QStringLiteral("Shop on the Other Disk"));
        store = registry->storeFilePath(market);
        ModelContainer::open(store, POSSchema::all()).reset();
        registry->setActive(market);
    }
    std::function<bool()> otherCopy() override
    {
        return [s = store] { return ModelContainer::open(s, POSSchema::all()).release() != nullptr; };
    }
    Told attempt() override { return startTheApplication(registry); }
    TempStoreDir dir;
    std::shared_ptr<MarketRegistry> registry;
    QString store;
};

// Restore from Backup, the new store's file going to the disk.
struct RestoringABackup : Place {
    explicit RestoringABackup(SmallDisk& disk)
    {
        backup = h.backupAt(QDateTime::currentDateTime());
        placeOnTheDisk(h.store.marketsFolder(), disk, QStringLiteral("Markets"));
    }
    QString inUse() const override { return QStringLiteral("in use"); }
    Told attempt() override
    {
        h.platform.files.push_back(backup);
        h.platform.answers.push_back(0);  // "Restore"
        const std::size_t before = h.platform.alerts.size();
        BackupActions::restore(*h.environment);
        Told told;
        told.done = h.platform.relaunches > 0;
        // The question, then what went wrong.
        if (h.platform.alerts.size() > before + 1)
            told.text = h.platform.alerts.back().text;
        return told;
    }
    BackupActionsHarness h;
    QString backup;
};

// New Store, its file going to the disk.
struct MakingANewStore : Place {
    explicit MakingANewStore(SmallDisk& disk) { placeOnTheDisk(h.store.marketsFolder(), disk, QStringLiteral("Markets")); }
    Told attempt() override
    {
        NewMarketViewModel sheet(*h.environment);
        sheet.marketName = QStringLiteral("Second Shop");
        sheet.adminName = QStringLiteral("Esi");
        sheet.adminUsername = QStringLiteral("esi");
        sheet.adminPassword = sheet.confirmPassword = QStringLiteral("secret1");
        Told told;
        told.done = sheet.create();
        told.text = sheet.errorMessage().value_or(QString());
        return told;
    }
    BackupActionsHarness h;
};

// Back Up Now into a backup folder on the disk.
struct BackingUp : Place {
    explicit BackingUp(SmallDisk& disk)
    {
        const QString folder = disk.path(QStringLiteral("Backups"));
        EXPECT_TRUE(QDir().mkpath(folder));
        h.settings()->setBackupFolderPath(folder);
        h.store.context().save();
    }
    Told attempt() override
    {
        Told told;
        told.done = backUpAndWait(*h.environment, false, false).has_value();
        if (!h.platform.alerts.empty())
            told.text = h.platform.alerts.back().text;
        return told;
    }
    BackupActionsHarness h;
};

enum class Cause { heldByARunningCopy, fullDisk, readOnlyDisk, readOnlyAfterAKill, leftByAKill };

struct CauseCase {
    const char* what;
    Cause cause;
};

const CauseCase kCauses[] = {
    {"another running copy holds it", Cause::heldByARunningCopy},
    {"the disk is full", Cause::fullDisk},
    {"the disk can only be read", Cause::readOnlyDisk},
    {"a killed copy left its lock, then the disk became read-only", Cause::readOnlyAfterAKill},
    {"a killed copy left its lock on a disk that can be written", Cause::leftByAKill},
};

struct PlaceCase {
    const char* what;
    std::function<std::unique_ptr<Place>(SmallDisk&)> make;
};

template <class P>
PlaceCase placeCase(const char* what)
{
    return {what, [](SmallDisk& disk) { return std::make_unique<P>(disk); }};
}

const QString kFull = QStringLiteral("No space left on device.");
const QString kReadOnly = QStringLiteral("Read-only file system.");

} // namespace

TEST(FailureCause, InUseOnlyWhileALiveProcessHoldsItAndAFullOrReadOnlyDiskSaidAsSuch)
{
    const PlaceCase places[] = {
        placeCase<StartingTheApplication>("the first start"),
        placeCase<StartingTheSwitchedToStore>("the start into a switched-to store"),
        placeCase<RestoringABackup>("Restore from Backup"),
        placeCase<MakingANewStore>("New Store"),
        placeCase<BackingUp>("Back Up Now"),
    };
    int checked = 0;
    for (const PlaceCase& p : places) {
        for (const CauseCase& c : kCauses) {
            SCOPED_TRACE(std::string(p.what) + ": " + c.what);
            // Room for a store, and for only a few files and folders more.
            SmallDisk disk(4 * 1024 * 1024, 64);
            if (!disk.available())
                GTEST_SKIP() << "no small file system can be mounted here: " << disk.problem().toStdString();
            std::unique_ptr<Place> place = p.make(disk);
            const std::function<bool()> take = place->otherCopy();
            const bool needsACopy = c.cause == Cause::heldByARunningCopy || c.cause == Cause::readOnlyAfterAKill || c.cause == Cause::leftByAKill;
            if (needsACopy && !take)
                continue;
            std::unique_ptr<OtherCopy> other;
            switch (c.cause) {
            case Cause::heldByARunningCopy:
                other = std::make_unique<OtherCopy>(take);
                ASSERT_TRUE(other->holds());
                break;
            case Cause::fullDisk: disk.fill(); break;
            case Cause::readOnlyDisk: ASSERT_TRUE(disk.makeReadOnly()); break;
            case Cause::readOnlyAfterAKill:
                other = std::make_unique<OtherCopy>(take, true);
                ASSERT_TRUE(disk.makeReadOnly());
                break;
            case Cause::leftByAKill: other = std::make_unique<OtherCopy>(take, true); break;
            }
            const Told told = place->attempt();
            ++checked;
            const std::string said = told.text.toStdString();
            switch (c.cause) {
            case Cause::heldByARunningCopy:
                EXPECT_FALSE(told.done);
                EXPECT_TRUE(told.text.contains(place->inUse())) << said;
                break;
            case Cause::fullDisk:
                EXPECT_FALSE(told.done);
                EXPECT_TRUE(told.text.contains(kFull)) << said;
                break;
            case Cause::readOnlyDisk:
            case Cause::readOnlyAfterAKill:
                EXPECT_FALSE(told.done);
                EXPECT_TRUE(told.text.contains(kReadOnly)) << said;
                break;
            case Cause::leftByAKill:
                EXPECT_TRUE(told.done) << said;
                EXPECT_EQ(told.text, QString());
                break;
            }
            if (c.cause != Cause::heldByARunningCopy) {
                EXPECT_FALSE(told.text.contains(QStringLiteral("in use"))) << said;
                EXPECT_FALSE(told.text.contains(QStringLiteral("already open"))) << said;
            }
            other.reset();
            place.reset();
        }
    }
    EXPECT_EQ(checked, 2 * 5 + 3 * 2);
}
