/*
 * Tests the client that runs the system's lp and lpstat commands. It covers parsing lpstat's
 * listing into queue states and a default destination, and turning the commands' failures into
 * PrintJobError kinds and messages. StandInPrintClient writes scripts that act as both programs,
 * with given output, exit status or behaviour. It records their arguments, runs and processes, so
 * a test checks both what the client asked and what it made of the answer. SystemPrinterDirectory
 * and CUPSRawPrintTransport are driven over the same client to show that its errors reach them.
 * Long, flooding and hanging output check the limits on what is read and the time-out.
 */
#include "Services/CUPSRawPrintTransport.h"
#include "Services/LpPrintClient.h"
#include "Services/PrintJobError.h"
#include "Services/ReceiptHardwareError.h"
#include "Services/SystemPrinterDirectory.h"
#include "support/LogCapture.h"
#include "support/StandInPrintClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// What "lpstat -e -l -p -a -d" says under the C locale for a shop's two printers, an instance and a
// class, trimmed of the detail lines nobody reads.
const QString kQueueListing = QStringLiteral(
    "Office\n"
    "Thermal\n"
    "Thermal/raw\n"
    "Tills\n"
    "printer Office is idle.  enabled since Tue Dec 15 10:56:14 2026\n"
    "\tForm mounted:\n"
    "\tDescription: Office Laser\n"
    "\tAlerts: none\n"
    "printer Thermal disabled since Tue Dec 15 10:56:20 2026 -\n"
    "\tPaused\n"
    "\tDescription: Thermal receipt printer (80mm)\n"
    "Office not accepting requests since Tue Dec 15 10:56:21 2026 -\n"
    "\tRejecting Jobs\n"
    "Thermal accepting requests since Tue Dec 15 10:56:15 2026\n"
    "Tills accepting requests since Tue Dec 15 10:56:15 2026\n");

// Builds a listing for one queue that is idle, enabled and accepting jobs, under the given
// description.
QString idleListing(const QString& queue, const QString& description)
{
    return QStringLiteral("%1\nprinter %1 is idle.  enabled since Tue Dec 15 10:56:14 2026\n\tDescription: %2\n"
                          "%1 accepting requests since Tue Dec 15 10:56:14 2026\n")
        .arg(queue, description);
}

} // namespace

TEST(LpPrintClient, ReadsTheQueuesTheirNamesAndWhetherTheyArePausedOrRefuseJobs)
{
    // Queues come back in the order their names are listed at the top of the output.
    const std::vector<PrintQueueState> queues = LpPrintClient::parseQueues(kQueueListing);
    ASSERT_EQ(queues.size(), 4u);
    struct Case {
        QString queue;
        QString shownName;
        bool enabled;
        bool accepting;
    };
    // Office is enabled yet refuses jobs, and Thermal is paused yet accepts them, so the two
    // states are read from separate lines.
    const std::vector<Case> cases{
        {"Office", "Office Laser", true, false},
        {"Thermal", "Thermal receipt printer (80mm)", false, true},
        // An instance is its printer's queue with other options, in the same state.
        {"Thermal/raw", "Thermal receipt printer (80mm) (raw)", false, true},
        // A class has no description of its own.
        {"Tills", "Tills", true, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].queue.toStdString());
        EXPECT_EQ(queues[i].queue, cases[i].queue);
        EXPECT_EQ(queues[i].shownName(), cases[i].shownName);
        EXPECT_EQ(queues[i].enabled, cases[i].enabled);
        EXPECT_EQ(queues[i].accepting, cases[i].accepting);
    }
    // An empty listing yields no queues.
    EXPECT_TRUE(LpPrintClient::parseQueues(QString()).empty());

    // A queue may be named "printer": its line about taking jobs is not read as a printer line.
    const std::vector<PrintQueueState> named = LpPrintClient::parseQueues(QStringLiteral(
        "printer\n"
        "printer printer is idle.  enabled since Tue Dec 15 13:12:16 2026\n"
        "\tDescription: Back office\n"
        "printer not accepting requests since Tue Dec 15 13:12:16 2026 -\n"
        "\tRejecting Jobs\n"));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].queue, QStringLiteral("printer"));
    EXPECT_EQ(named[0].shownName(), QStringLiteral("Back office"));
    EXPECT_TRUE(named[0].enabled);
    EXPECT_FALSE(named[0].accepting);

    // The directory lists them by name, each under its description.
    const std::vector<InstalledPrinter> printers = SystemPrinterDirectory::printersOf(queues);
    ASSERT_EQ(printers.size(), 4u);
    EXPECT_EQ(printers[0], (InstalledPrinter{QStringLiteral("Office"), QStringLiteral("Office Laser")}));
    EXPECT_EQ(printers[1], (InstalledPrinter{QStringLiteral("Thermal"), QStringLiteral("Thermal receipt printer (80mm)")}));
    EXPECT_EQ(printers[2], (InstalledPrinter{QStringLiteral("Thermal/raw"), QStringLiteral("Thermal receipt printer (80mm) (raw)")}));
    EXPECT_EQ(printers[3], (InstalledPrinter{QStringLiteral("Tills"), QStringLiteral("Tills")}));
}

