/*
 * Shows ReceiptView for a saved sale with a customer and a cashier, with the printer, the message
 * hand-over and the URL opener replaced by fakes in the AppEnvironment. It checks the receipt's
 * text, Done and Print, the print flow that runs in the background, and the send sheet.
 * ReceiptViewFixture fixes the time zone to UTC so the date line is stable, saves the store and
 * wires the fakes before any view exists. Print jobs go through the environment's task runner, so
 * a HeldTaskRunner lets a test stop a print midway and finish it later. ReceiptView::present is
 * also tested: it opens a window-modal view over a parent, runs its close callback once and is
 * deleted later.
 */
#include "Models/ModelTestStore.h"
#include "Services/AppEnvironment.h"
#include "Services/DeviceNotices.h"
#include "Services/ReceiptTestStore.h"
#include "ViewModels/SendReceiptViewModel.h"
#include "Views/POS/ReceiptView.h"
#include "support/ReceiptViewTexts.h"
#include "Views/POS/SendReceiptSheet.h"
#include "support/FakeOutsideEffects.h"
#include "support/HeldTaskRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Member order matters: zone comes first so UTC holds before the sale is made and formatted, and
// env is built from store.ctx after store.
struct ReceiptViewFixture {
    TimeZoneGuard zone{"UTC"};
    ReceiptTestStore store;
    AppEnvironment env{store.ctx};
    FakeReceiptPrinter printer;
    FakeMessageHandOver handOver;
    FakeUrlOpener opener;
    // The last argument, 340, is what the receipt shows as the points balance; the phone number is
    // what the SMS sheet starts with.
    Customer* esi = store.addCustomer(QStringLiteral("Esi"), QStringLiteral("024 123 4567"), QString(), 340);
    Sale* sale = store.addWorkedSale(store.addCashier(QStringLiteral("Kofi")), esi);
    // Counts calls to the Done callback, so tests can tell whether Return or Ctrl+P triggered it.
    int doneCalls = 0;

    ReceiptViewFixture()
    {
        store.ctx.save();
        env.setReceiptPrinter(&printer);
        env.setMessageHandOver(&handOver);
        env.setUrlOpener(&opener);
    }
    std::unique_ptr<ReceiptView> show(bool withDone = true)
    {
        // With withDone false an empty std::function is passed, and the view then has no Done
        // button.
        auto view = std::make_unique<ReceiptView>(&env, *sale, *store.settings, withDone ? std::function<void()>([this] { ++doneCalls; })
                                                                                        : std::function<void()>());
        view->show();
        // The view is made active so key presses go to it; the wait's result is discarded, so a
        // window that cannot be activated does not fail the test here.
        QApplication::setActiveWindow(view.get());
        (void)QTest::qWaitForWindowActive(view.get());
        return view;
    }
};

} // namespace

TEST(ReceiptView, ShowsTheReceiptAsItReadsOnPaper)
{
    ReceiptViewFixture f;
    auto view = f.show();
    EXPECT_EQ(view->size(), QSize(420, 610));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("receiptTitle"))->text(), QStringLiteral("Receipt"));
    // receiptViewTexts gives the receipt's rows in order, with " | " between a label and its value
    // and "---" for a rule.
    const QStringList texts = receiptViewTexts(*view);
    EXPECT_EQ(texts.mid(0, 8), (QStringList{"My Retail Store", "---", "Receipt # | INV-20250314-0042", "Date | 14 Mar 2025, 15:09",
                                            "Cashier | Kofi", "Customer | Esi", "---", "Rice 5kg"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("TOTAL | ₵153.60")));
    EXPECT_TRUE(texts.contains(QStringLiteral("  Change | ₵20.00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Points balance | 340")));
    EXPECT_EQ(texts.last(), QStringLiteral("Thank you for your business!"));
    for (const char* name : {"emailButton", "whatsAppButton", "smsButton", "exportPdfButton", "printButton", "doneButton"})
        EXPECT_TRUE(view->findChild<QPushButton*>(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("printButton"))->text(), QStringLiteral("Print (Ctrl+P)"));
}

