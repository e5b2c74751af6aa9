/*
 * Drives SendReceiptViewModel through its email, SMS and WhatsApp channels. Fakes record what
 * would be handed to the mail app, the messaging app and the URL opener, so each test checks
 * exactly what left the sheet. Each test builds a SendFixture: a saved store with one customer and
 * one worked sale, and an environment wired to those fakes. A sheet is made for a channel and a
 * customer, the recipient is edited and send() is called. The checks then look at the fakes, the
 * done signal, errorMessage() and whether the customer or the context changed, and a failure
 * injected into the next save exercises the rollback path.
 */
#include "Services/AppEnvironment.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptTestStore.h"
#include "ViewModels/SendReceiptViewModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/HostileEmailAddresses.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Members initialise in declaration order, and this relies on it: env needs store.ctx, and the
// sale is made for the customer created just before it.
struct SendFixture {
    ReceiptTestStore store;
    AppEnvironment env{store.ctx};
    FakeMessageHandOver handOver;
    FakeUrlOpener opener;
    Customer* esi = store.addCustomer(QStringLiteral("Esi"), QStringLiteral("024 123 4567"), QStringLiteral("esi@example.com"));
    Sale* sale = store.addWorkedSale(nullptr, esi);

    SendFixture()
    {
        // Saving here makes hasChanges() false at the start, so later checks of it measure only
        // what the sheet did.
        store.ctx.save();
        // With the fakes in place, sending records drafts, messages and URLs instead of reaching
        // real applications.
        env.setMessageHandOver(&handOver);
        env.setUrlOpener(&opener);
    }
    std::unique_ptr<SendReceiptViewModel> sheet(ReceiptChannel channel, Customer* customer)
    {
        // The receipt data comes from the fixture's sale and settings. The last argument is the
        // calling code used to rewrite phone numbers, as the SMS test shows when 020 765 4321 goes
        // out as +233207654321.
        return std::make_unique<SendReceiptViewModel>(env, channel, env.receiptData(*sale, *store.settings), customer, QStringLiteral("233"));
    }
};

} // namespace

TEST(SendReceipt, EmailHandsOverTheDraftWithThePDFAttached)
{
    SendFixture f;
    auto vm = f.sheet(ReceiptChannel::email, f.esi);
    EXPECT_EQ(vm->recipient(), QStringLiteral("esi@example.com"));
    // The recipient is filled from the customer's saved email, so there is nothing new to save.
    EXPECT_FALSE(vm->canSave());
    QSignalSpy done(vm.get(), &SendReceiptViewModel::done);
    vm->send();
    ASSERT_EQ(done.count(), 1);
    ASSERT_EQ(f.handOver.emails.size(), 1u);
    const EmailDraft& draft = f.handOver.emails[0];
    EXPECT_EQ(draft.recipients, QStringList{QStringLiteral("esi@example.com")});
    EXPECT_EQ(draft.subject, QStringLiteral("Your receipt INV-20250314-0042 from My Retail Store"));
    EXPECT_TRUE(draft.body.startsWith(QStringLiteral("Thank you for your purchase. Your receipt is attached as a PDF and copied below.\n\nMy Retail Store\n")));
    // The body's second paragraph must equal the preview's first paragraph, so the receipt text
    // copied into the mail matches what the sheet shows.
    EXPECT_EQ(draft.body.section(QStringLiteral("\n\n"), 1), vm->previewText().section(QStringLiteral("\n\n"), 0));
    ASSERT_EQ(draft.attachments.size(), 1);
    const QFileInfo pdf(draft.attachments[0]);
    EXPECT_EQ(pdf.fileName(), QStringLiteral("Receipt INV-20250314-0042.pdf"));
    // The fake keeps each attachment's bytes as read at hand-over, and a PDF file begins with this
    // marker.
    EXPECT_TRUE(f.handOver.attachmentContents[0][0].startsWith("%PDF"));
    // The file stays for the mail application, in a folder only this user can open.
    EXPECT_TRUE(pdf.exists());
    // Masking with group read, others read and others execute must leave no bits set, so the
    // folder is closed to everyone but its owner.
    EXPECT_EQ(QFileInfo(pdf.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFileDevice::Permissions());
    // The test removes the folder itself, because the sheet leaves it in place for the mail
    // application.
    QDir(pdf.absolutePath()).removeRecursively();
}

TEST(SendReceipt, TwoMailsOfOneReceiptDoNotShareAFileAndTheInvoiceIsMadeSafe)
{
    SendFixture f;
    // The slashes and the parent-folder prefix in this invoice number test that it can't steer
    // where the attachment is written.
    f.sale->setInvoiceNumber(QStringLiteral("../INV/1"));
    for (int i = 0; i < 2; ++i)
        f.sheet(ReceiptChannel::email, f.esi)->send();
    ASSERT_EQ(f.handOver.emails.size(), 2u);
    const QString first = f.handOver.emails[0].attachments[0];
    const QString second = f.handOver.emails[1].attachments[0];
    // Each send writes its own file, so a second mail can't overwrite the first one's attachment.
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        // Both slashes become dashes, so ../INV/1 turns into ..-INV-1 and the name stays inside
        // its own folder.
        EXPECT_EQ(info.fileName(), QStringLiteral("Receipt ..-INV-1.pdf"));
        EXPECT_TRUE(info.absolutePath().startsWith(QDir::tempPath()));
        QDir(info.absolutePath()).removeRecursively();
    }
}

