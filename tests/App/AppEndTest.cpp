#include "App/AppEndChild.h"
#include "App/CustomerInPlace.h"
#include "App/QuitSignals.h"
#include "App/ShellHarness.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/TillShift.h"
#include "Persistence/ModelContainer.h"
#include "Services/InstanceLock.h"
#include "Services/MarketRegistry.h"
#include "Services/ProductCSVService.h"
#include "Services/StoreBackupService.h"
#include "Services/TillService.h"
#include "support/StandInPrintClient.h"
#include "support/StoreReadBack.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

namespace {

// Stands for a handler the process had before the application's.
extern "C" void handlerBeforeTheApplications(int) {}

using SignalHandler = void (*)(int);

SignalHandler signalHandler(int signal)
{
    struct sigaction action{};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

} // namespace

// SIGTERM (a logout or a shutdown), SIGINT (Ctrl+C) and SIGHUP (the terminal gone) end the
// application as Quit does: the phone number typed in place is saved, the locks are let go and
// the process exits normally. So does the window closed or destroyed from outside.
TEST(AppEnd, EachSignalAndTheWindowClosedFromOutsideEndTheApplicationAsQuitDoes)
{
    struct Case {
        const char* what;
        int signal;
        QByteArray told;  // on standard input, when no signal
        QString logged;
    };
    const std::vector<Case> cases{
        {"SIGTERM", SIGTERM, {}, QStringLiteral("Ending as Quit does: SIGTERM came")},
        {"SIGINT", SIGINT, {}, QStringLiteral("Ending as Quit does: SIGINT came")},
        {"SIGHUP", SIGHUP, {}, QStringLiteral("Ending as Quit does: SIGHUP came")},
        {"the window manager's close", 0, "close", QString()},
        {"the window destroyed", 0, "destroy", QStringLiteral("Ending as Quit does: the window was destroyed from outside the application")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStoreDir dir;
        AppEndChild child(dir, {QStringLiteral("phone")});
        ASSERT_TRUE(child.ready());
        EXPECT_EQ(child.locksLeft().size(), 2);
        if (c.signal != 0)
            child.signal(c.signal);
        else
            child.tell(c.told);
        ASSERT_TRUE(child.endedNormally()) << child.log().toStdString();
        EXPECT_TRUE(child.log().contains(c.logged)) << child.log().toStdString();
        EXPECT_EQ(child.storedPhone(), QStringLiteral("0244 555 123 / 0"));
        EXPECT_EQ(child.locksLeft(), QStringList());
    }
}

// Nobody can be asked to correct a value the screen refused: it is logged and left, and the
// application still ends as Quit does.
TEST(AppEnd, AValueRefusedWhereItWasTypedIsLoggedAndTheApplicationStillEnds)
{
    TempStoreDir dir;
    AppEndChild child(dir, {QStringLiteral("refused")});
    ASSERT_TRUE(child.ready());
    child.signal(SIGTERM);
    ASSERT_TRUE(child.endedNormally()) << child.log().toStdString();
    EXPECT_TRUE(child.log().contains(QStringLiteral("was refused and is not saved, as SIGTERM came and nobody can be asked: "
                                                    "The SKU HW-001 already belongs to \u201CClaw Hammer\u201D.")))
        << child.log().toStdString();
    EXPECT_EQ(child.storedCode(QStringLiteral("Nails")), QString());
    EXPECT_EQ(child.locksLeft(), QStringList());
}

// A value a field refused, with another field of the record typed before it, when SIGTERM comes:
// the refused value is logged with its record, field and text and left out, and the field that
// reads is saved.
TEST(AppEnd, ARefusedFieldIsLoggedAndLeftOutAndTheFieldsThatReadAreSaved)
{
    TempStoreDir dir;
    AppEndChild child(dir, {QStringLiteral("email")});
    ASSERT_TRUE(child.ready());
    child.signal(SIGTERM);
    ASSERT_TRUE(child.endedNormally()) << child.log().toStdString();
    EXPECT_TRUE(child.log().contains(QStringLiteral("What was typed into Email of customer \u201CKofi\u201D (\u201Ckofi@@example\u201D) was refused and is "
                                                    "not saved, as SIGTERM came and nobody can be asked: Enter an email address like name@example.com.")))
        << child.log().toStdString();
    EXPECT_EQ(child.storedPhone(), QStringLiteral("0244 555 123 / 0"));
    EXPECT_EQ(child.storedEmail(), QString());
    EXPECT_EQ(child.locksLeft(), QStringList());
}

// However the application ends, a kill included, no print client it started, nor anything the
// client started, runs on: here the printing system is asked for its printers and never answers,
// and its client has started a child of its own.
TEST(AppEnd, NoPrintClientOutlivesTheApplicationHoweverItEnds)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        TempStoreDir dir;
        StandInPrintClient lp;
        lp.statusDoes(QStringLiteral("echo $$ >> \"$here/pids\"\nsleep 60 &\necho $! >> \"$here/pids\"\nexec sleep 60\n"));
        AppEndChild child(dir, {QStringLiteral("print"), lp.program()});
        ASSERT_TRUE(child.ready());
        ASSERT_TRUE(QTest::qWaitFor([&lp] { return lp.recordedProcesses().size() == 2; }, 30000));
        for (const qint64 pid : lp.recordedProcesses())
            ASSERT_TRUE(StandInPrintClient::processRuns(pid));
        child.signal(signal);
        const bool normal = child.endedNormally();
        EXPECT_EQ(normal, signal == SIGTERM) << child.log().toStdString();
        for (const qint64 pid : lp.recordedProcesses())
            EXPECT_TRUE(QTest::qWaitFor([pid] { return !StandInPrintClient::processRuns(pid); }, 10000)) << pid << " still runs";
        if (normal) {
            EXPECT_EQ(child.locksLeft(), QStringList());
        }
    }
}

