#include "Services/CUPSRawPrintTransport.h"
#include "Services/LpPrintClient.h"
#include "Services/PrintJobError.h"
#include "Services/ReceiptHardwareError.h"
#include "Services/SystemPrinterDirectory.h"
#include "support/StandInPrintClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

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

QString idleListing(const QString& queue, const QString& description)
{
    return QStringLiteral("%1\nprinter %1 is idle.  enabled since Tue Dec 15 10:56:14 2026\n\tDescription: %2\n"
                          "%1 accepting requests since Tue Dec 15 10:56:14 2026\n")
        .arg(queue, description);
}

} // namespace

TEST(LpPrintClient, ReadsTheQueuesTheirNamesAndWhetherTheyArePausedOrRefuseJobs)
{
    const std::vector<PrintQueueState> queues = LpPrintClient::parseQueues(kQueueListing);
    ASSERT_EQ(queues.size(), 4u);
    struct Case {
        QString queue;
        QString shownName;
        bool enabled;
        bool accepting;
    };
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
        EXPECT_EQ(listedDefaults, defaults);
    }
}

TEST(LpPrintClient, AsksLpstatBesideTheClientInTheCLocale)
{
    StandInPrintClient lp;
    lp.answerQueues(kQueueListing);
    const LpPrintClient client(lp.program());
    EXPECT_EQ(client.statusProgram(), lp.statusProgram());
    EXPECT_EQ(LpPrintClient().statusProgram(), QStringLiteral("/usr/bin/lpstat"));
    EXPECT_EQ(client.queues().size(), 4u);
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
    lp.answerQueues(QString(), 1, QStringLiteral("lpstat: No destinations added.\n"));
    EXPECT_TRUE(LpPrintClient(lp.program()).queues().empty());
    EXPECT_TRUE(SystemPrinterDirectory(LpPrintClient(lp.program())).installedPrinters().empty());

    lp.answerQueues(QString(), 1, QStringLiteral("lpstat: Scheduler is not running.\n"));
    try {
        SystemPrinterDirectory(LpPrintClient(lp.program())).installedPrinters();
        ADD_FAILURE() << "a printing system that is not running listed printers";
    } catch (const PrintJobError& e) {
        EXPECT_EQ(e.kind(), PrintJobError::Kind::refused);
        EXPECT_EQ(e.message(), QStringLiteral("lpstat: Scheduler is not running."));
    }
    // It says so once for each thing it was asked; the message says it once.
    lp.answerQueues(QString(), 1, QStringLiteral("lpstat: Scheduler is not running.\nlpstat: Scheduler is not running.\n"));
    try {
        LpPrintClient(lp.program()).queues();
        ADD_FAILURE() << "a printing system that is not running listed printers";
    } catch (const PrintJobError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("lpstat: Scheduler is not running."));
    }
}

TEST(LpPrintClient, APrintServerThatNeverAnswersIsGivenUpAfterTheTimeOut)
{
    StandInPrintClient lp;
    lp.statusHangs();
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
    lp.answerQueues(QStringLiteral("Thermal\nprinter Thermal disabled since Tue Dec 15 10:56:20 2026 -\n\tDescription: Counter printer\n"));
    CUPSRawPrintTransport transport{LpPrintClient(lp.program())};
    try {
        transport.send(QByteArray("\x1b\x70\x00\x19\xfa", 5), QStringLiteral("Thermal"));
        ADD_FAILURE() << "a kick on a paused queue was taken as sent";
    } catch (const PrintJobError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The printer Counter printer is paused, so the command is waiting in its queue."));
    }
    EXPECT_EQ(lp.jobBytes(), QByteArray("\x1b\x70\x00\x19\xfa", 5));
}