TEST(SendReceipt, RefusalsShowTheirMessageAndKeepTheSheetOpen)
{
    struct Case {
        ReceiptChannel channel;
        QString typed;
        std::function<void(SendFixture&)> set;
        QString message;
    };
    const QString invalidEmail = QStringLiteral("Enter an email address like name@example.com.");
    const QString invalidPhone = QStringLiteral("Enter the customer's mobile number, e.g. 024 123 4567 or +233 24 123 4567.");
    const std::vector<Case> cases{
        {ReceiptChannel::email, QString(), {}, invalidEmail},
        {ReceiptChannel::email, QStringLiteral("-x@example.com"), {}, invalidEmail},
        {ReceiptChannel::whatsApp, QStringLiteral("  "), {}, invalidPhone},
        {ReceiptChannel::sms, QStringLiteral("024 123 456"), {}, invalidPhone},
        {ReceiptChannel::email, QStringLiteral("ama@example.com"), [](SendFixture& f) { f.handOver.mailAvailable = false; },
         QStringLiteral("The mail app can't send from this computer. Set it up (or sign in) first, or use Export PDF.")},
        {ReceiptChannel::sms, QStringLiteral("0241234567"), [](SendFixture& f) { f.handOver.messagingAvailable = false; },
         QStringLiteral("The messaging app can't send from this computer. Set it up (or sign in) first, or use Export PDF.")},
        {ReceiptChannel::whatsApp, QStringLiteral("0241234567"), [](SendFixture& f) { f.opener.opens = false; },
         QStringLiteral("WhatsApp can't send from this computer. Set it up (or sign in) first, or use Export PDF.")},
        {ReceiptChannel::email, QStringLiteral("ama@example.com"),
         [](SendFixture& f) {
             // The printer is static so that it outlives this lambda: the environment keeps only
             // its pointer, and a local would be gone before send() used it.
             static FakeReceiptPrinter failing;
             failing.exportFails = true;
             f.env.setReceiptPrinter(&failing);
         },
         QStringLiteral("Could not create the PDF file.")},
    };
    for (const Case& c : cases) {
        SendFixture f;
        if (c.set)
            c.set(f);
        auto vm = f.sheet(c.channel, f.esi);
        QSignalSpy done(vm.get(), &SendReceiptViewModel::done);
        vm->setRecipient(c.typed);
        vm->send();
        // Streaming the typed text names the failing case in the test output.
        EXPECT_EQ(vm->errorMessage(), c.message) << c.typed.toStdString();
        EXPECT_EQ(done.count(), 0);
        // Nothing was stored with the customer.
        EXPECT_EQ(f.esi->phone(), QStringLiteral("024 123 4567"));
        EXPECT_EQ(f.esi->email(), QStringLiteral("esi@example.com"));
        // No pending edit either, so a refused send never writes the typed value into the context.
        EXPECT_FALSE(f.store.ctx.hasChanges());
    }
    // An address that would carry more than an address to the mail program is refused as typed.
    for (const QString& hostile : hostileEmailAddresses()) {
        SendFixture f;
        auto vm = f.sheet(ReceiptChannel::email, f.esi);
        vm->setRecipient(hostile);
        vm->send();
        EXPECT_EQ(vm->errorMessage(), invalidEmail) << hostile.toStdString();
        EXPECT_TRUE(f.handOver.emails.empty());
        EXPECT_EQ(f.esi->email(), QStringLiteral("esi@example.com"));
        EXPECT_FALSE(f.store.ctx.hasChanges());
    }
}

