#include "App/DesktopDocumentPrinter.h"
#include "App/PrinterChoiceDialog.h"
#include "Services/PDFTableDocument.h"
#include "Services/PrintJobError.h"
#include "Services/SystemPrinterDirectory.h"
#include "Services/TaskRunner.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptRenderer.h"
#include "Utilities/SettingsFile.h"
#include "support/PdfReadBack.h"
#include "support/FaultyFileIO.h"
#include "support/StandInPrintClient.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The print dialog answered by the test.
class AnsweredPrintDialog : public DesktopDocumentPrinter {
public:
    using DesktopDocumentPrinter::DesktopDocumentPrinter;
    // What the dialog returns; left empty it stands for the person cancelling, so printPDF returns
    // false and preparePrint returns no job.
    std::optional<Choice> answer;
    // Counts the questions, so a test can show that a queue given by the caller skips the dialog.
    int asked = 0;
    QStringList offered;  // what the last dialog offered first

protected:
    // Stands in for the real dialog: it records the call and what was offered first, then hands
    // back the test's answer as it is.
    std::optional<Choice> choosePrinter(const QString&, const QStringList& offeredFirst) override
    {
        ++asked;
        offered = offeredFirst;
        return answer;
    }
};

// The file dialogs, asked for where to save: what they were asked, and the file the test chose.
class SaveAsDialogs : public FileDialogs {
public:
    // Only saving is looked at; opening and choosing a folder answer as if cancelled.
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(const QString& title, const QString& suggestedName, const QStringList& filters) override
    {
        // Each question is kept as one line, "title | suggested name | filters joined by ;;", so a
        // test compares the whole question at once.
        asked << title + QStringLiteral(" | ") + suggestedName + QStringLiteral(" | ") + filters.join(QStringLiteral(";;"));
        // Left empty, it stands for the person cancelling the save.
        return chosen;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }

    std::optional<QString> chosen;
    QStringList asked;
};

// The ASSERT returns from this helper only, so a file that won't open is reported and the test
// carries on.
void writeDocumentFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace

// A queue given up front means no dialog. The paper size goes to lp with two decimals: 226.77 x
// 431.5 points becomes media=Custom.226.77x431.50. It follows -d queue, -t title and -o
// fit-to-page, and the file comes last.
TEST(DesktopDocumentPrinter, AQueueIsPrintedStraightAwayAtThePapersSize)
{
    StandInPrintClient lp;
    AnsweredPrintDialog printer{LpPrintClient(lp.program())};
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    QFile f(pdf);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4 receipt");
    f.close();
    EXPECT_TRUE(printer.printPDF(pdf, QStringLiteral("INV-20250314-0042"), QStringLiteral("Thermal"), QSizeF(226.77, 431.5)));
    EXPECT_EQ(printer.asked, 0);
    EXPECT_EQ(lp.arguments(), (QStringList{"-d", "Thermal", "-t", "INV-20250314-0042", "-o", "fit-to-page", "-o",
                                           "media=Custom.226.77x431.50", pdf}));
    EXPECT_EQ(lp.jobBytes(), QByteArray("%PDF-1.4 receipt"));
}

TEST(DesktopDocumentPrinter, TheDialogChoosesQueueCopiesOrAFile)
{
    StandInPrintClient lp;
    AnsweredPrintDialog printer{LpPrintClient(lp.program())};
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    QFile f(pdf);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF order");
    f.close();

    // No queue and no answer: the person cancelled, printPDF returns false and lp never runs.
    EXPECT_FALSE(printer.printPDF(pdf, QStringLiteral("Merovant — Purchase Order PO-0007"), QString(), QSizeF()));
    EXPECT_TRUE(lp.arguments().isEmpty());

    // A Choice holds the queue, the copies and a file path. Two copies show as -n 2 between the
    // title and the options.
    printer.answer = DesktopDocumentPrinter::Choice{QStringLiteral("Office"), 2, QString()};
    EXPECT_TRUE(printer.printPDF(pdf, QStringLiteral("Merovant — Purchase Order PO-0007"), QString(), QSizeF()));
    EXPECT_EQ(lp.arguments(), (QStringList{"-d", "Office", "-t", "Merovant — Purchase Order PO-0007", "-n", "2", "-o", "fit-to-page", pdf}));

    const QString target = dir.filePath(QStringLiteral("printed.pdf"));
    // An empty queue with a path saves the document there byte for byte instead of printing it.
    printer.answer = DesktopDocumentPrinter::Choice{QString(), 1, target};
    EXPECT_TRUE(printer.printPDF(pdf, QStringLiteral("x"), QString(), QSizeF()));
    QFile printed(target);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), QByteArray("%PDF order"));
}

