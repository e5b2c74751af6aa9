/*
 * Checks several backup and store services on their own, each test in a fresh temporary folder
 * where it needs files: how version numbers compare, how a backup manifest is written to JSON and
 * read back strictly, how names read from a manifest are cleaned, what backup error messages say,
 * which files go when a store is removed, what provisioning puts in a new store, and how the
 * single-instance lock behaves. Each case table pairs an input with the result the service must
 * give.
 */
#include "Services/AppInfo.h"
#include "Services/BackupError.h"
#include "Services/BackupInfo.h"
#include "Services/InstanceLock.h"
#include "Services/MarketProvisioner.h"
#include "Services/MarketProvisioningError.h"
#include "Services/StoreFiles.h"
#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/Tax.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Utilities/FileIO.h"
#include "Utilities/PasswordHasher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(AppInfo, VersionsCompareAsDottedNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    // isVersion(a, b) is expected true only when a is newer than b; "2.10" beats "2.4.0" because
    // parts compare as numbers (10 > 4), not as text, and "2.4" equals "2.4.0", so it is not
    // newer.
    for (const Case& c : {Case{"2.10", "2.4.0", true}, Case{"2.4", "2.4.0", false}, Case{"2.4.1", "2.4.0", true}, Case{"10", "2.4.0", true},
                          Case{"2.3.9", "2.4.0", false}, Case{"3.0-beta", "2.4.0", true}, Case{"2..5", "2.4.0", true},
                          Case{"x.y", "0", false}, Case{"99999999999999999999", "1", false}, Case{"", "", false}})
        EXPECT_EQ(AppInfo::isVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.newer) << c.a << " vs " << c.b;
}

TEST(BackupInfo, ManifestRoundTripsAndNeedsEveryKey)
{
    BackupInfo info;
    info.storeName = QStringLiteral("Ama's Café");
    info.businessName = QStringLiteral("Ɔdɔ ₵");
    info.createdAt = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 30), Qt::UTC);
    info.appVersion = QStringLiteral("2.4.0");
    info.schemaVersion = QStringLiteral("1.0.0");
    info.productCount = 5000;
    info.saleCount = 200000;
    info.platform = QStringLiteral("Linux");
    info.storeID = QUuid::createUuid();
    const QByteArray json = info.toJson();
    // The creation time is written as an ISO date-time in UTC to whole seconds with a trailing
    // "Z".
    EXPECT_TRUE(json.contains("\"CreatedAt\": \"2026-03-05T14:07:30Z\""));
    EXPECT_EQ(BackupInfo::fromJson(json), info);
    // Older backups carry no store id.
    info.storeID.reset();
    EXPECT_EQ(BackupInfo::fromJson(info.toJson()), info);
    // Renaming one key makes the whole read fail, so fromJson gives an empty optional rather than
    // a partial manifest.
    EXPECT_FALSE(BackupInfo::fromJson(QByteArray(info.toJson()).replace("\"SaleCount\"", "\"Sales\"")));
    // A count must be an integer: 2.5 in place of 200000 is refused.
    EXPECT_FALSE(BackupInfo::fromJson(QByteArray(info.toJson()).replace("200000", "2.5")));
    EXPECT_FALSE(BackupInfo::fromJson("[]"));
}

TEST(BackupInfo, CreatedAtIsReadOnlyAsAnIsoDateTimeInUtcToWholeSeconds)
{
    BackupInfo info;
    info.createdAt = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 30), Qt::UTC);
    const QByteArray written = info.toJson();
    struct Case {
        const char* createdAt;
        bool read;
    };
    // Only the exact form "YYYY-MM-DDTHH:MM:SSZ" with a real calendar date is read: the leap day
    // of 2024 passes, while 30 February, hour 24, fractions, offsets (even +00:00), a lowercase z,
    // a space and an empty string are all refused.
    for (const Case& c : {Case{"2025-03-05T10:00:00Z", true}, Case{"2024-02-29T23:59:59Z", true}, Case{"2025-03-05", false},
                          Case{"2025-03-05T10:00Z", false}, Case{"2025-03-05T10:00:00", false}, Case{"2025-03-05T10:00:00.500Z", false},
                          Case{"2025-03-05T10:00:00+00:00", false}, Case{"2025-03-05T11:00:00+01:00", false},
                          Case{"2025-03-05 10:00:00Z", false}, Case{"2025-03-05T10:00:00z", false}, Case{" 2025-03-05T10:00:00Z", false},
                          Case{"2025-02-30T10:00:00Z", false}, Case{"2025-03-05T24:00:00Z", false}, Case{"20250305T100000Z", false},
                          Case{"+2025-03-05T10:00:00Z", false}, Case{"", false}}) {
        // Only the CreatedAt text differs from a manifest that reads, so any refusal comes from
        // that field alone.
        const auto read = BackupInfo::fromJson(QByteArray(written).replace("2026-03-05T14:07:30Z", c.createdAt));
        EXPECT_EQ(read.has_value(), c.read) << c.createdAt;
        if (read) {
            // An accepted value must match Qt's own ISO parse of the same text.
            EXPECT_EQ(read->createdAt, QDateTime::fromString(QString::fromLatin1(c.createdAt), Qt::ISODate)) << c.createdAt;
        }
    }
}