TEST(SendReceipt, SmsAndWhatsAppGoToTheInternationalNumberAndSaveWhatWasTyped)
{
    SendFixture f;
    auto sms = f.sheet(ReceiptChannel::sms, f.esi);
    EXPECT_EQ(sms->recipient(), QStringLiteral("024 123 4567"));
    EXPECT_FALSE(sms->canSave());
    // The saved value with blanks around it is no change.
    sms->setRecipient(QStringLiteral("  024 123 4567\t"));
    // The comparison trims first, so blanks and a tab around the saved number still count as no
    // change.
    EXPECT_FALSE(sms->canSave());
    QSignalSpy canSave(sms.get(), &SendReceiptViewModel::canSaveChanged);
    sms->setRecipient(QStringLiteral(" 020 765 4321 "));
    EXPECT_TRUE(sms->canSave());
    // The spy starts after the blank-padded edit, and only the switch to a different number flips
    // canSave, so it sees exactly one emission.
    EXPECT_EQ(canSave.count(), 1);
    EXPECT_TRUE(sms->saveToCustomer());
    EXPECT_EQ(sms->saveToggleText(), QStringLiteral("Save to Esi's details"));
    sms->send();
    ASSERT_EQ(f.handOver.messages.size(), 1u);
    // The number is trimmed, its spaces are removed and the leading 0 is replaced by a plus and
    // the calling code 233, so 020 765 4321 becomes +233207654321.
    EXPECT_EQ(f.handOver.messages[0].recipient, QStringLiteral("+233207654321"));
    EXPECT_EQ(f.handOver.messages[0].text, sms->previewText());
    // The number as typed (trimmed), saved for good.
    EXPECT_EQ(f.esi->phone(), QStringLiteral("020 765 4321"));
    // Saving the number also commits it, leaving no pending change.
    EXPECT_FALSE(f.store.ctx.hasChanges());

    auto whatsApp = f.sheet(ReceiptChannel::whatsApp, f.esi);
    whatsApp->setRecipient(QStringLiteral("+233 24 999 0000"));
    // With the toggle off, the new number is used for sending but isn't stored, as the unchanged
    // phone below shows.
    whatsApp->setSaveToCustomer(false);
    whatsApp->send();
    ASSERT_EQ(f.opener.opened.size(), 1);
    EXPECT_EQ(f.opener.opened[0].host(), QStringLiteral("wa.me"));
    // The path is the international number without the plus or spaces: +233 24 999 0000 gives
    // /233249990000.
    EXPECT_EQ(f.opener.opened[0].path(), QStringLiteral("/233249990000"));
    EXPECT_EQ(f.esi->phone(), QStringLiteral("020 765 4321"));
}

TEST(SendReceipt, WithoutACustomerNothingIsStored)
{
    SendFixture f;
    // With no customer, the email field starts empty and there is no one to save the address to.
    auto vm = f.sheet(ReceiptChannel::email, nullptr);
    EXPECT_EQ(vm->recipient(), QString());
    vm->setRecipient(QStringLiteral("walkin@example.com"));
    EXPECT_FALSE(vm->canSave());
    QSignalSpy done(vm.get(), &SendReceiptViewModel::done);
    vm->send();
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(f.store.ctx.hasChanges());
    // Removes the temporary attachment folder that this send left behind.
    QDir(QFileInfo(f.handOver.emails[0].attachments[0]).absolutePath()).removeRecursively();
}

TEST(SendReceipt, AFailedSaveOfTheContactIsShownAndRolledBackAlone)
{
    SendFixture f;
    // Another screen's unsaved edit stays.
    Customer* other = f.store.addCustomer(QStringLiteral("Kwame"));
    auto vm = f.sheet(ReceiptChannel::sms, f.esi);
    vm->setRecipient(QStringLiteral("020 765 4321"));
    QSignalSpy done(vm.get(), &SendReceiptViewModel::done);
    // The next save fails at its first statement, which comes after the message has already been
    // handed over.
    f.store.ctx.failNextSaveAtStatement(1);
    vm->send();
    EXPECT_EQ(f.handOver.messages.size(), 1u);
    // done stays silent, so the sheet remains open to show the error.
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(vm->errorMessage().startsWith(QStringLiteral("The receipt was handed over, but the customer's details couldn't be saved: ")))
        << vm->errorMessage().toStdString();
    // Only the sheet's own change is rolled back: the phone reverts, while the other customer's
    // unsaved creation remains and keeps hasChanges() true.
    EXPECT_EQ(f.esi->phone(), QStringLiteral("024 123 4567"));
    EXPECT_EQ(other->name(), QStringLiteral("Kwame"));
    EXPECT_TRUE(f.store.ctx.hasChanges());
}
