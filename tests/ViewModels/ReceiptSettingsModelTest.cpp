/*
 * Tests ReceiptSettingsModel, the receipt section of settings, against `ReceiptFakePrinting`. That
 * fake supplies the model's Hardware callbacks for listing printers, printing a receipt and
 * normalizing a logo, and records each print it accepts. With `held` set, its answers wait in a
 * queue until `answerAll` runs them, so a test can see the model's in-between state ("Looking for
 * printers…", "Printing…"). The tests cover the printer picker built from the listed printers and
 * the stored queue, the test print's messages, the test receipt's contents, the footer, width and
 * country code texts, and logo upload and removal. Several tests also check that these edits leave
 * the context with no pending changes.
 */
#include "ViewModels/ReceiptSettingsModel.h"

#include "Services/PrintingSystemText.h"
#include "Services/ReceiptData.h"
#include "Utilities/DravikError.h"
#include "support/TestSupport.h"
#include "ViewModels/SettingsTestStore.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using ReceiptTestPrinter = ReceiptSettingsModel::Printer;
using ReceiptTestMessage = ReceiptSettingsModel::Message;

// The printing system as the receipt section sees it: it answers at once unless `held`, when
// the answers wait until the test lets them come.
struct ReceiptFakePrinting {
    // Printers the listing answers with, each given as queue first and display name second; the
    // entry titles show the second.
    std::vector<ReceiptTestPrinter> printers;
    // When set, listing answers with an empty list and this reason.
    std::optional<QString> listFailure;
    // When set, every print answers `failed` with this text and nothing is recorded.
    std::optional<QString> printFailure;
    std::optional<QString> pausedAs;  // the queue holds the print: its printer's name
    // `printed`, `thermal` and `queuesAsked` each gain exactly one entry per print that did not
    // fail, so their indices line up.
    std::vector<ReceiptData> printed;
    std::vector<bool> thermal;
    std::vector<QString> queuesAsked;  // empty: the print dialog
    // While true, `answer` queues its callback instead of running it.
    bool held = false;
    std::vector<std::function<void()>> answers;

    // Runs the callback now, or keeps it for `answerAll` while `held` is true.
    void answer(std::function<void()> a)
    {
        if (held)
            answers.push_back(std::move(a));
        else
            a();
    }
    void answerAll()
    {
        // The queue is moved out before anything runs. An answer that asks again while `held` then
        // lands in a fresh queue for the next call instead of in the vector being iterated.
        auto waiting = std::move(answers);
        // A moved-from vector is valid but its contents are unspecified; clearing makes it
        // certainly empty.
        answers.clear();
        for (auto& a : waiting)
            a();
    }

    ReceiptSettingsModel::Hardware hardware()
    {
        ReceiptSettingsModel::Hardware h;
        // The context object is ignored. Failure is checked when the answer runs, not when it is
        // asked, so a test can set `listFailure` after asking but before `answerAll`.
        h.listPrinters = [this](QObject*, ReceiptSettingsModel::Hardware::Listed listed) {
            answer([this, listed] {
                if (listFailure)
                    listed({}, listFailure);
                else
                    listed(printers, std::nullopt);
            });
        };
        // Resolves the queue against `printers` as they are when the answer runs; if several share
        // a queue the last one wins.
        h.printReceipt = [this](QObject*, const ReceiptData& receipt, bool useThermalWidth, const QString& queue,
                                std::function<void(const ReceiptPrintOutcome&)> finished) {
            answer([this, receipt, useThermalWidth, queue, finished] {
                using Kind = ReceiptPrintOutcome::Kind;
                // The queue as the environment finds it: its printer, or the dialog when it is gone.
                std::optional<ReceiptTestPrinter> printer;
                for (const ReceiptTestPrinter& p : printers)
                    if (p.queue == queue)
                        printer = p;
                // A failure returns before recording, so a refused job never appears in `printed`.
                if (printFailure) {
                    finished({Kind::failed, printer, *printFailure});
                    return;
                }
                printed.push_back(receipt);
                thermal.push_back(useThermalWidth);
                // A queue with no listed printer is recorded as an empty string, the same as a
                // print that went to the dialog.
                queuesAsked.push_back(printer ? printer->queue : QString());
                // Only a print that is not failed can report a paused queue. It is still recorded,
                // because the queue holds it.
                if (pausedAs)
                    finished({Kind::queueStopped, printer,
                              QStringLiteral("The printer %1 is paused, so the receipt is waiting in its queue.").arg(*pausedAs)});
                else
                    finished({Kind::sent, printer, QString()});
            });
        };
        // Bytes starting with "IMG" come back with that prefix replaced by "PNG"; anything else
        // throws the error message the model is expected to show.
        h.normalizeLogo = [](const QByteArray& bytes) {
            if (!bytes.startsWith("IMG"))
                throw DravikError(QStringLiteral("That file couldn't be read as an image. Choose a PNG, JPEG, BMP, or GIF file."));
            return QByteArray("PNG") + bytes.mid(3);
        };
        return h;
    }
};