TEST(DesktopDocumentPrinter, RefusedAndStuckJobsAreReported)
{
    struct Case {
        StandInPrintClient::Behaviour behaviour;
        QString message;
    };
    for (const Case& c : {Case{StandInPrintClient::Behaviour::failsWithMessage, QStringLiteral("lp: The printer or class does not exist.")},
                          Case{StandInPrintClient::Behaviour::failsSilently, QStringLiteral("lp exited with status 3")},
                          Case{StandInPrintClient::Behaviour::hangs, QStringLiteral("lp didn't finish within 1 second, so the job was stopped.")}}) {
        StandInPrintClient lp(c.behaviour);
        DesktopDocumentPrinter printer{LpPrintClient(lp.program(), 300)};
        try {
            printer.printPDF(QStringLiteral("/tmp/none.pdf"), QStringLiteral("INV-1"), QStringLiteral("Thermal"), QSizeF());
            ADD_FAILURE() << "taken as printed";
        } catch (const PrintJobError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// Choosing and sending are split. The printer lives only in the inner block, and its jobs still
// run after it has gone.
TEST(DesktopDocumentPrinter, TheDialogIsAskedAtOnceAndTheJobRunsLaterWithoutThePrinter)
{
    StandInPrintClient lp;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    QFile f(pdf);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4 receipt");
    f.close();
    std::optional<PreparedPrint> straight;
    std::optional<PreparedPrint> chosen;
    std::optional<PreparedPrint> toFile;
    {
        AnsweredPrintDialog printer{LpPrintClient(lp.program())};
        // A queue given up front: a job is made without asking.
        straight = printer.preparePrint(pdf, QStringLiteral("INV-1"), QStringLiteral("Thermal"), QSizeF(), QString());
        EXPECT_EQ(printer.asked, 0);
        printer.answer = DesktopDocumentPrinter::Choice{QStringLiteral("Office"), 1, QString()};
        chosen = printer.preparePrint(pdf, QStringLiteral("INV-1"), QString(), QSizeF(), QString());
        printer.answer = DesktopDocumentPrinter::Choice{QString(), 1, dir.filePath(QStringLiteral("saved.pdf"))};
        toFile = printer.preparePrint(pdf, QStringLiteral("INV-1"), QString(), QSizeF(), QString());
        EXPECT_EQ(printer.asked, 2);
        printer.answer.reset();
        // Cancelled: no job at all.
        EXPECT_FALSE(printer.preparePrint(pdf, QStringLiteral("INV-1"), QString(), QSizeF(), QString()).has_value());
    }
    // Nothing went to the printing system while the window's thread chose.
    EXPECT_TRUE(lp.arguments().isEmpty());
    // Saving to a file waits for the job as well.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("saved.pdf"))));
    ASSERT_TRUE(straight && chosen && toFile);
    straight->job();
    chosen->job();
    toFile->job();
    const QStringList args = lp.arguments();
    EXPECT_EQ(args.count(pdf), 2);
    EXPECT_EQ(args.mid(0, 2), (QStringList{"-d", "Thermal"}));
    EXPECT_TRUE(args.contains(QStringLiteral("Office")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.pdf"))));
}

TEST(DesktopDocumentPrinter, AJobOnAPausedQueueIsToldSoNotSent)
{
    StandInPrintClient lp;
    // The queue listing reports Office as disabled with a description. The printer reads this and
    // names the queue by its description in the paused message.
    lp.answerQueues(QStringLiteral("Office\nprinter Office disabled since Tue Dec 15 10:56:20 2026 -\n\tDescription: Office Laser\n"));
    DesktopDocumentPrinter printer{LpPrintClient(lp.program())};
    try {
        printer.printPDF(QStringLiteral("/tmp/order.pdf"), QStringLiteral("PO-1"), QStringLiteral("Office"), QSizeF());
        ADD_FAILURE() << "a job held by a paused queue was taken as printed";
    } catch (const PrintJobError& e) {
        EXPECT_EQ(e.kind(), PrintJobError::Kind::paused);
        EXPECT_EQ(e.message(), QStringLiteral("The printer Office Laser is paused, so the document is waiting in its queue."));
    }
    // lp was still run with the file last, which matches the message's "waiting in its queue".
    EXPECT_EQ(lp.arguments().last(), QStringLiteral("/tmp/order.pdf"));
}

TEST(DesktopDocumentPrinter, ThePrintDialogOpensAtOnceAndListsThePrintersWhenTheyCome)
{
    // Listed is the callback that takes the printers and an optional error. The test keeps it and
    // answers later, as a slow printing system would.
    PrinterLookups::Listed answer;
    PrinterChoiceDialog dialog(QStringLiteral("Merovant — Purchase Order PO-0007"), QStringList{QStringLiteral("Office")},
                               [&answer](QObject*, PrinterLookups::Listed listed) { answer = std::move(listed); });
    auto* picker = dialog.findChild<QComboBox*>(QStringLiteral("printerChoicePicker"));
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("printerChoiceStatus"));
    auto* print = dialog.findChild<QPushButton*>(QStringLiteral("printChoiceButton"));
    auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("printCopiesField"));
    ASSERT_TRUE(picker && status && print && copies);
    dialog.show();
    // Asked, not answered: it says so, and only the file can be chosen meanwhile.
    ASSERT_TRUE(answer);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Looking for printers…"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("Looking for printers…"));
    EXPECT_FALSE(print->isEnabled());
    // Saving to a file can be chosen before the list comes; copies don't apply to a file, so that
    // field is off.
    picker->setCurrentIndex(picker->findText(QStringLiteral("Save as PDF File…")));
    EXPECT_TRUE(dialog.savesToFile());
    EXPECT_TRUE(print->isEnabled());
    EXPECT_FALSE(copies->isEnabled());

    // The answer puts the descriptions in place of the placeholder, in order, with the file entry
    // last. The choice made meanwhile is kept.
    answer({{QStringLiteral("Office"), QStringLiteral("Office Laser")}, {QStringLiteral("Thermal"), QStringLiteral("Thermal receipt printer")}},
           std::nullopt);
    EXPECT_FALSE(status->isVisible());
    EXPECT_EQ(picker->findText(QStringLiteral("Looking for printers…")), -1);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Office Laser"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Thermal receipt printer"));
    EXPECT_EQ(picker->itemText(picker->count() - 1), QStringLiteral("Save as PDF File…"));
    EXPECT_TRUE(dialog.savesToFile());  // the choice made meanwhile stays
    // Index 1 shows "Thermal receipt printer", but queue() gives the queue name behind it.
    picker->setCurrentIndex(1);
    copies->setValue(2);
    EXPECT_EQ(dialog.queue(), QStringLiteral("Thermal"));
    EXPECT_EQ(dialog.copies(), 2);
    EXPECT_TRUE(print->isEnabled());

    // Answered at once: the printer chosen last is offered first.
    const auto listing = [](QObject*, PrinterLookups::Listed listed) {
        listed({{QStringLiteral("Office"), QStringLiteral("Office Laser")}, {QStringLiteral("Thermal"), QStringLiteral("Thermal receipt printer")}},
               std::nullopt);
    };
    // What is offered first is chosen as the list arrives. With nothing offered here, the first
    // entry, Office, is chosen.
    EXPECT_EQ(PrinterChoiceDialog(QStringLiteral("x"), QStringList{QStringLiteral("Thermal")}, listing).queue(), QStringLiteral("Thermal"));
    EXPECT_EQ(PrinterChoiceDialog(QStringLiteral("x"), QStringList(), listing).queue(), QStringLiteral("Office"));

    // No answer: the reason, and the file.
    PrinterChoiceDialog silent(QStringLiteral("x"), QStringList(), [](QObject*, PrinterLookups::Listed listed) {
        listed({}, QStringLiteral("The printing system didn't answer within 15 seconds."));
    });
    auto* silentPicker = silent.findChild<QComboBox*>(QStringLiteral("printerChoicePicker"));
    EXPECT_EQ(silent.findChild<QLabel*>(QStringLiteral("printerChoiceStatus"))->text(),
              QStringLiteral("The printers couldn't be listed: The printing system didn't answer within 15 seconds."));
    EXPECT_EQ(silentPicker->count(), 1);
    EXPECT_TRUE(silent.savesToFile());
}

TEST(DesktopDocumentPrinter, APrintingSystemThatIsNotRunningIsToldInPlainWordsInTheDialogAndForAJob)
{
    const QString plain = QStringLiteral("The printing system isn't running on this computer.");
    StandInPrintClient lp;
    // Listing the queues fails with the scheduler line given twice. Both the dialog and the job
    // turn it into one plain sentence.
    lp.answerQueues(QString(), 1, QStringLiteral("lpstat: Scheduler is not running.\nlpstat: Scheduler is not running.\n"));
    // lp itself claims the printer doesn't exist, yet the job reports the plain sentence, so the
    // failed queue listing is what the job reports.
    lp.programDoes(QStringLiteral("echo 'lp: Error - The printer or class does not exist.' >&2\nexit 1\n"));
    // The dialog's list asked as the document printer asks it.
    SystemPrinterDirectory printers{LpPrintClient(lp.program())};
    InlineTaskRunner runner;
    PrinterChoiceDialog dialog(QStringLiteral("Merovant — Purchase Order PO-0007"), QStringList(),
                               [&printers, &runner](QObject* receiver, PrinterLookups::Listed listed) {
                                   // The lookup runs on the runner and its answer goes to the
                                   // dialog. The inline runner answers before the constructor
                                   // returns, so the status text is ready to read.
                                   PrinterLookups::list(runner, receiver, printers.lookup(), std::move(listed));
                               });
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("printerChoiceStatus"))->text(), QStringLiteral("The printers couldn't be listed: ") + plain);

    DesktopDocumentPrinter printer{LpPrintClient(lp.program())};
    try {
        printer.printPDF(QStringLiteral("/tmp/order.pdf"), QStringLiteral("PO-1"), QStringLiteral("Office"), QSizeF());
        ADD_FAILURE() << "taken as printed";
    } catch (const PrintJobError& e) {
        EXPECT_EQ(e.message(), plain);
    }
}

