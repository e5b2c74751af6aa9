/*
 * Runs each of eight cases against a fresh application in its own temporary store, signed in on
 * the products section. A case may first start work (a backup or an import), then the log is
 * captured and the application begins ending. A zero-interval timer then notes and closes any
 * dialog that waits for an answer while the started work is polled until it stops. Last, the
 * case's arrival is called and its returned answer checked, and the test requires that no dialog
 * was noted, no nested loop is left running and the log holds the expected line.
 */
#include "App/CustomerInPlace.h"
#include "App/DravikApp.h"
#include "App/ShellHarness.h"
#include "Components/NestedLoop.h"
#include "Services/AppEnvironment.h"
#include "Services/BackupActions.h"
#include "Services/BackupProgress.h"
#include "Services/PlatformServices.h"
#include "Services/ProductCSVService.h"
#include "ViewModels/ProductsScreenModel.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Once the application is ending nobody is there to answer: whatever comes then (a backup's end,
// an import's, a print's dialog, a failure to tell, a question) opens no dialog, goes to the log
// and takes its safe answer at once.
TEST(NothingAskedWhileEnding, EveryAlertThatComesWhileTheApplicationEndsIsLoggedAndAnsweredSafely)
{
    // An empty start or going means the case has no prior work. The arrival runs only after going
    // turns false, and its returned text must equal answer.
    struct Case {
        const char* what;
        // Started before the end (work under way), or none.
        std::function<void(DravikApp&, const TempStoreDir&)> start;
        // Whether the started work still runs.
        std::function<bool(DravikApp&)> going;
        // What arrives once the application is ending; its answer, as text.
        std::function<QString(DravikApp&, const TempStoreDir&)> arrive;
        QString answer;
        QString logged;
    };
    // Polled as going for both backup cases, so their end has come before the arrival is called.
    const auto backupRuns = [](DravikApp& app) { return app.environment().backupProgress().isRunning(); };
    // Arrival for cases whose news is the end of work already started; the empty string it returns
    // matches their empty answer.
    const auto noAnswer = [](DravikApp&, const TempStoreDir&) { return QString(); };
    // Finds the products screen's model under the window, which exists once showSectionSignedIn
    // has opened the products section.
    const auto screen = [](DravikApp& app) { return app.window().findChild<ProductsScreenModel*>(); };
    const std::vector<Case> cases{
        {"a backup completes",
         [](DravikApp& app, const TempStoreDir&) { BackupActions::backUpNow(app.environment(), true, true); }, backupRuns, noAnswer, QString(),
         QStringLiteral("Not shown, as the application is ending: Merovant | Backup complete | Backup saved:")},
        {"a backup fails",
         [](DravikApp& app, const TempStoreDir& dir) {
             // Its folder cannot be made: a file stands where a folder would be.
             QFile blocker(dir.path(QStringLiteral("blocked")));
             // Opening for writing creates an empty file at that path; the file stays on disk
             // after the QFile is destroyed at the lambda's end.
             blocker.open(QIODevice::WriteOnly);
             // Replaces the documents folder the loop set, putting it below that file so the
             // backup cannot make it.
             app.environment().setDocumentsFolder(dir.path(QStringLiteral("blocked/documents")));
             BackupActions::backUpNow(app.environment(), true, true);
         },
         backupRuns, noAnswer, QString(), QStringLiteral("Not shown, as the application is ending: Merovant | Backup failed | ")},
        {"an import ends",
         [screen](DravikApp& app, const TempStoreDir& dir) {
             const QString csv = dir.path(QStringLiteral("products.csv"));
             QFile file(csv);
             file.open(QIODevice::WriteOnly);
             // One product row under the service's own header line, which is why the expected log
             // says 1 product(s) created, 0 updated.
             file.write(ProductCSVService::headers().join(QLatin1Char(',')).toUtf8() + "\nNEW-1,,Imported,,1.00,2.00,0,5,1,,Yes,Inventory,each,None\n");
             file.close();
             // Starts the import before the end; isImporting is then polled as going.
             screen(app)->importFile(csv);
         },
         [screen](DravikApp& app) { return screen(app)->isImporting(); }, noAnswer, QString(),
         QStringLiteral("Not shown, as the application is ending: Import Products | 1 product(s) created, 0 updated.")},
        {"a print asks for its printer", {}, {},
         [](DravikApp& app, const TempStoreDir& dir) {
             // Expected answer "not printed": while ending, the print preparation gives back
             // nothing to print with.
             const auto print = app.environment().documentPrinter()->preparePrint(dir.path(QStringLiteral("po.pdf")), QStringLiteral("PO-0001"), QString(),
                                                                                   QSizeF(), QString());
             return print ? QStringLiteral("printed") : QStringLiteral("not printed");
         },
         QStringLiteral("not printed"), QStringLiteral("Not shown, as the application is ending: Print")},
        {"a late failure is told", {}, {},
         [](DravikApp& app, const TempStoreDir&) {
             app.environment().messagePresenter()->showMessage(QStringLiteral("Export Products"),
                                                               QStringLiteral("“products.csv” couldn't be saved: No space left on device."));
             return QString();
         },
         QString(), QStringLiteral("Not shown, as the application is ending: Export Products | “products.csv” couldn't be saved: No space left on device.")},
        {"a question is asked", {}, {},
         [](DravikApp& app, const TempStoreDir&) {
             // The safe answer is no: the expected text is "no", and the log line carries title
             // and text joined by " | ".
             const bool yes = app.environment().messagePresenter()->confirm(QStringLiteral("Delete this appointment?"), QStringLiteral("It goes for good."),
                                                                            QStringLiteral("Delete"), true);
             return yes ? QStringLiteral("yes") : QStringLiteral("no");
         },
         QStringLiteral("no"), QStringLiteral("Not shown, as the application is ending: Delete this appointment? | It goes for good.")},
        {"an alert with choices", {}, {},
         [](DravikApp& app, const TempStoreDir&) {
             Alert alert;
             alert.title = QStringLiteral("Restore \"Shop\"?");
             alert.text = QStringLiteral("It is added as a separate store.");
             alert.buttons = QStringList{QStringLiteral("Restore"), QStringLiteral("Cancel")};
             // Index 1 is Cancel; the expected answer "1" shows the default button is taken
             // without asking.
             alert.defaultButton = 1;
             return QString::number(app.environment().alertPresenter()->showAlert(alert));
         },
         QStringLiteral("1"), QStringLiteral("Not shown, as the application is ending: Merovant | Restore \"Shop\"? | It is added as a separate store.")},
        {"a file is to be chosen", {}, {},
         [](DravikApp& app, const TempStoreDir&) {
             // The expected "none" means the optional comes back empty, so no file is chosen.
             const auto file = app.environment().fileDialogs()->chooseFileToSave(QStringLiteral("Export PDF"), QStringLiteral("R-1.pdf"),
                                                                                 {QStringLiteral("PDF files (*.pdf)")});
             return file ? *file : QStringLiteral("none");
         },
         QStringLiteral("none"), QStringLiteral("Not shown, as the application is ending: Export PDF")},
    };
    // Each case has its own directory and application, so one case's backup, import or ending
    // cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStoreDir dir;
        DravikApp app(makeRegistry(dir));
        app.environment().setDocumentsFolder(dir.path(QStringLiteral("documents")));
        app.show();
        // An ASSERT inside the loop ends the whole test, not just this case.
        ASSERT_NE(showSectionSignedIn(app, AppSection::products), nullptr);
        if (c.start)
            c.start(app, dir);
        // Created before beginEnding, so the line logged for the arrival falls within what it
        // holds.
        LogCapture log;
        app.beginEnding();
        // A dialog that waits for an answer anyway is noted and closed, so the test fails instead
        // of waiting. (A sheet that shows how far the work is, such as the import's, waits for
        // nobody.)
        QStringList opened;
        QTimer watch;
        // Interval 0 fires at every turn of the event loop, including turns inside a dialog's own
        // nested loop, so a waiting dialog is found at once.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&opened] {
            QWidget* modal = QApplication::activeModalWidget();
            // Only a modal running in a nested loop or a message box counts; a modal progress
            // sheet without a nested loop is let be.
            if (modal && (NestedLoop::depth() > 0 || qobject_cast<QMessageBox*>(modal))) {
                opened << modal->windowTitle();
                modal->close();
            }
        });
        watch.start();
        if (c.going) {
            // Gives started work up to 60 seconds to finish while the watch runs; a timeout ends
            // the test instead of hanging.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !c.going(app); }, 60000));
        }
        EXPECT_EQ(c.arrive(app, dir), c.answer);
        watch.stop();
        // Empty means every alert was answered without a dialog waiting for a person.
        EXPECT_EQ(opened, QStringList());
        // A nonzero depth would mean a dialog's loop is still open.
        EXPECT_EQ(NestedLoop::depth(), 0);
        const QString said = log.lines().join(QLatin1Char('\n'));
        // contains, not equality: a backup's log line goes on past "Backup saved:", and a
        // failure's after "Backup failed | ".
        EXPECT_TRUE(said.contains(c.logged)) << said.toStdString();
    }
}