TEST(BackupInfo, NamesFromAManifestLoseControlAndDirectionCharactersAndAreShortened)
{
    struct Case {
        QString given;
        QString read;
    };
    const QString longName = QString(200000, QLatin1Char('x'));
    // Control characters (NUL, line breaks, tab, line and paragraph separators, NEL) and direction
    // marks and embeddings are dropped; what is left is trimmed, so whitespace around a lone mark
    // becomes empty; longer names are cut to 100 characters.
    const std::vector<Case> cases{
        {QStringLiteral("Ama's Café — Ɔdɔ ₵ 🍹"), QStringLiteral("Ama's Café — Ɔdɔ ₵ 🍹")},
        {QStringLiteral("Main") + QChar(0) + QStringLiteral("Shop"), QStringLiteral("MainShop")},
        {QStringLiteral("Main\nShop\r\n\tTwo\u2028Three\u2029\u0085"), QStringLiteral("MainShopTwoThree")},
        {QStringLiteral("\u202Epohs\u202C \u200EA\u200F \u2066B\u2069\u2067C\u2068D\u061C\u202A\u202B\u202D"),
         QStringLiteral("pohs A BCD")},
        {QStringLiteral("  \u200E\n  "), QString()},
        {longName, QString(100, QLatin1Char('x'))},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(BackupInfo::cleanedName(cases[i].given), cases[i].read) << i;
    // Characters as a person counts them: an emoji is one, and is never cut in half.
    QString emoji;
    // Each emoji is a surrogate pair, so the 150 of them take 300 UTF-16 units; cut to 100
    // characters they take 200 units.
    for (int i = 0; i < 150; ++i)
        emoji += QString::fromUcs4(U"\U0001F600", 1);
    const QString shortEmoji = BackupInfo::cleanedName(emoji);
    EXPECT_EQ(shortEmoji.size(), 200);
    EXPECT_EQ(shortEmoji, emoji.left(200));
    // One letter heaped with 200,000 marks is one character, but not a name to show.
    EXPECT_LE(BackupInfo::cleanedName(QLatin1Char('a') + QString(200000, QChar(0x0301))).toUcs4().size(), 100);

    BackupInfo info;
    info.storeName = QStringLiteral("Shop\n") + longName;
    info.businessName = QStringLiteral("\u202EBiz") + QChar(0);
    // A newer version's number goes into a message.
    info.appVersion = QStringLiteral("99.0") + longName;
    info.createdAt = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 30), Qt::UTC);
    const auto read = BackupInfo::fromJson(info.toJson());
    ASSERT_TRUE(read);
    // The newline is dropped and the 100-character limit counts "Shop" too, leaving 96 of the x's.
    EXPECT_EQ(read->storeName, QStringLiteral("Shop") + QString(96, QLatin1Char('x')));
    EXPECT_EQ(read->businessName, QStringLiteral("Biz"));
    EXPECT_EQ(read->appVersion, QStringLiteral("99.0") + QString(96, QLatin1Char('x')));
}

TEST(BackupError, MessagesSayThisComputer)
{
    EXPECT_EQ(BackupError::couldNotSave(QStringLiteral("/b"), QStringLiteral("No space left on device")).message(),
              QStringLiteral("Couldn't save the backup to \"/b\": No space left on device"));
    EXPECT_EQ(BackupError::notABackup().message(), QStringLiteral("That file isn't a Merovant backup, or it's damaged."));
    // Each of these messages must speak of "this computer" and never of "Mac", whether or not a
    // platform name is given.
    for (const BackupError& e : {BackupError::madeByNewerVersion(QStringLiteral("3")), BackupError::madeOnAnotherPlatform(QString()),
                                 BackupError::madeOnAnotherPlatform(QStringLiteral("<b>evil</b> & co"))}) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("Mac"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("this computer"))) << e.message().toStdString();
    }
    // Only a short plain platform name is repeated in the message.
    EXPECT_FALSE(BackupError::madeOnAnotherPlatform(QStringLiteral("<b>evil</b> & co")).message().contains(QStringLiteral("evil")));
}