// The print dialog offers the system's default printer when nothing else is chosen: lpstat -d names
// it last, after the queues.
TEST(LpPrintClient, ReadsWhichQueueIsTheSystemsDefault)
{
    struct Case {
        const char* what;
        QString lastLine;
        QString defaultQueue;  // none: empty
    };
    const std::vector<Case> cases{
        {"a printer", QStringLiteral("system default destination: Office\n"), QStringLiteral("Office")},
        {"an instance", QStringLiteral("system default destination: Thermal/raw\n"), QStringLiteral("Thermal/raw")},
        {"none", QStringLiteral("no system default destination\n"), QString()},
        {"one not listed", QStringLiteral("system default destination: Gone\n"), QString()},
    };
    // Each case appends one last line to the shared listing. At most one queue is marked as the
    // default, and a default that is not among the listed queues marks none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PrintQueueState> queues = LpPrintClient::parseQueues(kQueueListing + c.lastLine);
        ASSERT_EQ(queues.size(), 4u);
        QStringList defaults;
        for (const PrintQueueState& q : queues)
            if (q.isDefault)
                defaults << q.queue;
        EXPECT_EQ(defaults, c.defaultQueue.isEmpty() ? QStringList() : QStringList{c.defaultQueue});
        QStringList listedDefaults;
        for (const InstalledPrinter& p : SystemPrinterDirectory::printersOf(queues))
            if (p.isDefault)
                listedDefaults << p.queue;
        // The directory's printers carry the same default mark as the queues.
        EXPECT_EQ(listedDefaults, defaults);
    }
}

TEST(LpPrintClient, AsksLpstatBesideTheClientInTheCLocale)
{
    StandInPrintClient lp;
    lp.answerQueues(kQueueListing);
    // Given the lp path, the client runs lpstat from the same folder; with no path it uses
    // /usr/bin/lpstat.
    const LpPrintClient client(lp.program());
    EXPECT_EQ(client.statusProgram(), lp.statusProgram());
    EXPECT_EQ(LpPrintClient().statusProgram(), QStringLiteral("/usr/bin/lpstat"));
    EXPECT_EQ(client.queues().size(), 4u);
    // Listing the queues ran lpstat once, with these arguments.
    EXPECT_EQ(lp.statusRuns(), QStringList{QStringLiteral("-e -l -p -a -d")});
    const std::optional<PrintQueueState> thermal = client.queueState(QStringLiteral("Thermal"));
    ASSERT_TRUE(thermal.has_value());
    EXPECT_FALSE(thermal->enabled);
    EXPECT_FALSE(client.queueState(QStringLiteral("Gone")).has_value());

    // Its words are read, so it speaks the C locale whatever the shop's language.
    StandInPrintClient locale;
    locale.answerQueues(QString());
    QFile script(locale.statusProgram());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$LC_ALL\"\n");
    script.close();
    const std::vector<PrintQueueState> named = LpPrintClient(locale.program()).queues();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].queue, QStringLiteral("C"));
}

