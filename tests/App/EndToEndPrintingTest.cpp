// Printing for real: a private CUPS server on this machine with a PDF queue and a raw queue whose
// bytes land in a file, as a network receipt printer would get them. Skips itself where the
// server cannot start (no tool, not root, no CUPS packages).

#include "App/DesktopDocumentPrinter.h"
#include "Services/SystemPrinterDirectory.h"
#include "Services/AppEnvironment.h"
#include "Services/CashDrawerOpening.h"
#include "Services/ReceiptPrinting.h"
#include "Services/ReceiptRenderer.h"
#include "Services/ReceiptTestStore.h"
#include "ViewModels/ReceiptViewModel.h"
#include "support/PdfReadBack.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

// A running private CUPS server, stopped at the end of the test.
class LocalCups {
public:
    LocalCups()
    {
        m_tool = toolPath();
        if (m_tool.isEmpty() || geteuid() != 0 || !m_dir.isValid())
            return;
        QProcess start;
        // Nothing to read from: a CI run has no terminal, and a question must fail, not wait.
        start.setStandardInputFile(QProcess::nullDevice());
        start.start(m_tool, {QStringLiteral("start"), m_dir.path()});
        if (!start.waitForFinished(240000) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
            start.kill();
            start.waitForFinished(5000);
            // A start that failed half-way may have left the server or the listener running.
            stopServer();
            return;
        }
        for (const QString& line : QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("CUPS_SERVER=")))
                m_server = line.mid(12).trimmed();
        m_started = true;
    }
    ~LocalCups()
    {
        if (m_started)
            stopServer();
    }
    bool running() const { return m_started && !m_server.isEmpty(); }
    const QString& server() const { return m_server; }
    QString thermalCapture() const { return m_dir.filePath(QStringLiteral("thermal.bin")); }

private:
    static QString toolPath()
    {
        const QString fromEnvironment = qEnvironmentVariable("DRAVIK_LOCAL_CUPS");
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        // The shared folder lies beside the checkout (or beside the folder of work trees).
        for (const char* up : {"/../shared/tools/local-cups", "/../../shared/tools/local-cups"}) {
            const QString path = QDir::cleanPath(QStringLiteral(DRAVIK_SOURCE_DIR) + QString::fromLatin1(up));
            if (QFileInfo(path).isExecutable())
                return path;
        }
        return QString();
    }
    void stopServer()
    {
        QProcess stop;
        stop.setStandardInputFile(QProcess::nullDevice());
        stop.start(m_tool, {QStringLiteral("stop"), m_dir.path()});
        if (!stop.waitForFinished(30000))
            stop.kill();
        stop.waitForFinished(5000);
    }

    QString m_tool;
    QTemporaryDir m_dir;
    QString m_server;
    bool m_started = false;
};

namespace {

QByteArray e2eFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The private server, named in CUPS_SERVER (the test skips itself without one), and a store whose
// environment prints through the system's printer list and document printer.
struct EndToEndPrinting : ::testing::Test {
    LocalCups cups;
    SystemPrinterDirectory directory;
    DesktopDocumentPrinter documents;
    ReceiptTestStore store;
    AppEnvironment env{store.ctx};