// Save as PDF File… writes the document as it is, on its own paper (a receipt's roll, an order's
// page), and an existing file of that name is replaced only by a whole new one: when the new one
// cannot be written, the old one stays as it was.
TEST(DesktopDocumentPrinter, SavingAsAFileKeepsTheDocumentsPaperAndReplacesAFileOnlyWithAWholeOne)
{
    // readPdf needs pdftotext to read the page sizes back.
    if (!pdfToolsAvailable())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ReceiptData receipt;
    receipt.businessName = QStringLiteral("Kwame's Corner Shop");
    receipt.invoiceNumber = QStringLiteral("INV-0042");
    receipt.lines.push_back({QStringLiteral("Rice 5kg"), 1, 120, 120, QString()});
    receipt.total = 120;
    const QString receiptPdf = dir.filePath(QStringLiteral("receipt.pdf"));
    // Two kinds of paper: a receipt on an 80 mm roll and an order on a table page, to show that
    // neither is redrawn.
    ReceiptRenderer::writePDF(receipt, ReceiptPaper::thermal80, receiptPdf);
    const QString orderPdf = dir.filePath(QStringLiteral("order.pdf"));
    PDFTableDocument{QStringLiteral("Purchase Order PO-0007"), {QStringLiteral("Product"), QStringLiteral("Quantity")},
                     {{QStringLiteral("Rice 5kg"), QStringLiteral("12")}}, std::nullopt}
        .writeTo(orderPdf);

    for (const QString& source : {receiptPdf, orderPdf}) {
        SCOPED_TRACE(source.toStdString());
        QTemporaryDir chosenFolder;
        const QString target = chosenFolder.filePath(QStringLiteral("Order.pdf"));
        // An older file of the same name, so replacing it can be checked.
        writeDocumentFile(target, "an older file");
        AnsweredPrintDialog printer;
        printer.answer = DesktopDocumentPrinter::Choice{QString(), 1, target};
        const std::optional<PreparedPrint> saving = printer.preparePrint(source, QStringLiteral("PO-0007"), QString(), QSizeF(), QString());
        ASSERT_TRUE(saving.has_value());
        EXPECT_EQ(saving->savedFile, target);
        // The done text names the file only, not its folder.
        EXPECT_EQ(saving->doneText(), QStringLiteral("Saved as Order.pdf."));
        saving->job();
        // Equal bytes show the document was copied as it is, not redrawn.
        EXPECT_EQ(fileBytes(target), fileBytes(source));
        const PdfReadBack saved = readPdf(target);
        ASSERT_EQ(saved.pageCount(), 1);
        EXPECT_EQ(saved.pageSizes[0], readPdf(source).pageSizes[0]);
        // Hidden files are listed too, so a leftover temporary file beside the target would fail
        // this.
        EXPECT_EQ(QDir(chosenFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Order.pdf")});
    }

    // The document is gone by the time the job runs: the file there is left whole.
    QTemporaryDir chosenFolder;
    const QString target = chosenFolder.filePath(QStringLiteral("Order.pdf"));
    writeDocumentFile(target, "an older file");
    AnsweredPrintDialog printer;
    printer.answer = DesktopDocumentPrinter::Choice{QString(), 1, target};
    // The source is missing when the job runs. The job throws, naming the target file and the
    // system's reason, and the older file keeps its bytes.
    const std::optional<PreparedPrint> saving =
        printer.preparePrint(dir.filePath(QStringLiteral("gone.pdf")), QStringLiteral("PO-0007"), QString(), QSizeF(), QString());
    ASSERT_TRUE(saving.has_value());
    try {
        saving->job();
        ADD_FAILURE() << "a file that could not be written was taken as saved";
    } catch (const PrintJobError& e) {
        // What could not be saved, and why.
        EXPECT_EQ(e.message(), QStringLiteral("The file “Order.pdf” couldn’t be saved: No such file or directory."));
    }
    EXPECT_EQ(fileBytes(target), QByteArray("an older file"));
    EXPECT_EQ(QDir(chosenFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Order.pdf")});
}

// "Save as PDF File…" chosen in the print dialog asks the environment's file dialogs for the
// file, offering the document's name; the PDF is saved there, and nothing when the person cancels.
TEST(DesktopDocumentPrinter, SaveAsPdfFileAsksTheEnvironmentsFileDialogsForTheFile)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    writeDocumentFile(pdf, "%PDF-1.4 order");
    const QString target = dir.filePath(QStringLiteral("Saved order.pdf"));
    // Both paths go through the same dialog: a file chosen, and the save cancelled.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "a file chosen");
        SaveAsDialogs dialogs;
        if (!cancelled)
            dialogs.chosen = target;
        DesktopDocumentPrinter printer;
        printer.setFileDialogs(&dialogs);
        // The timers below belong to this object, so none outlives this pass of the loop.
        QObject asking;
        // preparePrint shows the choice dialog modally. A zero timer fires inside that modal loop,
        // where the dialog is the active modal widget.
        QTimer::singleShot(0, &asking, [&asking] {
            auto* choice = qobject_cast<PrinterChoiceDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(choice, nullptr);
            auto* picker = choice->findChild<QComboBox*>(QStringLiteral("printerChoicePicker"));
            picker->setCurrentIndex(picker->findText(QStringLiteral("Save as PDF File…")));
            // A file dialog of the printer's own would wait here for nobody.
            QTimer::singleShot(0, &asking, [] {
                if (QWidget* other = QApplication::activeModalWidget()) {
                    ADD_FAILURE() << "a dialog of its own asked: " << other->metaObject()->className();
                    other->close();
                }
            });
            QTest::mouseClick(choice->findChild<QPushButton*>(QStringLiteral("printChoiceButton")), Qt::LeftButton);
        });
        const std::optional<PreparedPrint> saving = printer.preparePrint(pdf, QStringLiteral("PO-0007"), QString(), QSizeF(), QString());
        // The file dialogs are asked exactly once: the document's title plus ".pdf" as the name,
        // and the PDF filter.
        EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("Save as PDF File… | PO-0007.pdf | PDF files (*.pdf)")});
        ASSERT_EQ(saving.has_value(), !cancelled);
        if (cancelled)
            continue;
        EXPECT_EQ(saving->savedFile, target);
        saving->job();
        EXPECT_EQ(fileBytes(target), QByteArray("%PDF-1.4 order"));
    }
}