TEST(StoreFiles, RemovesTheFileAndEveryCompanionButNothingElse)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("A.store"));
    // companions(store) gives the files that belong with A.store; B.store and A.store.bak are made
    // beside them and must survive.
    QStringList made = StoreFiles::companions(store);
    made << dir.filePath(QStringLiteral("B.store")) << dir.filePath(QStringLiteral("A.store.bak"));
    for (const QString& path : made) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A hidden support folder named after the store, with a folder inside it, is removed as a
    // whole too.
    QDir().mkpath(dir.filePath(QStringLiteral(".A_SUPPORT/inner")));
    StoreFiles::remove(store, FileIO::system());
    // QDir::Hidden is needed here, or leftover entries starting with a dot would go unseen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("A.store.bak"), QStringLiteral("B.store")}));
    // Nothing there: nothing happens.
    StoreFiles::remove(store, FileIO::system());
}

TEST(MarketProvisioner, MakesASeparateStoreWithItsSettingsAndFirstAdministrator)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("new.store"));
    // The store name and admin name are expected trimmed, the username trimmed and lowercased, and
    // the password taken as given: six spaces are a valid password.
    MarketProvisioner::provision(file, QStringLiteral("  Kumasi Branch \n"), QStringLiteral(" Kofi "), QStringLiteral(" KOFI.Admin "),
                                 QStringLiteral("      "));
    auto container = ModelContainer::open(file, POSSchema::all());
    ModelContext& ctx = container->mainContext();
    ASSERT_EQ(ctx.count<AppSettings>(), 1);
    EXPECT_EQ(ctx.first<AppSettings>()->businessName(), QStringLiteral("Kumasi Branch"));
    // A newly provisioned store is expected to report this flag as false.
    EXPECT_FALSE(ctx.first<AppSettings>()->saleItemTaxModeBackfilled());
    const auto users = ctx.fetch<User>();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]->name(), QStringLiteral("Kofi"));
    EXPECT_EQ(users[0]->username(), QStringLiteral("kofi.admin"));
    EXPECT_TRUE(users[0]->isAdmin());
    EXPECT_TRUE(users[0]->isActive());
    EXPECT_TRUE(PasswordHasher::verify(QStringLiteral("      "), users[0]->passwordSalt(), users[0]->passwordHash()));
    // A new store starts with no taxes.
    EXPECT_EQ(ctx.count<Tax>(), 0);

    // Refused before anything is made.
    struct Case {
        const char* name;
        const char* admin;
        const char* username;
        const char* password;
    };
    // Refused in turn: a name that is blank once trimmed, an empty admin name, a username of only
    // whitespace, a five-character password, and everything empty.
    for (const Case& c : {Case{" ", "A", "a", "secret1"}, Case{"S", "", "a", "secret1"}, Case{"S", "A", "\n", "secret1"},
                          Case{"S", "A", "a", "12345"}, Case{"", "", "", ""}}) {
        const QString refused = dir.filePath(QStringLiteral("refused.store"));
        try {
            MarketProvisioner::provision(refused, QString::fromUtf8(c.name), QString::fromUtf8(c.admin), QString::fromUtf8(c.username),
                                         QString::fromUtf8(c.password));
            ADD_FAILURE() << "accepted " << c.name << "/" << c.username << "/" << c.password;
        } catch (const MarketProvisioningError& e) {
            // Every refusal gives the same message, whichever field was at fault.
            EXPECT_EQ(e.message(), QStringLiteral("Enter a market name, admin username, and a password of at least 6 characters."));
        }
        // A refusal must leave no store file behind.
        EXPECT_FALSE(QFileInfo::exists(refused));
    }
}

TEST(InstanceLock, ASecondCopyIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    InstanceLock first(dir.path());
    ASSERT_TRUE(first.tryLock());
    // Calling tryLock again on a lock this object already holds still succeeds.
    EXPECT_TRUE(first.tryLock());
    InstanceLock second(dir.path());
    EXPECT_FALSE(second.tryLock());
    EXPECT_EQ(InstanceLock::refusalMessage(),
              QStringLiteral("Merovant is already open on this computer. Switch to its window instead of starting it again."));
    first.unlock();
    EXPECT_TRUE(second.tryLock());
    second.unlock();

    // A copy that was killed leaves its lock behind: the next one takes it over.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock held(dir.path());
        // _exit ends the child without running atexit handlers or flushing stdio buffers it copied
        // from the parent at the fork.
        _exit(held.tryLock() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The lock file outlives the child, yet the next tryLock takes it over, so the file's presence
    // alone does not make the lock held.
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(InstanceLock::kFileName)));
    InstanceLock third(dir.path());
    EXPECT_TRUE(third.tryLock());
}