TEST(ReceiptView, DoneIsTheDefaultAndWithoutItThereIsNoButton)
{
    ReceiptViewFixture f;
    auto view = f.show();
    auto* done = view->findChild<QPushButton*>(QStringLiteral("doneButton"));
    EXPECT_TRUE(done->isDefault());
    // Return on the view goes to the default button, Done, so the callback runs once.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(f.doneCalls, 1);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_EQ(f.doneCalls, 2);

    // A second view made while the first is alive; without a Done callback it has no Done button
    // at all.
    auto plain = f.show(false);
    EXPECT_EQ(plain->findChild<QPushButton*>(QStringLiteral("doneButton")), nullptr);
}

TEST(ReceiptView, AFailedPrintIsShownInRed)
{
    ReceiptViewFixture f;
    // While this is set, the fake printer fails with that reason, which the view shows after its
    // own prefix.
    f.printer.printFailsWith = QStringLiteral("lp: Unable to connect to the printer.");
    auto view = f.show();
    auto* error = view->findChild<QLabel*>(QStringLiteral("receiptErrorLabel"));
    EXPECT_FALSE(error->isVisible());
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("The receipt didn't print: lp: Unable to connect to the printer."));
    f.printer.printFailsWith.reset();
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton);
    EXPECT_FALSE(error->isVisible());
    // Only the second attempt counts as a print; the failed one left no entry.
    EXPECT_EQ(f.printer.prints.size(), 1u);
}

TEST(ReceiptView, PrintingGoesOnWhileThePrinterAnswersAndThenTheScreenSaysWhatHappened)
{
    ReceiptViewFixture f;
    // A printer that does not answer: the runner holds the job until the test lets it end.
    HeldTaskRunner runner;
    // Set before show(), so the view sends its print jobs through this runner.
    f.env.setTaskRunner(&runner);
    auto view = f.show();
    auto* print = view->findChild<QPushButton*>(QStringLiteral("printButton"));
    auto* status = view->findChild<QLabel*>(QStringLiteral("receiptStatusLabel"));
    auto* error = view->findChild<QLabel*>(QStringLiteral("receiptErrorLabel"));
    EXPECT_FALSE(status->isVisible());

    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(runner.holdsWork());
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("Printing…"));
    EXPECT_FALSE(print->isEnabled());
    // Still empty because the job is held and has not run yet.
    EXPECT_TRUE(f.printer.prints.empty());
    // The screen answers meanwhile, and one print at a time.
    QTest::keyClick(view.get(), Qt::Key_P, Qt::ControlModifier);
    // Ctrl+P during a print starts no second job, so started stays at 1.
    EXPECT_EQ(runner.started, 1);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("smsButton")), Qt::LeftButton);
    ASSERT_NE(view->sendSheet(), nullptr);
    // The SMS sheet opens while the print is pending and is closed again before the job ends.
    view->sendSheet()->reject();
    QCoreApplication::processEvents();

    // Running the held job delivers its result to the view, which updates the status, the error
    // and the button.
    runner.finish();
    EXPECT_EQ(status->text(), QStringLiteral("Sent to the printer."));
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(print->isEnabled());
    EXPECT_FALSE(error->isVisible());
    ASSERT_EQ(f.printer.prints.size(), 1u);
    EXPECT_EQ(f.printer.prints[0].invoiceNumber, QStringLiteral("INV-20250314-0042"));

    // A printer that refuses the job: its reason in red once the job has ended.
    f.printer.printFailsWith = QStringLiteral("lp: The printer is not responding.");
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(status->text(), QStringLiteral("Printing…"));
    EXPECT_FALSE(error->isVisible());
    runner.finish();
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("The receipt didn't print: lp: The printer is not responding."));
    EXPECT_TRUE(print->isEnabled());

    // Closed before its printer answers, the screen is not called back: the failure is told in
    // the workspace's notice under the receipt's number.
    EXPECT_TRUE(f.env.deviceNotices().notices().empty());
    QTest::mouseClick(print, Qt::LeftButton);
    // The view is destroyed while the job is still held, so the result cannot go back to it.
    view.reset();
    runner.finish();
    EXPECT_FALSE(runner.holdsWork());
    ASSERT_EQ(f.env.deviceNotices().notices().size(), 1u);
    // The failure goes to the device notices instead, prefixed with the sale's invoice number.
    EXPECT_EQ(f.env.deviceNotices().notices()[0].shownText(),
              QStringLiteral("INV-20250314-0042 — The receipt didn't print: lp: The printer is not responding."));
}