// "Save as PDF File…" on a disk that fills up part-way through the file: every try says why
// in the system's words, the earlier file stays whole and nothing is left beside it; with room
// again it is saved.
TEST(DesktopDocumentPrinter, SavingAsAFileOnAFullDiskSaysWhyEveryTimeAndKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("document.pdf"));
    // About 8000 bytes, well over the 1024-byte limit below, so every try fails part-way through.
    writeDocumentFile(source, "%PDF-1.4 " + QByteArray(8000, 'x'));
    QTemporaryDir chosenFolder;
    const QString target = chosenFolder.filePath(QStringLiteral("Order.pdf"));
    writeDocumentFile(target, "an older file");
    AnsweredPrintDialog printer;
    printer.answer = DesktopDocumentPrinter::Choice{QString(), 1, target};
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const std::optional<PreparedPrint> saving = printer.preparePrint(source, QStringLiteral("PO-0007"), QString(), QSizeF(), QString());
        ASSERT_TRUE(saving.has_value());
        QString told;
        {
            // The limit lasts only for this block, so writes past 1024 bytes fail with
            // FileSizeLimit::reason() inside it.
            FileSizeLimit limit(1024);
            try {
                saving->job();
            } catch (const PrintJobError& e) {
                told = e.message();
            }
        }
        // Three tries in a row give the same answer: the reason with a full stop, the older file
        // untouched and nothing left beside it.
        EXPECT_EQ(told, QStringLiteral("The file “Order.pdf” couldn’t be saved: ") + FileSizeLimit::reason() + QLatin1Char('.')) << attempt;
        EXPECT_EQ(fileBytes(target), QByteArray("an older file")) << attempt;
        EXPECT_EQ(QDir(chosenFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Order.pdf")}) << attempt;
    }
    // The limit has gone, so this try saves the whole document.
    const std::optional<PreparedPrint> saving = printer.preparePrint(source, QStringLiteral("PO-0007"), QString(), QSizeF(), QString());
    ASSERT_TRUE(saving.has_value());
    saving->job();
    EXPECT_EQ(fileBytes(target), fileBytes(source));
    EXPECT_EQ(saving->doneText(), QStringLiteral("Saved as Order.pdf."));
}