TEST(LpPrintClient, APrintingSystemThatCannotBeAskedSaysWhyAndNoneSetUpIsAnEmptyList)
{
    StandInPrintClient lp;
    // An exit status of 1 saying no destinations were added is read as an empty list, not an
    // error.
    lp.answerQueues(QString(), 1, QStringLiteral("lpstat: No destinations added.\n"));
    EXPECT_TRUE(LpPrintClient(lp.program()).queues().empty());
    EXPECT_TRUE(SystemPrinterDirectory(LpPrintClient(lp.program())).installedPrinters().empty());

    // A client's complaint said once per thing it was asked is told once.
    lp.answerQueues(QString(), 1, QStringLiteral("lpstat: Forbidden\nlpstat: Forbidden\n"));
    try {
        SystemPrinterDirectory(LpPrintClient(lp.program())).installedPrinters();
        ADD_FAILURE() << "a printing system that cannot be asked listed printers";
    } catch (const PrintJobError& e) {
        EXPECT_EQ(e.kind(), PrintJobError::Kind::refused);
        EXPECT_EQ(e.message(), QStringLiteral("lpstat: Forbidden"));
    }
}

TEST(LpPrintClient, APrintingSystemThatIsNotRunningIsToldInPlainWordsAndTheClientsOwnGoToTheLog)
{
    const QString plain = QStringLiteral("The printing system isn't running on this computer.");
    const QString lpstatWords = QStringLiteral("lpstat: Scheduler is not running.");
    struct Case {
        const char* what;
        QString lpWords;  // empty: lp takes the job
        std::function<void(const LpPrintClient&)> ask;
        QString clientsWords;
    };
    // Each case meets an lpstat that says the scheduler is not running. When lp fails naming a
    // missing printer, the queue's state is asked next, and that answer makes the error
    // notRunning. For the drawer's kick, lpstat's words are what reach the log, and lp's own
    // scheduler wording is recognised too.
    const std::vector<Case> cases{
        {"the printer list", QString(), [](const LpPrintClient& c) { SystemPrinterDirectory(c).installedPrinters(); }, lpstatWords},
        // lp names a missing printer when it has no print server to ask; the queue's state says why.
        {"a document", QStringLiteral("lp: Error - The printer or class does not exist."),
         [](const LpPrintClient& c) { c.handOver(QStringLiteral("Office"), {QStringLiteral("-d"), QStringLiteral("Office")}, QStringLiteral("document")); },
         QStringLiteral("lp: Error - The printer or class does not exist.")},
        {"the drawer's kick", QStringLiteral("lp: Error - The printer or class does not exist."),
         [](const LpPrintClient& c) { CUPSRawPrintTransport(c).send("\x1b\x70", QStringLiteral("Thermal")); }, lpstatWords},
        {"lp's own words for it", QStringLiteral("lp: Error - scheduler not responding."),
         [](const LpPrintClient& c) { c.run({QStringLiteral("-d"), QStringLiteral("Office")}); }, QStringLiteral("scheduler not responding")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInPrintClient lp;
        // lpstat fails with exit status 1 and the same line twice, in every case.
        lp.answerQueues(QString(), 1, lpstatWords + QLatin1Char('\n') + lpstatWords + QLatin1Char('\n'));
        if (!c.lpWords.isEmpty())
            lp.programDoes(QStringLiteral("echo '%1' >&2\nexit 1\n").arg(c.lpWords));
        LogCapture log;
        try {
            c.ask(LpPrintClient(lp.program()));
            ADD_FAILURE() << "taken while the printing system is not running";
        } catch (const PrintJobError& e) {
            EXPECT_EQ(e.kind(), PrintJobError::Kind::notRunning);
            EXPECT_EQ(e.message(), plain);
        }
        // The user sees the plain message, while the client's own words go to the log.
        EXPECT_TRUE(log.lines().filter(c.clientsWords).size() >= 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(LpPrintClient, AComplaintIsShownAsOneShortLineAndTheRestGoesToTheLog)
{
    struct Case {
        const char* what;
        QString script;  // lp's shell text
        QString shown;
        QString logged;  // a part of the log, empty when nothing more is logged
    };
    // The message shown is the first line. A line over 199 characters is cut there and ends in an
    // ellipsis, and control characters become spaces. The rest goes to the log, and a flood is
    // kept to a limit with a note of the bytes beyond it.
    const QString longLine = QStringLiteral("lp: ") + QString(300, QLatin1Char('x'));
    const std::vector<Case> cases{
        {"one line", QStringLiteral("echo 'lp: Error - no such file' >&2\nexit 1\n"), QStringLiteral("lp: Error - no such file"), QString()},
        {"several lines", QStringLiteral("printf 'lp: first\\nlp: second\\n' >&2\nexit 1\n"), QStringLiteral("lp: first"),
         QStringLiteral("lp: second")},
        {"a long line", QStringLiteral("echo '%1' >&2\nexit 1\n").arg(longLine), longLine.left(199) + QChar(0x2026), longLine},
        {"control characters", QStringLiteral("printf 'lp: \\033[2Jred\\007bell\\n' >&2\nexit 1\n"), QStringLiteral("lp:  [2Jred bell"),
         QStringLiteral("lp:")},
        // 300 MB of complaint: read as it comes, 4 KiB of it kept, one line shown.
        {"a flood", QStringLiteral("yes 'lp: again and again' | head -c 300000000 >&2\nexit 1\n"), QStringLiteral("lp: again and again"),
         QStringLiteral("bytes past what is kept")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInPrintClient lp;
        lp.programDoes(c.script);
        LogCapture log;
        try {
            LpPrintClient(lp.program()).run({QStringLiteral("x")});
            ADD_FAILURE() << "a refused job was taken";
        } catch (const PrintJobError& e) {
            EXPECT_EQ(e.kind(), PrintJobError::Kind::refused);
            EXPECT_EQ(e.message(), c.shown);
            // The shown message never exceeds shownLength, in any case.
            EXPECT_LE(e.message().size(), LpPrintClient::shownLength);
        }
        const QString logged = log.lines().join(QLatin1Char('\n'));
        if (c.logged.isEmpty())
            EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
        else
            EXPECT_TRUE(logged.contains(c.logged)) << logged.toStdString();
        // The log stays within three times complaintBound, even for the flood.
        EXPECT_LE(logged.size(), 3 * LpPrintClient::complaintBound);
    }
}

TEST(LpPrintClient, TheListIsReadUpToItsBoundAndNamesWithControlCharactersAreLeftOut)
{
    // 1.5 MiB of queue names, eight bytes a line: the list is read from the first MiB only.
    StandInPrintClient lp;
    // 196608 lines, each a Q, six digits and a newline, come to 8 bytes a line and 1.5 MiB in all.
    // Only listBound / 8 of them are parsed, and one log line says the list was cut.
    lp.statusDoes(QStringLiteral("seq -f 'Q%06g' 1 196608\n"));
    LogCapture log;
    EXPECT_EQ(LpPrintClient(lp.program()).queues().size(), std::size_t(LpPrintClient::listBound / 8));
    EXPECT_EQ(log.lines().filter(QStringLiteral("the list is read from the first")).size(), 1);

    // 300 MB of one name: read as it comes and dropped past the bound, the client never held.
    lp.statusDoes(QStringLiteral("yes Thermal | head -c 300000000\n"));
    QElapsedTimer clock;
    clock.start();
    const std::vector<PrintQueueState> flood = LpPrintClient(lp.program()).queues();
    // The repeated name yields a single queue, and the whole read finishes within the default
    // time-out.
    ASSERT_EQ(flood.size(), 1u);
    EXPECT_EQ(flood[0].queue, QStringLiteral("Thermal"));
    EXPECT_LT(clock.elapsed(), LpPrintClient::defaultTimeoutMs);

    const std::vector<PrintQueueState> queues = LpPrintClient::parseQueues(QStringLiteral(
        "Evil\x1b]0;pwned\x07\n"
        "printer Evil\x1b]0;pwned\x07 is idle.  enabled since Tue Dec 15 10:56:14 2026\n"
        "\tDescription: Evil printer\n"
        "printer Office is idle.  enabled since Tue Dec 15 10:56:14 2026\n"
        "\tDescription: Office\x1b[2J Laser\n"
        "Tab\there\n"
        "Thermal\n"
        "printer Thermal is idle.  enabled since Tue Dec 15 10:56:14 2026\n"
        "\tDescription: Counter printer\n"));
    // A queue whose name holds control characters is left out, and so is the name line holding a
    // tab. Office is listed from its printer line alone.
    ASSERT_EQ(queues.size(), 2u);
    EXPECT_EQ(queues[0].queue, QStringLiteral("Office"));
    // Office's description holds a control character, so shownName falls back to the queue name.
    EXPECT_EQ(queues[0].shownName(), QStringLiteral("Office"));  // its description is left out
    EXPECT_EQ(queues[1].queue, QStringLiteral("Thermal"));
    EXPECT_EQ(queues[1].shownName(), QStringLiteral("Counter printer"));
}

TEST(LpPrintClient, ATimeOutEndsTheClientAndEverythingItStarted)
{
    // Each stand-in notes its own process, its process group and the child it starts, whose
    // output is the client's: that child holds the pipe open after the client has ended.
    const QString notes = QStringLiteral("echo $$ >> \"$here/pids\"\ncut -d' ' -f4,5 /proc/$$/stat > \"$here/group\"\n"
                                         "sleep 30 &\necho $! >> \"$here/pids\"\n");
    struct Case {
        const char* what;
        QString script;
        int timeoutMs;
        bool answers;
    };
    const std::vector<Case> cases{
        {"never answers", notes + QStringLiteral("exec sleep 30\n"), 300, false},
        {"answers, leaving its child", notes + QStringLiteral("echo Thermal\nexit 0\n"), 10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInPrintClient lp;
        lp.statusDoes(c.script);
        QElapsedTimer clock;
        clock.start();
        try {
            const std::vector<PrintQueueState> queues = LpPrintClient(lp.program(), c.timeoutMs).queues();
            EXPECT_TRUE(c.answers);
            EXPECT_EQ(queues.size(), 1u);
        } catch (const PrintJobError& e) {
            EXPECT_FALSE(c.answers);
            EXPECT_EQ(e.kind(), PrintJobError::Kind::noAnswer);
        }
        // The answer came when the client ended, not at its time-out.
        EXPECT_LT(clock.elapsed(), 5000);
        const std::vector<qint64> pids = lp.recordedProcesses();
        ASSERT_EQ(pids.size(), 2u);
        QFile group(lp.file(QStringLiteral("group")));
        ASSERT_TRUE(group.open(QIODevice::ReadOnly));
        // Its parent, the guard that ends the group with the application, leads it.
        const QList<QByteArray> parentAndGroup = group.readAll().trimmed().split(' ');
        ASSERT_EQ(parentAndGroup.size(), 2);
        EXPECT_EQ(parentAndGroup[1].toLongLong(), parentAndGroup[0].toLongLong()) << "the client runs in a process group of its own";
        EXPECT_NE(parentAndGroup[1].toLongLong(), qint64(::getpgrp()));
        // Every recorded process must end, the background child included.
        for (const qint64 pid : pids)
            EXPECT_TRUE(QTest::qWaitFor([pid] { return !StandInPrintClient::processRuns(pid); }, 10000)) << pid << " still runs";
    }
}

TEST(LpPrintClient, APrintServerThatNeverAnswersIsGivenUpAfterTheTimeOut)
{
    StandInPrintClient lp;
    lp.statusHangs();
    // A 300 ms time-out is worded as 1 second in the message; the default time-out is 15000 ms.
    const PrinterDirectory::Lookup lookup = SystemPrinterDirectory{LpPrintClient(lp.program(), 300)}.lookup();
    QElapsedTimer timer;
    timer.start();
    try {
        lookup();
        ADD_FAILURE() << "a silent print server listed printers";
    } catch (const PrintJobError& e) {
        EXPECT_EQ(e.kind(), PrintJobError::Kind::noAnswer);
        EXPECT_EQ(e.message(), QStringLiteral("The printing system didn't answer within 1 second."));
    }
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(LpPrintClient().timeoutMs(), 15000);
    EXPECT_EQ(PrintJobError::noAnswer(15).message(), QStringLiteral("The printing system didn't answer within 15 seconds."));
}

TEST(LpPrintClient, AJobHandedToAPausedQueueOrOneRefusingJobsIsToldSo)
{
    struct Case {
        const char* what;
        StandInPrintClient::Behaviour behaviour;
        QString listing;
        QString message;
        PrintJobError::Kind kind;
    };
    const QString paused = QStringLiteral("Thermal\nprinter Thermal disabled since Tue Dec 15 10:56:20 2026 -\n\tPaused\n"
                                          "\tDescription: Counter printer\nThermal accepting requests since Tue Dec 15 10:56:15 2026\n");
    const QString rejecting = QStringLiteral("Thermal\nprinter Thermal is idle.  enabled since Tue Dec 15 10:56:20 2026\n"
                                             "\tDescription: Counter printer\nThermal not accepting requests since Tue Dec 15 10:56:15 2026 -\n"
                                             "\tRejecting Jobs\n");
    // The job goes to lp first, and the queue's state is asked afterwards. A paused queue leaves
    // the job waiting even though lp succeeded, and a queue refusing jobs explains lp's failure. A
    // healthy queue leaves lp's own words, and an unreadable state leaves a successful job counted
    // as taken.
    const std::vector<Case> cases{
        {"paused", StandInPrintClient::Behaviour::records, paused,
         QStringLiteral("The printer Counter printer is paused, so the receipt is waiting in its queue."), PrintJobError::Kind::paused},
        {"refusing jobs", StandInPrintClient::Behaviour::failsWithMessage, rejecting,
         QStringLiteral("The printer Counter printer isn't accepting jobs, so the receipt wasn't sent to it."), PrintJobError::Kind::notAccepting},
        // A refusal with the queue taking jobs is the client's own words.
        {"refused, queue fine", StandInPrintClient::Behaviour::failsWithMessage, idleListing("Thermal", "Counter printer"),
         QStringLiteral("lp: The printer or class does not exist."), PrintJobError::Kind::refused},
        // A state that cannot be read leaves the job taken.
        {"state unreadable", StandInPrintClient::Behaviour::records, QString(), QString(), PrintJobError::Kind::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInPrintClient lp(c.behaviour);
        if (c.listing.isEmpty())
            lp.answerQueues(QString(), 1, QStringLiteral("lpstat: Scheduler is not running."));
        else
            lp.answerQueues(c.listing);
        const QStringList arguments{QStringLiteral("-d"), QStringLiteral("Thermal"), QStringLiteral("/tmp/receipt.pdf")};
        try {
            LpPrintClient(lp.program()).handOver(QStringLiteral("Thermal"), arguments, QStringLiteral("receipt"));
            EXPECT_TRUE(c.message.isEmpty());
        } catch (const PrintJobError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.kind(), c.kind);
            // Every kind except refused tells where the job is.
            EXPECT_EQ(e.saysWhereTheJobIs(), c.kind != PrintJobError::Kind::refused);
        }
        // The job went to the client first, and the queue was asked after.
        EXPECT_EQ(lp.arguments(), arguments);
        EXPECT_EQ(lp.statusRuns().size(), 1);
    }
    // The same notice about another kind of job.
    EXPECT_EQ(PrintJobError::paused(QStringLiteral("Counter printer"), QStringLiteral("document")).about(QStringLiteral("purchase order")).message(),
              QStringLiteral("The printer Counter printer is paused, so the purchase order is waiting in its queue."));
    EXPECT_EQ(PrintJobError::refused(QStringLiteral("lp: x")).about(QStringLiteral("receipt")).message(), QStringLiteral("lp: x"));
}

TEST(LpPrintClient, TheDrawerKickOnAPausedQueueSaysSoInsteadOfTheClientsWords)
{
    StandInPrintClient lp;
    // The queue is disabled, so the kick is still handed to lp but reported as a command waiting
    // in a paused queue.
    lp.answerQueues(QStringLiteral("Thermal\nprinter Thermal disabled since Tue Dec 15 10:56:20 2026 -\n\tDescription: Counter printer\n"));
    CUPSRawPrintTransport transport{LpPrintClient(lp.program())};
    try {
        transport.send(QByteArray("\x1b\x70\x00\x19\xfa", 5), QStringLiteral("Thermal"));
        ADD_FAILURE() << "a kick on a paused queue was taken as sent";
    } catch (const PrintJobError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The printer Counter printer is paused, so the command is waiting in its queue."));
    }
    // All five bytes, the zero byte included, reach lp unchanged.
    EXPECT_EQ(lp.jobBytes(), QByteArray("\x1b\x70\x00\x19\xfa", 5));
}