// Titles of the picker's entries in order, for comparing whole lists.
QStringList receiptEntryTitles(const std::vector<ReceiptSettingsModel::PrinterEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.title;
    return out;
}

} // namespace

TEST(ReceiptSettingsModel, PrinterPicker)
{
    SettingsTestStore s;
    ReceiptFakePrinting printing;
    printing.printers = {{"Thermal", "Epson TM-T20"}, {"Office", "Office Laser"}};
    ReceiptSettingsModel m(s.ctx, *s.settings, printing.hardware());
    // Not held, so the list is read before this call returns.
    m.reloadPrinters();

    // Nothing chosen: the dialog entry, no warning, automatic printing disabled but kept.
    s.settings->setPrintReceiptAutomatically(true);
    // Entry 0 is always the dialog, followed by the printers in listing order. Automatic printing
    // is kept on in settings but cannot take effect while the dialog is chosen.
    EXPECT_EQ(receiptEntryTitles(m.printerEntries()), QStringList({"Ask each time (print dialog)", "Epson TM-T20", "Office Laser"}));
    EXPECT_EQ(m.selectedPrinterEntry(), 0);
    EXPECT_FALSE(m.printerNotConnected());
    EXPECT_FALSE(m.canPrintAutomatically());
    EXPECT_TRUE(m.printAutomatically());

    // Entry 1 is the first listed printer, so its queue is stored. The choice goes to settings
    // without leaving context changes.
    m.choosePrinterEntry(1);
    EXPECT_EQ(s.settings->receiptPrinterQueue(), "Thermal");
    EXPECT_EQ(m.selectedPrinterEntry(), 1);
    EXPECT_TRUE(m.canPrintAutomatically());
    EXPECT_FALSE(s.ctx.hasChanges());

    // A stored queue no installed printer has stays chosen, marked not connected.
    s.settings->setReceiptPrinterQueue(QStringLiteral("Gone"));
    EXPECT_TRUE(m.printerNotConnected());
    EXPECT_EQ(receiptEntryTitles(m.printerEntries()).last(), "Gone — not connected");
    // Its name came from the printing system: cleaned and cut as a printer's name is.
    s.settings->setReceiptPrinterQueue(QStringLiteral("Go\u00ADne") + QString(100000, QChar(0x0301)));
    EXPECT_EQ(receiptEntryTitles(m.printerEntries()).last(),
              QStringLiteral("Gone") + QString(PrintingSystemText::kCharacterUnits - 1, QChar(0x0301)) + QChar(0x2026) + QStringLiteral(" — not connected"));
    s.settings->setReceiptPrinterQueue(QStringLiteral("Gone"));
    // Index 3 comes after the dialog and the two listed printers. A chosen queue allows automatic
    // printing even while it is not connected.
    EXPECT_EQ(m.selectedPrinterEntry(), 3);
    EXPECT_TRUE(m.canPrintAutomatically());
    EXPECT_EQ(ReceiptSettingsModel::notConnectedWarning(),
              "This printer isn't connected. Receipts will show the print dialog until it's back.");

    // Back to the dialog: the queue empties, automatic printing keeps its value.
    m.choosePrinterEntry(0);
    EXPECT_TRUE(s.settings->receiptPrinterQueue().isEmpty());
    EXPECT_TRUE(s.settings->printReceiptAutomatically());

    // A machine without printers: only the dialog entry; the list is read again on refresh only.
    printing.printers.clear();
    // Clearing the fake's list changes nothing in the model: it keeps the two printers it read
    // until `reloadPrinters` asks again.
    EXPECT_EQ(m.installedPrinters().size(), 2u);
    m.reloadPrinters();
    EXPECT_EQ(receiptEntryTitles(m.printerEntries()), QStringList({"Ask each time (print dialog)"}));
}