// The printer chosen last is remembered when it can be; a settings file that cannot be written
// keeps what it held, and the print goes on.
TEST(DesktopDocumentPrinter, APrinterChoiceThatCannotBeRememberedLeavesTheSettingsWholeAndPrints)
{
    StandInPrintClient lp;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    writeDocumentFile(pdf, "%PDF-1.4 receipt");
    const QString settingsPath = dir.filePath(QStringLiteral("settings.ini"));
    // The settings hold Office before the failing disk is put in place.
    SettingsFile(settingsPath).setValue(DesktopDocumentPrinter::lastChosenKey(), QStringLiteral("Office"));
    const QByteArray before = fileBytes(settingsPath);
    FaultyFileIO fullDisk;
    // No space at all, so any write to the settings fails.
    fullDisk.diskSpace = 0;
    SettingsFile settings(settingsPath, fullDisk);
    AnsweredPrintDialog printer{LpPrintClient(lp.program())};
    printer.setSettings(&settings);
    printer.answer = DesktopDocumentPrinter::Choice{QStringLiteral("Thermal"), 1, QString()};
    const std::optional<PreparedPrint> print = printer.preparePrint(pdf, QStringLiteral("INV-1"), QString(), QSizeF(), QString());
    ASSERT_TRUE(print.has_value());
    // The settings file is byte for byte as it was, and the print was made all the same.
    EXPECT_EQ(fileBytes(settingsPath), before);
    // Offered first for the rest of this run all the same.
    ASSERT_TRUE(printer.preparePrint(pdf, QStringLiteral("INV-2"), QString(), QSizeF(), QString()).has_value());
    // Thermal is remembered in memory and offered first on the next print.
    EXPECT_EQ(printer.offered, QStringList{QStringLiteral("Thermal")});
}