// The event loop ended some other way than by the window (the session manager's end, a relaunch):
// what was typed in place is saved as it ends.
TEST(AppEnd, WhatWasTypedIsSavedAsTheEventLoopEndsHoweverItEnds)
{
    TempStoreDir dir;
    DravikApp app(makeRegistry(dir));
    ModelContext& ctx = app.environment().modelContext();
    Customer* kofi = ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    ctx.save();
    showActive(app.window());
    CustomersView* view = showCustomerInPlace(app, kofi->id());
    ASSERT_NE(view, nullptr);
    auto* phone = view->findChild<QLineEdit*>(QStringLiteral("customerPhoneField"));
    phone->setFocus();
    QTest::keyClicks(phone, QStringLiteral("0244 555 123"));
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    StoreReadBack back(app.store().path);
    EXPECT_EQ(back.find<Customer>(kofi->id())->phone(), QStringLiteral("0244 555 123"));
}

// On a real display the window system itself says the window is gone (another program destroyed
// it): the application ends as Quit does rather than running on without a window. Runs where an
// X server of its own (Xvfb) and xdotool can be started.
TEST(AppEnd, TheWindowDestroyedOnARealDisplayEndsTheApplication)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are not installed here";
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1400x900x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(30000))
        number += server.readAllStandardOutput();
    if (!number.contains('\n'))
        GTEST_SKIP() << "Xvfb did not start here";
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    {
        TempStoreDir dir;
        AppEndChild child(dir, {QStringLiteral("phone")}, environment);
        ASSERT_TRUE(child.ready());
        QProcess find;
        find.setProcessEnvironment(environment);
        find.start(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(child.pid()), QStringLiteral("--name"), QStringLiteral("Merovant")});
        ASSERT_TRUE(find.waitForFinished(30000));
        const QString window = QString::fromLatin1(find.readAllStandardOutput()).split(QLatin1Char('\n')).value(0).trimmed();
        ASSERT_FALSE(window.isEmpty());
        QProcess destroy;
        destroy.setProcessEnvironment(environment);
        destroy.start(xdotool, {QStringLiteral("windowclose"), window});
        ASSERT_TRUE(destroy.waitForFinished(30000));
        ASSERT_TRUE(child.endedNormally()) << child.log().toStdString();
        EXPECT_TRUE(child.log().contains(QStringLiteral("the window was destroyed from outside the application"))) << child.log().toStdString();
        EXPECT_EQ(child.storedPhone(), QStringLiteral("0244 555 123 / 0"));
        EXPECT_EQ(child.locksLeft(), QStringList());
    }
    server.terminate();
    server.waitForFinished(10000);
}