    void SetUp() override
    {
        if (!cups.running())
            GTEST_SKIP() << "no private CUPS server here";
        qputenv("CUPS_SERVER", cups.server().toLocal8Bit());
        store.ctx.save();
        env.setPrinterDirectory(&directory);
        env.setDocumentPrinter(&documents);
    }
};

TEST_F(EndToEndPrinting, ReceiptPrintsToARealQueueAndTheDrawerKickReachesThePrinter)
{
    const std::vector<InstalledPrinter> printers = directory.installedPrinters();
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0], (InstalledPrinter{QStringLiteral("ReceiptPDF"), QStringLiteral("ReceiptPDF")}));
    EXPECT_EQ(printers[1], (InstalledPrinter{QStringLiteral("Thermal"), QStringLiteral("Thermal receipt printer (80mm)")}));

    // The drawer kick goes to the raw queue, found by its queue name.
    store.settings->setCashDrawerConnectionRaw(QStringLiteral("receiptPrinter"));
    store.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    store.settings->setCashDrawerPinRaw(QStringLiteral("pin5"));
    env.cashDrawer().openDrawer();
    EXPECT_TRUE(env.cashDrawer().lastOpenedAt().has_value());
    const QByteArray kick("\x1b\x70\x01\x19\xfa", 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return e2eFileBytes(cups.thermalCapture()) == kick; }, 30000))
        << e2eFileBytes(cups.thermalCapture()).toHex().toStdString();

    // The receipt prints on the PDF queue; cups-pdf leaves the page in the printing user's folder.
    const QString invoice = QStringLiteral("INV-E2E-%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    Sale* sale = store.addWorkedSale(nullptr, nullptr);
    sale->setInvoiceNumber(invoice);
    store.settings->setReceiptPrinterQueue(QStringLiteral("ReceiptPDF"));
    ReceiptViewModel screen(*sale, *store.settings, &env);
    screen.print();
    EXPECT_EQ(screen.errorMessage(), QString());
    const QDir output(QDir::homePath() + QStringLiteral("/PDF"));
    QString printed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList found = output.entryList({invoice + QStringLiteral("*.pdf")}, QDir::Files);
            if (!found.isEmpty())
                printed = output.filePath(found.first());
            return !printed.isEmpty() && QFileInfo(printed).size() > 0;
        },
        60000));
    // cups-pdf redraws the page through PostScript, so its text cannot be read back; its name
    // carries the job title and its one page has the receipt's own size.
    if (!printed.isEmpty() && pdfToolsAvailable()) {
        PdfReadBack pdf;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                pdf = readPdf(printed);
                return pdf.pageCount() == 1;
            },
            10000));
        const QSizeF size = ReceiptRenderer::contentSize(env.receiptData(*sale, *store.settings), true);
        if (pdf.pageCount() == 1) {
            EXPECT_NEAR(pdf.pageSizes[0].width(), size.width(), 1.0);
            EXPECT_NEAR(pdf.pageSizes[0].height(), size.height(), 1.0);
        }
    }
    if (!printed.isEmpty())
        QFile::remove(printed);

    // A queue the server does not have: the screen says the receipt didn't print.
    store.settings->setReceiptPrinterQueue(QStringLiteral("NoSuchQueue"));
    try {
        env.receiptPrinter().printReceipt(env.receiptData(*sale, *store.settings), true,
                                          InstalledPrinter{QStringLiteral("NoSuchQueue"), QStringLiteral("NoSuchQueue")});
        ADD_FAILURE() << "a job for a missing queue was taken as printed";
    } catch (const DravikError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

namespace {

// Runs one of CUPS's queue commands (cupsdisable, cupsenable, cupsreject, cupsaccept) on the
// private server named in CUPS_SERVER; false when it did not run through.
bool e2eQueueCommand(const QString& command, const QString& queue)
{
    const QString program = QStandardPaths::findExecutable(command, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, {queue});
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Whether the private server has no job left on the queue: the last one has ended, not only
// reached the printer. False when it cannot tell.
bool e2eQueueDone(const QString& queue)
{
    QProcess lpstat;
    lpstat.setStandardInputFile(QProcess::nullDevice());
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    if (!lpstat.waitForFinished(15000)) {
        lpstat.kill();
        lpstat.waitForFinished(2000);
        return false;
    }
    return lpstat.exitStatus() == QProcess::NormalExit && lpstat.exitCode() == 0 && lpstat.readAllStandardOutput().trimmed().isEmpty();
}

// Takes the queue back into service when the test ends, however it ends.
struct E2eQueueResumed {
    QString queue;
    ~E2eQueueResumed()
    {
        e2eQueueCommand(QStringLiteral("cupsaccept"), queue);
        e2eQueueCommand(QStringLiteral("cupsenable"), queue);
    }
};

} // namespace

TEST_F(EndToEndPrinting, APausedQueueKeepsTheReceiptAndSaysSoAndOneRefusingJobsSaysItTookNone)
{
    const QString queue = QStringLiteral("Thermal");
    const E2eQueueResumed resumed{queue};

    store.settings->setReceiptPrinterQueue(queue);
    Sale* sale = store.addWorkedSale(nullptr, nullptr);
    ReceiptViewModel screen(*sale, *store.settings, &env);

    // Stopped: the receipt is queued, not printed, and the screen says so rather than "sent".
    ASSERT_TRUE(e2eQueueCommand(QStringLiteral("cupsdisable"), queue));
    screen.print();
    EXPECT_EQ(screen.errorMessage(),
              QStringLiteral("The printer Thermal receipt printer (80mm) is paused, so the receipt is waiting in its queue."));
    EXPECT_EQ(screen.statusMessage(), QString());
    EXPECT_TRUE(e2eFileBytes(cups.thermalCapture()).isEmpty());
    // Nothing is lost: resumed, the queue prints it. Its job has ended before the queue stops
    // again: a job stopped half-way is sent again whole, and on a busy machine the printer gets
    // the file in pieces.
    ASSERT_TRUE(e2eQueueCommand(QStringLiteral("cupsenable"), queue));
    EXPECT_TRUE(QTest::qWaitFor([&] { return e2eFileBytes(cups.thermalCapture()).startsWith("%PDF") && e2eQueueDone(queue); }, 30000));
    const qsizetype printed = e2eFileBytes(cups.thermalCapture()).size();

    // The drawer's kick waits in the stopped queue just the same, and the drawer reads as not opened.
    store.settings->setCashDrawerConnectionRaw(QStringLiteral("receiptPrinter"));
    ASSERT_TRUE(e2eQueueCommand(QStringLiteral("cupsdisable"), queue));
    try {
        env.cashDrawer().openDrawer();
        ADD_FAILURE() << "a kick held by a paused queue was taken as an opening";
    } catch (const DravikError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("The printer Thermal receipt printer (80mm) is paused, so the drawer's open command is waiting in its queue."));
    }
    EXPECT_FALSE(env.cashDrawer().lastOpenedAt().has_value());
    ASSERT_TRUE(e2eQueueCommand(QStringLiteral("cupsenable"), queue));
    EXPECT_TRUE(QTest::qWaitFor([&] { return e2eFileBytes(cups.thermalCapture()).size() == printed + 5; }, 30000));

    // A queue that takes no jobs took none: said so, and printed once it takes them again.
    ASSERT_TRUE(e2eQueueCommand(QStringLiteral("cupsreject"), queue));
    screen.print();
    EXPECT_EQ(screen.errorMessage(),
              QStringLiteral("The printer Thermal receipt printer (80mm) isn't accepting jobs, so the receipt wasn't sent to it."));
    ASSERT_TRUE(e2eQueueCommand(QStringLiteral("cupsaccept"), queue));
    screen.print();
    EXPECT_EQ(screen.errorMessage(), QString());
    EXPECT_EQ(screen.statusMessage(), QStringLiteral("Sent to the printer."));
}