// The print dialog offers the document's own printer (a receipt's), else the printer chosen last
// (remembered by the application's settings across runs), else the system's default, before the
// first name in the alphabet.
TEST(DesktopDocumentPrinter, TheDialogOffersTheReceiptPrinterThenTheOneChosenLastThenTheSystemsDefault)
{
    // Each entry is a queue, a description and whether it is the system's default; Back is the
    // default. Without a default, the first description by name wins: "Accounts Laser", so Office.
    const std::vector<InstalledPrinter> printers{{QStringLiteral("Office"), QStringLiteral("Accounts Laser"), false},
                                                 {QStringLiteral("Back"), QStringLiteral("Back Room"), true},
                                                 {QStringLiteral("Thermal"), QStringLiteral("Counter Thermal"), false}};
    struct Case {
        const char* what;
        QStringList offered;
        bool withDefault;
        QString queue;
    };
    const std::vector<Case> cases{
        {"the receipt printer", {QStringLiteral("Thermal"), QStringLiteral("Office")}, true, QStringLiteral("Thermal")},
        {"the receipt printer gone: the one chosen last", {QStringLiteral("Gone"), QStringLiteral("Office")}, true, QStringLiteral("Office")},
        {"nothing offered: the system's default", {}, true, QStringLiteral("Back")},
        {"none of those offered listed: the system's default", {QStringLiteral("Gone")}, true, QStringLiteral("Back")},
        {"no default either: the first by name", {}, false, QStringLiteral("Office")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<InstalledPrinter> listed = printers;
        // Back loses its default mark, which leaves the order by name.
        if (!c.withDefault)
            listed[1].isDefault = false;
        const auto listing = [listed](QObject*, PrinterLookups::Listed answer) { answer(listed, std::nullopt); };
        EXPECT_EQ(PrinterChoiceDialog(QStringLiteral("x"), c.offered, listing).queue(), c.queue);
        // The static offeredIndex gives the same answer as the dialog's own choice.
        EXPECT_EQ(listed[PrinterChoiceDialog::offeredIndex(listed, c.offered)].queue, c.queue);
    }

    // What is offered: the receipt's printer, then the one chosen last, kept in the settings.
    StandInPrintClient lp;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    writeDocumentFile(pdf, "%PDF-1.4 receipt");
    SettingsFile settings(dir.filePath(QStringLiteral("settings.ini")));
    {
        AnsweredPrintDialog printer{LpPrintClient(lp.program())};
        printer.setSettings(&settings);
        printer.answer = DesktopDocumentPrinter::Choice{QStringLiteral("Office"), 1, QString()};
        // The last argument is the receipt's printer, Thermal, which is offered first. Choosing
        // Office is stored as the one chosen last.
        ASSERT_TRUE(printer.preparePrint(pdf, QStringLiteral("INV-1"), QString(), QSizeF(), QStringLiteral("Thermal")).has_value());
        EXPECT_EQ(printer.offered, QStringList{QStringLiteral("Thermal")});
        ASSERT_TRUE(printer.preparePrint(pdf, QStringLiteral("PO-1"), QString(), QSizeF(), QString()).has_value());
        // With no receipt printer, the stored Office is offered.
        EXPECT_EQ(printer.offered, QStringList{QStringLiteral("Office")});
        // A file saved is no printer chosen.
        printer.answer = DesktopDocumentPrinter::Choice{QString(), 1, dir.filePath(QStringLiteral("saved.pdf"))};
        // Saving to a file leaves Office stored as the one chosen last.
        ASSERT_TRUE(printer.preparePrint(pdf, QStringLiteral("PO-1"), QString(), QSizeF(), QString()).has_value());
    }
    AnsweredPrintDialog nextRun{LpPrintClient(lp.program())};
    nextRun.setSettings(&settings);
    nextRun.answer = DesktopDocumentPrinter::Choice{QStringLiteral("Thermal"), 1, QString()};
    ASSERT_TRUE(nextRun.preparePrint(pdf, QStringLiteral("INV-2"), QString(), QSizeF(), QStringLiteral("Thermal")).has_value());
    // A new printer reading the same settings offers the receipt's Thermal and then the stored
    // Office. Choosing Thermal then replaces Office in the settings.
    EXPECT_EQ(nextRun.offered, (QStringList{QStringLiteral("Thermal"), QStringLiteral("Office")}));
    EXPECT_EQ(settings.value(DesktopDocumentPrinter::lastChosenKey()).toString(), QStringLiteral("Thermal"));
}