// Started with SIGHUP ignored (nohup) or SIGINT ignored (a job a shell runs in the background),
// the application keeps running when the terminal goes or Ctrl+C is pressed there, and still
// ends as Quit does on SIGTERM.
TEST(AppEnd, ASignalIgnoredWhenTheApplicationStartedIsLeftIgnored)
{
    for (const int ignored : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(QuitSignals::name(ignored).toStdString());
        TempStoreDir dir;
        AppEndChild child(dir, {QStringLiteral("phone")}, QProcessEnvironment::systemEnvironment(), [ignored] {
            struct sigaction ignore{};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(ignored, &ignore, nullptr);
        });
        ASSERT_TRUE(child.ready());
        // A signal handled would be read before the SIGTERM after it (the lower number first).
        child.signal(ignored);
        child.signal(SIGTERM);
        ASSERT_TRUE(child.endedNormally()) << child.log().toStdString();
        EXPECT_TRUE(child.log().contains(QStringLiteral("Ending as Quit does: SIGTERM came"))) << child.log().toStdString();
        EXPECT_FALSE(child.log().contains(QuitSignals::name(ignored) + QStringLiteral(" came"))) << child.log().toStdString();
        EXPECT_EQ(child.storedPhone(), QStringLiteral("0244 555 123 / 0"));
        EXPECT_EQ(child.locksLeft(), QStringList());
    }
}