TEST(ReceiptSettingsModel, TestPrintMessages)
{
    SettingsTestStore s;
    ReceiptFakePrinting printing;
    printing.printers = {{"Thermal", "Epson TM-T20"}};
    ReceiptSettingsModel m(s.ctx, *s.settings, printing.hardware());
    m.reloadPrinters();

    // With the dialog chosen the fake is still asked, with an empty queue. The message is an
    // instruction rather than an error, so its flag is false.
    m.testPrint(QStringLiteral("Efua Owusu"));
    EXPECT_EQ(m.printerMessage(), (ReceiptTestMessage{QStringLiteral("Choose a printer in the dialog to test it."), false}));
    m.choosePrinterEntry(1);
    // Choosing a printer entry clears the last test print message.
    EXPECT_FALSE(m.printerMessage()); // choosing a printer clears it
    m.testPrint(QString());
    EXPECT_EQ(m.printerMessage(), (ReceiptTestMessage{QStringLiteral("Test receipt sent to Epson TM-T20."), false}));
    EXPECT_EQ(printing.queuesAsked, (std::vector<QString>{QString(), QStringLiteral("Thermal")}));
    ASSERT_EQ(printing.printed.size(), 2u);
    EXPECT_EQ(printing.printed[0].cashierName, QStringLiteral("Efua Owusu"));
    // An empty cashier name is printed as "—".
    EXPECT_EQ(printing.printed[1].cashierName, QStringLiteral("—"));

    printing.printFailure = QStringLiteral("The printer didn't accept the job.");
    m.testPrint(QStringLiteral("Efua Owusu"));
    // A refused print shows the printing system's own text, with the error flag set.
    EXPECT_EQ(m.printerMessage(), (ReceiptTestMessage{QStringLiteral("The printer didn't accept the job."), true}));

    // A paused queue holds the test receipt: said in red, in its own words.
    printing.printFailure.reset();
    printing.pausedAs = QStringLiteral("Epson TM-T20");
    m.testPrint(QStringLiteral("Efua Owusu"));
    EXPECT_EQ(m.printerMessage(),
              (ReceiptTestMessage{QStringLiteral("The printer Epson TM-T20 is paused, so the receipt is waiting in its queue."), true}));
    printing.pausedAs.reset();

    // The printer went away before printing: the dialog was shown.
    printing.printers.clear();
    m.testPrint(QStringLiteral("Efua Owusu"));
    EXPECT_EQ(m.printerMessage(), (ReceiptTestMessage{QStringLiteral("Choose a printer in the dialog to test it."), false}));

    // The printing system answers later: "Printing…" until it has.
    printing.printers = {{"Thermal", "Epson TM-T20"}};
    printing.held = true;
    m.testPrint(QString());
    // While the answer is held the message reads "Printing…", not an error.
    EXPECT_EQ(m.printerMessage(), (ReceiptTestMessage{QStringLiteral("Printing…"), false}));
    printing.answerAll();
    EXPECT_EQ(m.printerMessage(), (ReceiptTestMessage{QStringLiteral("Test receipt sent to Epson TM-T20."), false}));

    // No service environment: nothing happens.
    ReceiptSettingsModel none(s.ctx, *s.settings, {});
    none.reloadPrinters();
    none.testPrint(QStringLiteral("Efua Owusu"));
    EXPECT_FALSE(none.printerMessage());
    EXPECT_TRUE(none.installedPrinters().empty());
}

