/*
 * Tests the view model behind a purchase order's copyable message: its instruction and title, the
 * mailto link built from the linked supplier's stored address, and handing the body to a mail or
 * messaging app. Each test builds a PurchasingScreenStore, makes an order, sometimes links a
 * supplier through the purchase order service, then builds the view model over the order, a text
 * and the store's environment. Mail and messages become available only once a supplier with
 * contact details is linked and a hand-over is installed in the environment.
 */
#include "ViewModels/PurchasingScreenStore.h"

#include "ViewModels/PurchaseOrderEmailViewModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/HostileEmailAddresses.h"

#include <gtest/gtest.h>

TEST(PurchaseOrderEmailViewModel, TheInstructionNamesTheSupplierWithOneFullStop)
{
    PurchasingScreenStore store;
    // An empty name falls back to "the supplier". "Acme Co." already ends in a full stop and gets
    // no second one, while "Acme Ltd" gets one added.
    const std::vector<std::pair<QString, QString>> cases{
        {"", "Copy this into an email, WhatsApp or SMS to the supplier. Attach the PDF from Export PDF if they want a document."},
        {"Acme Co.", "Copy this into an email, WhatsApp or SMS to Acme Co. Attach the PDF from Export PDF if they want a document."},
        {"Acme Ltd", "Copy this into an email, WhatsApp or SMS to Acme Ltd. Attach the PDF from Export PDF if they want a document."},
    };
    for (const auto& [name, instruction] : cases) {
        // Each case makes a new order with the same number, so the title check is the same every
        // time.
        PurchaseOrder* order = store.order("PO-0007", name);
        PurchaseOrderEmailViewModel vm(*order, QStringLiteral("text"), &store.env);
        EXPECT_EQ(vm.instruction(), instruction);
        EXPECT_EQ(vm.title(), QStringLiteral("Email Text — PO-0007"));
    }
}

TEST(PurchaseOrderEmailViewModel, TheMailLinkEncodesAddressAndSubject)
{
    PurchasingScreenStore store;
    PurchaseOrder* order = store.order("PO-0007", "Acme");
    EXPECT_FALSE(PurchaseOrderEmailViewModel::mailLink(*order).has_value());  // a name alone is not enough
    Supplier* acme = store.supplier("Acme");
    store.env.purchaseOrderService().setSupplier(acme, *order);
    EXPECT_FALSE(PurchaseOrderEmailViewModel::mailLink(*order).has_value());  // no e-mail address
    acme->setEmail(QStringLiteral("orders@acme.example"));
    EXPECT_EQ(PurchaseOrderEmailViewModel::mailLink(*order)->toEncoded(),
              QByteArrayLiteral("mailto:orders@acme.example?subject=Purchase%20Order%20PO-0007"));
    // The surrounding spaces are trimmed and the '+' is written as %2B, so it is not read back as
    // a space.
    acme->setEmail(QStringLiteral(" orders+po@acme.example "));
    EXPECT_EQ(PurchaseOrderEmailViewModel::mailLink(*order)->toEncoded(),
              QByteArrayLiteral("mailto:orders%2Bpo@acme.example?subject=Purchase%20Order%20PO-0007"));
    // A stored address that is no plain address (recipients, headers, an attachment in disguise)
    // makes no link at all, and no mail is handed over.
    FakeMessageHandOver handOver;
    store.env.setMessageHandOver(&handOver);
    // The view model is built once and kept while the address changes below, so the checks in the
    // loop show that the address is read at each call.
    PurchaseOrderEmailViewModel vm(*order, QStringLiteral("Subject: Purchase Order PO-0007\n\nDear Acme,"), &store.env);
    QStringList hostile = hostileEmailAddresses();
    // One more address, whose query would add a cc recipient and a body.
    hostile << QStringLiteral("a@b.example?cc=else@c.example&body=x");
    for (const QString& address : hostile) {
        acme->setEmail(address);
        EXPECT_FALSE(PurchaseOrderEmailViewModel::mailLink(*order).has_value()) << address.toStdString();
        EXPECT_FALSE(vm.canOpenMail());
        EXPECT_FALSE(vm.openMail());
    }
    // Across every hostile address, nothing reached the hand-over.
    EXPECT_TRUE(handOver.emails.empty());
}

TEST(PurchaseOrderEmailViewModel, HandsTheMessageToMailOrTheMessagingApp)
{
    PurchasingScreenStore store;
    FakeMessageHandOver handOver;
    PurchaseOrder* order = store.order("PO-0007", "Acme");
    store.line(*order, *store.product("Soap"), 12, 4.5);
    // The service's text starts with a Subject line, which the view model leaves out of the body
    // (checked below).
    const QString text = PurchaseOrderService::emailText(*order, store.settings, store.admin);
    PurchaseOrderEmailViewModel vm(*order, text, &store.env);
    // No supplier is linked and no hand-over is installed yet, so every action is off.
    EXPECT_FALSE(vm.canOpenMail());
    EXPECT_FALSE(vm.canOpenMessages());
    EXPECT_FALSE(vm.openMail());

    Supplier* acme = store.supplier("Acme", "0244 000 111", " orders@acme.example");
    store.env.purchaseOrderService().setSupplier(acme, *order);
    EXPECT_FALSE(vm.canOpenMessages());  // nothing to hand a message to yet
    store.env.setMessageHandOver(&handOver);
    // Both actions need the linked supplier's contacts and the installed hand-over.
    ASSERT_TRUE(vm.canOpenMail());
    ASSERT_TRUE(vm.canOpenMessages());
    EXPECT_TRUE(vm.body().startsWith(QStringLiteral("Dear Acme,\n")));
    EXPECT_EQ(QStringLiteral("Subject: Purchase Order PO-0007 from My Retail Store\n\n") + vm.body(), text);

    EXPECT_TRUE(vm.openMail());
    ASSERT_EQ(handOver.emails.size(), 1u);
    EXPECT_EQ(handOver.emails[0].recipients, QStringList{"orders@acme.example"});
    // The subject handed over is the order title alone, without the " from My Retail Store" that
    // the text's Subject line carries.
    EXPECT_EQ(handOver.emails[0].subject, QStringLiteral("Purchase Order PO-0007"));
    EXPECT_EQ(handOver.emails[0].body, vm.body());
    EXPECT_TRUE(vm.openMessages());
    ASSERT_EQ(handOver.messages.size(), 1u);
    // "0244 000 111" loses its spaces, and its leading 0 gives way to +233.
    EXPECT_EQ(handOver.messages[0].recipient, QStringLiteral("+233244000111"));
    EXPECT_EQ(handOver.messages[0].text, vm.body());

    // When the hand-over reports no mail app, openMail fails. The copied flag changes only through
    // markCopied.
    handOver.mailAvailable = false;
    EXPECT_FALSE(vm.openMail());
    EXPECT_FALSE(vm.copied());
    vm.markCopied();
    EXPECT_TRUE(vm.copied());
}