// While the application runs, each request to end is its own, but for SIGINT and SIGHUP the
// process was started ignoring; when it goes, each signal is handled as before it came.
TEST(AppEnd, EachSignalIsHandledAsBeforeOnceTheApplicationHasGone)
{
    struct Case {
        const char* what;
        int signal;
        SignalHandler before;
        bool takenOver;
    };
    const std::vector<Case> cases{
        {"SIGTERM handled before", SIGTERM, handlerBeforeTheApplications, true},
        {"SIGTERM ignored before", SIGTERM, SIG_IGN, true},
        {"SIGTERM by default", SIGTERM, SIG_DFL, true},
        {"SIGINT handled before", SIGINT, handlerBeforeTheApplications, true},
        {"SIGINT ignored before", SIGINT, SIG_IGN, false},
        {"SIGHUP handled before", SIGHUP, handlerBeforeTheApplications, true},
        {"SIGHUP ignored before", SIGHUP, SIG_IGN, false},
        {"SIGHUP by default", SIGHUP, SIG_DFL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct sigaction original{};
        struct sigaction before{};
        before.sa_handler = c.before;
        sigemptyset(&before.sa_mask);
        ASSERT_EQ(::sigaction(c.signal, &before, &original), 0);
        {
            const QuitSignals quitSignals;
            const SignalHandler meanwhile = signalHandler(c.signal);
            EXPECT_EQ(meanwhile != c.before, c.takenOver);
            EXPECT_NE(meanwhile, SIG_DFL);
        }
        EXPECT_EQ(signalHandler(c.signal), c.before);
        ::sigaction(c.signal, &original, nullptr);
    }
}

// Quit, a signal or a switch of store while a backup runs: the backup is finished whole, its
// outcome goes to the log, and the process ends on its own, letting its locks go, rather than
// waiting for someone to click OK in a window that is closing.
TEST(AppEnd, ABackupUnderWayIsFinishedAndNobodyIsAskedAsTheApplicationEnds)
{
    struct Case {
        const char* what;
        int signal;
        QByteArray told;  // on standard input, when no signal
        bool switches;
    };
    const std::vector<Case> cases{
        {"SIGTERM", SIGTERM, {}, false},
        {"SIGHUP", SIGHUP, {}, false},
        {"Quit", 0, "quit", false},
        {"Switch Store", 0, "switch", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStoreDir dir;
        const QString documents = dir.path(QStringLiteral("documents"));
        ASSERT_TRUE(QDir().mkpath(documents));
        AppEndChild child(dir, {QStringLiteral("backup"), documents});
        ASSERT_TRUE(child.ready()) << child.saidSoFar().toStdString();
        const QStringList locks = child.lockFiles();
        ASSERT_EQ(AppEndChild::existing(locks).size(), 2);
        ASSERT_TRUE(child.said("backing up"));
        if (c.signal != 0) {
            child.signal(c.signal);
            ASSERT_TRUE(child.logged(QStringLiteral("Ending as Quit does: ") + QuitSignals::name(c.signal) + QStringLiteral(" came")));
        } else {
            child.tell(c.told);
            ASSERT_TRUE(child.said("asked"));
        }
        // The backup goes on from here; the process ends once it has, nobody clicking anything.
        child.tell("go");
        if (!child.endsWithin(10000)) {
            ADD_FAILURE() << "still running after the backup: " << child.log().toStdString();
            continue;
        }
        EXPECT_FALSE(child.crashed());
        EXPECT_EQ(child.exitCode(), 0) << child.log().toStdString();
        EXPECT_EQ(AppEndChild::existing(locks), QStringList());
        EXPECT_TRUE(child.log().contains(QStringLiteral("Not shown, as the application is ending: Merovant | Backup complete | Backup saved:")))
            << child.log().toStdString();
        const QStringList backups = QDir(StoreBackupService::defaultFolder(documents)).entryList({QStringLiteral("*.mvtbackup")}, QDir::Files);
        ASSERT_EQ(backups.size(), 1) << backups.join(QLatin1Char(' ')).toStdString();
        EXPECT_NO_THROW(StoreBackupService::read(QDir(StoreBackupService::defaultFolder(documents)).filePath(backups.front())));
        const MarketRegistry registry(child.registryFile(), child.supportFolder());
        EXPECT_EQ(registry.activeMarket()->name, c.switches ? QStringLiteral("Second") : QStringLiteral("Default Market"));
    }
}

namespace {

// Every file under the folder, hidden ones too, by path relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Under a file-size limit (ulimit -f) a save that would cross it fails as on a full disk: the
// process is not ended by SIGXFSZ, the person is told "File too large", no temporary file stays
// and what was there before is whole.
TEST(AppEnd, ASaveOverTheFileSizeLimitIsRefusedAndTheApplicationGoesOn)
{
    constexpr rlim_t kSmallLimit = 64 * 1024;
    constexpr int kProducts = 1500;
    struct Case {
        const char* what;
        QString action;   // empty: the first start, on an empty folder
        QByteArray told;  // what the person is told, as the child says it
        // The limit is the store's size (it may be written, not grow), else far below it.
        bool limitAtTheStore;
    };
    const std::vector<Case> cases{
        {"export", QStringLiteral("export"), "said: ", false},
        {"Back Up Now", QStringLiteral("backup-now"), "shown: Backup failed", false},
        {"till close", QStringLiteral("close-till"), "said: ", false},
        {"import", QStringLiteral("import"), "shown: Import Products", true},
        {"first start", QString(), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStoreDir dir;
        const QString work = dir.path(QStringLiteral("work"));
        const QString temporary = dir.path(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(QDir().mkpath(temporary));
        const QString exportFile = QDir(work).filePath(QStringLiteral("products.csv"));
        const QString importFile = QDir(work).filePath(QStringLiteral("new products.csv"));
        const QByteArray oldExport = "SKU,Name\nOLD-1,The export before\n";
        if (!c.action.isEmpty()) {
            // A store of some size, as the application leaves it.
            DravikApp app(makeRegistry(dir));
            app.show();
            ASSERT_NE(showSectionSignedIn(app, AppSection::dashboard), nullptr);
            ModelContext& ctx = app.environment().modelContext();
            for (int i = 0; i < kProducts; ++i)
                ctx.create<Product>(QStringLiteral("SKU-%1").arg(i), QString(), QStringLiteral("Product number %1 with a name of some length").arg(i), nullptr,
                                    1.0, 2.0, 0.0, 10.0, 1.0, QString(), true, ProductType::inventory, SellingUnit::each);
            app.environment().tillService().openShift(app.session().currentUser(), 50.0);
            ctx.save();
            QFile old(exportFile);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(oldExport);
            old.close();
            QByteArray rows = ProductCSVService::headers().join(QLatin1Char(',')).toUtf8() + '\n';
            for (int i = 0; i < 1000; ++i)
                rows += QStringLiteral("NEW-%1,,Imported product number %1 with a name,,1.00,2.00,0,5,1,,Yes,Inventory,each,None\n").arg(i).toUtf8();
            QFile csv(importFile);
            ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
            csv.write(rows);
            csv.close();
        }
        if (!c.action.isEmpty()) {
            // Started again, as the shop would: what a start does to a store once is done.
            DravikApp again(makeRegistry(dir));
        }
        rlim_t limit = kSmallLimit;
        if (c.limitAtTheStore) {
            const MarketRegistry registry(dir.path(QStringLiteral("registry.ini")), dir.path(QStringLiteral("support")));
            limit = rlim_t(QFileInfo(registry.storeFilePath(*registry.activeMarket())).size());
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        const QString file = c.action == QLatin1String("import") ? importFile : c.action == QLatin1String("export") ? exportFile : work;
        AppEndChild child(dir, {c.action.isEmpty() ? QStringLiteral("phone") : c.action, file}, environment, [limit] {
            const struct rlimit fileSize{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
        });
        if (c.action.isEmpty()) {
            // The store cannot be made: said before any window, in the system's words.
            if (!child.logged(QStringLiteral("File too large"))) {
                ADD_FAILURE() << (child.endsWithin(1000), child.log().toStdString()) << (child.crashed() ? " ended by a signal" : "");
                continue;
            }
        } else {
            if (!child.ready()) {
                ADD_FAILURE() << (child.endsWithin(1000), child.saidSoFar().toStdString()) << child.log().toStdString()
                              << (child.crashed() ? " ended by a signal" : "");
                continue;
            }
            if (c.told == "said: ")
                child.tell("messages");
            const bool answered = child.said(c.told == "said: " ? QByteArray("end of messages") : c.told);
            const QByteArray said = child.saidSoFar();
            const qsizetype at = said.indexOf(c.told);
            const QByteArray told = at < 0 ? QByteArray() : said.mid(at, said.indexOf('\n', at) - at);
            EXPECT_TRUE(answered && told.contains("File too large")) << said.toStdString() << (child.endsWithin(0), child.log().toStdString());
            EXPECT_FALSE(told.contains("in use")) << told.toStdString();
        }
        child.signal(SIGTERM);
        if (!child.endsWithin(60000)) {
            ADD_FAILURE() << "still running";
            continue;
        }
        EXPECT_FALSE(child.crashed()) << "ended by a signal: " << child.exitCode();
        EXPECT_NE(child.exitCode(), 153);
        for (const QString& left : filesUnder(dir.path(QString())))
            EXPECT_FALSE(left.endsWith(QLatin1String(".saving")) || left.endsWith(QLatin1String(".partial"))) << left.toStdString();
        EXPECT_EQ(filesUnder(temporary), QStringList());
        if (c.action.isEmpty())
            continue;
        EXPECT_EQ(fileBytes(exportFile), oldExport);
        StoreReadBack back(child.storeFile());
        EXPECT_EQ(back.count<Product>(), kProducts);
        EXPECT_EQ(back.context().count(FetchDescriptor<TillShift>{}.where(QStringLiteral("statusRaw"), QStringLiteral("open"))), 1);
        const QStringList backups = QDir(StoreBackupService::defaultFolder(work)).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(backups, QStringList());
    }
}