TEST(ReceiptSettingsModel, ThePrinterListComesLaterAndTheChoiceStaysMeanwhile)
{
    SettingsTestStore s;
    ReceiptFakePrinting printing;
    printing.printers = {{"Office", "Office Laser"}, {"Thermal", "Epson TM-T20"}};
    printing.held = true;
    // The queue is stored before the model exists, so the picker has to show it before any list
    // arrives.
    s.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    ReceiptSettingsModel m(s.ctx, *s.settings, printing.hardware());
    int changes = 0;
    QObject::connect(&m, &SettingsSectionModel::changed, [&changes] { ++changes; });

    // Asked: the picker keeps the stored choice, says it is looking, and warns of nothing yet.
    m.reloadPrinters();
    EXPECT_TRUE(m.isListingPrinters());
    EXPECT_EQ(m.printerListStatus(), QStringLiteral("Looking for printers…"));
    // Before any list has arrived the stored queue appears under its raw queue name as entry 1. It
    // is not flagged as not connected while the answer is unknown.
    EXPECT_EQ(receiptEntryTitles(m.printerEntries()), QStringList({"Ask each time (print dialog)", "Thermal"}));
    EXPECT_EQ(m.selectedPrinterEntry(), 1);
    EXPECT_FALSE(m.printerNotConnected());
    // A second ask while the first is under way is the same ask.
    m.reloadPrinters();
    // Only one listing is pending, so the repeated reload did not start a second request.
    EXPECT_EQ(printing.answers.size(), 1u);

    const int before = changes;
    printing.answerAll();
    EXPECT_GT(changes, before);
    EXPECT_FALSE(m.isListingPrinters());
    EXPECT_EQ(m.printerListStatus(), QString());
    EXPECT_EQ(receiptEntryTitles(m.printerEntries()), QStringList({"Ask each time (print dialog)", "Office Laser", "Epson TM-T20"}));
    // Once listed, the stored queue resolves to its display name at index 2, following the listing
    // order.
    EXPECT_EQ(m.selectedPrinterEntry(), 2);

    // A printing system that does not answer: the reason, the choice kept, no warning.
    printing.listFailure = QStringLiteral("The printing system didn't answer within 15 seconds.");
    m.reloadPrinters();
    // While the new request is pending the previous three entries stay.
    EXPECT_EQ(receiptEntryTitles(m.printerEntries()).size(), 3);  // the old list while asking again
    printing.answerAll();
    EXPECT_EQ(m.printerListStatus(),
              QStringLiteral("The printer list couldn't be read: The printing system didn't answer within 15 seconds."));
    // A failed listing leaves only the dialog and the stored queue under its raw name. The choice
    // and the stored setting are kept and no warning is shown.
    EXPECT_EQ(receiptEntryTitles(m.printerEntries()), QStringList({"Ask each time (print dialog)", "Thermal"}));
    EXPECT_EQ(m.selectedPrinterEntry(), 1);
    EXPECT_FALSE(m.printerNotConnected());
    EXPECT_EQ(s.settings->receiptPrinterQueue(), QStringLiteral("Thermal"));
}

TEST(ReceiptSettingsModel, TheTestReceiptCarriesTheStoresHeadAndOneTestItem)
{
    SettingsTestStore s;
    const QDateTime now(QDate(2026, 5, 4), QTime(10, 30), Qt::UTC);
    // The clock is fixed so the test receipt's timestamp can be compared exactly.
    FixedClock clock(now);
    s.settings->setBusinessName(QStringLiteral("Adjoa's Corner"));
    s.settings->setAddressLine(QStringLiteral("12 Ring Road"));
    s.settings->setPhoneNumber(QStringLiteral("024 123 4567"));
    s.settings->setCurrencySymbol(QStringLiteral("GH₵ "));
    s.settings->setLogoPNG(QByteArray("PNGlogo"));
    s.settings->setUseThermalReceiptWidth(false);
    ReceiptFakePrinting printing;
    ReceiptSettingsModel m(s.ctx, *s.settings, printing.hardware());
    // Not held, so the fake records the receipt before this returns.
    m.testPrint(QStringLiteral("Efua Owusu"));
    ASSERT_EQ(printing.printed.size(), 1u);
    const ReceiptData& r = printing.printed[0];
    // The width flag follows the setting turned off above.
    EXPECT_FALSE(printing.thermal[0]);
    EXPECT_EQ(r.businessName, QStringLiteral("Adjoa's Corner"));
    EXPECT_EQ(r.addressLine, QStringLiteral("12 Ring Road"));
    EXPECT_EQ(r.phoneNumber, QStringLiteral("024 123 4567"));
    // The test receipt has a fixed invoice text and one line of quantity 1 at 1 each. Subtotal and
    // total are 1, with no discount, tax, payments, customer or points.
    EXPECT_EQ(r.invoiceNumber, QStringLiteral("TEST PRINT"));
    EXPECT_EQ(r.timestamp, now);
    EXPECT_FALSE(r.customerName);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].name, QStringLiteral("Test item"));
    EXPECT_EQ(r.lines[0].quantity, 1);
    EXPECT_EQ(r.lines[0].unitPrice, 1);
    EXPECT_EQ(r.lines[0].lineTotal, 1);
    EXPECT_TRUE(r.lines[0].unitSymbol.isEmpty());
    EXPECT_EQ(r.subtotal, 1);
    EXPECT_EQ(r.discountTotal, 0);
    EXPECT_EQ(r.taxTotal, 0);
    EXPECT_TRUE(r.taxLines.empty());
    EXPECT_EQ(r.total, 1);
    EXPECT_TRUE(r.payments.empty());
    EXPECT_EQ(r.footer, QStringLiteral("If you can read this, the receipt printer works."));
    // The currency symbol passes through with its trailing space, and the stored logo bytes pass
    // through as stored.
    EXPECT_EQ(r.currencySymbol, QStringLiteral("GH₵ "));
    EXPECT_FALSE(r.isRefund);
    EXPECT_FALSE(r.voidNote);
    EXPECT_EQ(r.logoPNG, QByteArray("PNGlogo"));
    EXPECT_FALSE(r.accountBalance);
    EXPECT_EQ(r.pointsRedeemed, 0);
    EXPECT_EQ(r.pointsEarned, 0);
    EXPECT_FALSE(r.pointsBalance);
}