TEST(ReceiptView, CtrlPPrintsFromTheScreenAndTheScreenSaysWhatHappened)
{
    ReceiptViewFixture f;
    auto view = f.show();
    auto* status = view->findChild<QLabel*>(QStringLiteral("receiptStatusLabel"));
    // With Done focused, Ctrl+P still prints and does not activate Done, so doneCalls stays 0.
    view->findChild<QPushButton*>(QStringLiteral("doneButton"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(f.printer.prints.size(), 1u);
    EXPECT_EQ(status->text(), QStringLiteral("Sent to the printer."));
    EXPECT_EQ(f.doneCalls, 0);

    f.printer.printFailsWith = QStringLiteral("lp: Unable to connect to the printer.");
    QTest::keyClick(view.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("receiptErrorLabel"))->text(),
              QStringLiteral("The receipt didn't print: lp: Unable to connect to the printer."));
    EXPECT_FALSE(status->isVisible());
    // The print dialog cancelled (no printer chosen): nothing printed, nothing to tell.
    f.printer.printFailsWith.reset();
    f.printer.cancelDialog = true;
    QTest::keyClick(view.get(), Qt::Key_P, Qt::ControlModifier);
    // Three dialogs were prepared, but only the first attempt printed: the failed and the
    // cancelled ones left no entry.
    EXPECT_EQ(f.printer.prepared, 3);
    EXPECT_EQ(f.printer.prints.size(), 1u);
    EXPECT_FALSE(status->isVisible());

    // Save as PDF File… in the print dialog is a save, not a print.
    f.printer.cancelDialog = false;
    f.printer.saveAs = QStringLiteral("/home/ama/Documents/Receipt INV-20250314-0042.pdf");
    QTest::keyClick(view.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(status->isVisible());
    // A save from the dialog is reported with just the file name, not the full path.
    EXPECT_EQ(status->text(), QStringLiteral("Saved as Receipt INV-20250314-0042.pdf."));
}

TEST(ReceiptView, SendingByTextFromTheSheetSavesTheChangedNumber)
{
    ReceiptViewFixture f;
    auto view = f.show();
    QSignalSpy opened(view.get(), &ReceiptView::sendSheetOpened);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("smsButton")), Qt::LeftButton);
    ASSERT_EQ(opened.count(), 1);
    // Guarded: the sheet deletes itself once it has closed.
    const QPointer<SendReceiptSheet> sheet = view->sendSheet();
    ASSERT_NE(sheet, nullptr);
    (void)QTest::qWaitForWindowActive(sheet);
    ASSERT_NE(sheet, nullptr) << "the sheet is still up";
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Send Receipt by SMS"));
    auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("recipientField"));
    auto* save = sheet->findChild<QCheckBox*>(QStringLiteral("saveToCustomerToggle"));
    EXPECT_EQ(field->text(), QStringLiteral("024 123 4567"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("024 123 4567"));
    // The save switch stays hidden while the number equals the one on file.
    EXPECT_FALSE(save->isVisible());
    EXPECT_TRUE(sheet->findChild<QPlainTextEdit*>(QStringLiteral("receiptPreview"))->toPlainText().contains(QStringLiteral("TOTAL: ₵153.60")));

    // One digit changed: the switch shows, already on.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Replacing the last digit makes the number differ from the one on file.
    QTest::keyClicks(field, QStringLiteral("8"));
    EXPECT_TRUE(save->isVisible());
    EXPECT_TRUE(save->isChecked());
    EXPECT_EQ(save->text(), QStringLiteral("Save to Esi's details"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(f.handOver.messages.size(), 1u);
    EXPECT_EQ(f.handOver.messages[0].recipient, QStringLiteral("+233241234568"));
    EXPECT_EQ(f.esi->phone(), QStringLiteral("024 123 4568"));
    // The hand-over gets the number in international form, the customer record keeps the local
    // spacing, and the closed sheet is no longer the view's send sheet.
    EXPECT_EQ(view->sendSheet(), nullptr);
}

TEST(ReceiptView, ASendSheetShowsItsRefusalAndEscapeCancels)
{
    ReceiptViewFixture f;
    auto view = f.show();
    // Opened directly for email; this customer has no email address on file, so the field starts
    // empty.
    view->openSendSheet(ReceiptChannel::email);
    const QPointer<SendReceiptSheet> sheet = view->sendSheet();
    ASSERT_NE(sheet, nullptr);
    (void)QTest::qWaitForWindowActive(sheet);
    ASSERT_NE(sheet, nullptr) << "the sheet is still up";
    auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("recipientField"));
    EXPECT_EQ(field->text(), QString());
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("sendButton")), Qt::LeftButton);
    auto* error = sheet->findChild<QLabel*>(QStringLiteral("sendErrorLabel"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Enter an email address like name@example.com."));
    // A refused send keeps the same sheet open and shows the reason in it.
    EXPECT_EQ(view->sendSheet(), sheet);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(view->sendSheet(), nullptr);
    EXPECT_TRUE(f.handOver.emails.empty());
    // Escape sends nothing and saves no address to the customer.
    EXPECT_EQ(f.esi->email(), QString());
}

TEST(ReceiptView, PresentOpensASalesReceiptOverItsWindowAndClosesItOnce)
{
    ReceiptViewFixture f;
    // The settings name the Thermal queue and the fake directory lists a printer with that name,
    // so Print picks that printer.
    f.store.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    FakePrinterDirectory printers;
    printers.printers = {InstalledPrinter{QStringLiteral("Thermal"), QStringLiteral("Thermal receipt printer")}};
    f.env.setPrinterDirectory(&printers);
    QWidget window;
    window.resize(800, 600);
    window.show();
    int closed = 0;
    // present parents the view to the window and makes it window-modal, and it calls the callback
    // when the view closes.
    QPointer<ReceiptView> view = ReceiptView::present(f.env, *f.sale, &window, [&] { ++closed; });
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowModality(), Qt::WindowModal);
    EXPECT_EQ(view->parentWidget(), &window);
    EXPECT_TRUE(receiptViewTexts(*view).contains(QStringLiteral("Receipt # | INV-20250314-0042")));
    // Print uses the store's own settings: the chosen queue.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton);
    ASSERT_EQ(f.printer.prints.size(), 1u);
    EXPECT_EQ(f.printer.prints[0].printer, printers.printers[0]);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("doneButton")), Qt::LeftButton);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(closed, 1);
    // The view was scheduled for deletion when it closed, and running deferred deletes clears the
    // QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());

    // Escape closes it the same way, and a later close of the hidden sheet changes nothing.
    view = ReceiptView::present(f.env, *f.sale, &window, [&] { ++closed; });
    (void)QTest::qWaitForWindowActive(view);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(closed, 2);
    // A close of the hidden view runs the callback no second time, so closed stays at 2.
    view->close();
    EXPECT_EQ(closed, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // So does the window's close button.
    view = ReceiptView::present(f.env, *f.sale, &window, [&] { ++closed; });
    view->close();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(closed, 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

TEST(ReceiptView, PresentShowsWhyWhenTheSettingsCannotBeRead)
{
    ReceiptViewFixture f;
    FakeMessagePresenter messages;
    f.env.setMessagePresenter(&messages);
    // No settings record, and the new one cannot be saved.
    f.store.ctx.remove(f.store.settings);
    // With the settings record removed and the next save failing, present cannot get settings: it
    // returns null, shows one message, leaves no view under the window and never runs the
    // callback.
    f.store.ctx.failNextSaveAtStatement(1);
    QWidget window;
    int closed = 0;
    EXPECT_EQ(ReceiptView::present(f.env, *f.sale, &window, [&] { ++closed; }), nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("The receipt can't be shown: "))) << messages.shown[0].toStdString();
    EXPECT_EQ(window.findChild<ReceiptView*>(), nullptr);
    EXPECT_EQ(closed, 0);
}