TEST(ReceiptSettingsModel, TextsToggleAndCountryCode)
{
    SettingsTestStore s;
    // No hardware is needed for these texts; the expectations show the defaults.
    ReceiptSettingsModel m(s.ctx, *s.settings, {});
    EXPECT_EQ(m.footer(), "Thank you for your business!");
    EXPECT_TRUE(m.useThermalWidth());
    EXPECT_EQ(m.countryCallingCode(), "233");
    m.setFooter(QStringLiteral(" Come again "));
    m.setUseThermalWidth(false);
    // The footer is stored exactly as typed, surrounding spaces included.
    EXPECT_EQ(s.settings->receiptFooter(), " Come again ");
    EXPECT_FALSE(s.settings->useThermalReceiptWidth());

    struct Case {
        QString typed;
        QString stored;
    };
    // Only ASCII digits are kept and at most four of them: "+12 345" has five digits and stores
    // "1234". Arabic-Indic digits and the superscript two are dropped.
    const Case cases[] = {
        {"+12 345", "1234"}, {"abc", ""}, {"44", "44"}, {"٢٣٣", ""}, {"1²3", "13"}, {"+1-868", "1868"},
    };
    for (const Case& c : cases) {
        m.setCountryCallingCode(c.typed);
        EXPECT_EQ(s.settings->countryCallingCode(), c.stored) << c.typed.toStdString();
    }
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST(ReceiptSettingsModel, LogoUploadAndRemoval)
{
    SettingsTestStore s;
    ReceiptFakePrinting printing;
    ReceiptSettingsModel m(s.ctx, *s.settings, printing.hardware());
    EXPECT_FALSE(m.hasLogo());
    // Writes a file under the store's folder and returns its path. The QFile closes when the
    // lambda returns, so the bytes are on disk before `uploadLogo` reads them.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = s.dir.path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    // The normalizer turns "IMGdata" into "PNGdata", and the result is what the model stores.
    m.uploadLogo(write(QStringLiteral("logo.png"), "IMGdata"));
    EXPECT_TRUE(m.hasLogo());
    EXPECT_EQ(m.logoPNG(), QByteArray("PNGdata"));
    EXPECT_FALSE(m.logoErrorMessage());

    m.uploadLogo(write(QStringLiteral("notes.txt"), "hello"));
    // A file that is not an image shows the normalizer's message and keeps the previous logo.
    EXPECT_EQ(m.logoErrorMessage(), "That file couldn't be read as an image. Choose a PNG, JPEG, BMP, or GIF file.");
    EXPECT_EQ(m.logoPNG(), QByteArray("PNGdata"));

    m.uploadLogo(s.dir.path(QStringLiteral("missing.png")));
    // A file that cannot be opened also sets an error and keeps the logo.
    EXPECT_TRUE(m.logoErrorMessage());
    EXPECT_TRUE(m.hasLogo());

    m.removeLogo();
    EXPECT_FALSE(m.hasLogo());
    EXPECT_FALSE(s.settings->logoPNG());
    // Removing the logo clears it from settings but leaves the last upload error.
    EXPECT_TRUE(m.logoErrorMessage()); // removing leaves the upload message
    EXPECT_FALSE(s.ctx.hasChanges());
    // Empty bytes are no logo either.
    s.settings->setLogoPNG(QByteArray());
    // `hasLogo` reads settings as they stand, so an empty byte array counts as no logo.
    EXPECT_FALSE(m.hasLogo());
}
