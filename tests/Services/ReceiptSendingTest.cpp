/*
 * Checks the plain-text receipt sent to customers and its email subject, the completion of typed
 * phone numbers into international form, the validation of email addresses, and the WhatsApp link.
 * Also covers the receipt channel names and user-facing error messages, and how installed printers
 * are ordered. Receipts come from ReceiptTestStore through ReceiptData::from or are built bare by
 * hand. The other checks feed tables of typed input to static functions and compare each result
 * with the expected output.
 */
#include "Models/ModelTestStore.h"
#include "Services/InstalledPrinter.h"
#include "Services/ReceiptChannel.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptSendError.h"
#include "Services/ReceiptSending.h"
#include "Services/ReceiptTestStore.h"
#include "support/HostileEmailAddresses.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(ReceiptSending, WorkedSaleAsText)
{
    // Pins the zone so the header prints the stored time in the expected form.
    TimeZoneGuard zone("UTC");
    ReceiptTestStore store;
    store.settings->setAddressLine(QStringLiteral("12 Ring Road, Accra"));
    store.settings->setPhoneNumber(QStringLiteral("030 222 1234"));
    Sale* sale = store.addWorkedSale(nullptr, store.addCustomer(QStringLiteral("Esi")));
    ReceiptData r = ReceiptData::from(*sale, *store.settings);
    r.accountBalance = 70.00;
    r.pointsBalance = 340;
    // The sent text runs: name, then a receipt-and-date line, a blank line, one line per item,
    // totals, payments with change in brackets, balances, the footer, and address and phone joined
    // by a middle dot. It has no trailing newline.
    EXPECT_EQ(ReceiptSending::text(r), QStringLiteral("My Retail Store\n"
                                                      "Receipt INV-20250314-0042 · 14 Mar 2025, 15:09\n"
                                                      "\n"
                                                      "2 x Rice 5kg — ₵133.27\n"
                                                      "1.5 kg x Tomatoes — ₵20.33\n"
                                                      "\n"
                                                      "Subtotal: ₵138.00\n"
                                                      "Discount: -₵5.00\n"
                                                      "Points redeemed (100): -₵5.00\n"
                                                      "VAT: ₵19.20\n"
                                                      "NHIL: ₵3.20\n"
                                                      "GETFund Levy: ₵3.20\n"
                                                      "Total Tax: ₵25.60\n"
                                                      "TOTAL: ₵153.60\n"
                                                      "Cash: ₵100.00 (change ₵20.00)\n"
                                                      "Mobile Money: ₵53.60\n"
                                                      "Account balance: ₵70.00\n"
                                                      "Points earned: 15\n"
                                                      "Points balance: 340\n"
                                                      "\n"
                                                      "Thank you for your business!\n"
                                                      "12 Ring Road, Accra · 030 222 1234"));
    EXPECT_EQ(ReceiptSending::emailSubject(r), QStringLiteral("Your receipt INV-20250314-0042 from My Retail Store"));
}

TEST(ReceiptSending, RefundVoidedAndBareText)
{
    TimeZoneGuard zone("UTC");
    ReceiptTestStore store;
    // A footer of only spaces and newlines is expected to produce no footer line.
    store.settings->setReceiptFooter(QStringLiteral("  \n "));
    Sale* refund = store.addWorkedRefund(nullptr, nullptr);
    refund->setStatusRaw(QStringLiteral("voided"));
    refund->setVoidReason(QStringLiteral("Wrong item"));
    const ReceiptData r = ReceiptData::from(*refund, *store.settings);
    // The void line carries the reason and comes before the refund heading; each amount takes one
    // leading minus.
    EXPECT_EQ(ReceiptSending::text(r), QStringLiteral("My Retail Store\n"
                                                      "VOIDED — Wrong item\n"
                                                      "Refund receipt INV-20250314-0043 · 14 Mar 2025, 15:09\n"
                                                      "\n"
                                                      "-1 x Rice 5kg — -₵70.80\n"
                                                      "\n"
                                                      "Subtotal: -₵60.00\n"
                                                      "Discount: -₵1.00\n"
                                                      "VAT: -₵8.85\n"
                                                      "NHIL: -₵1.48\n"
                                                      "GETFund Levy: -₵1.47\n"
                                                      "Total Tax: -₵11.80\n"
                                                      "TOTAL: -₵70.80\n"
                                                      "Cash: -₵70.80\n"
                                                      "Points given back: 100\n"
                                                      "Points taken back: 12"));
    EXPECT_EQ(ReceiptSending::emailSubject(r), QStringLiteral("Refund receipt INV-20250314-0043 from My Retail Store"));

    // Only invoice, time and currency are set: the empty business name still leaves an empty first
    // line, no items leaves two blank lines, and a single Tax line stands in for the named taxes.
    ReceiptData bare;
    bare.invoiceNumber = QStringLiteral("INV-1");
    bare.timestamp = QDateTime(QDate(2025, 1, 2), QTime(8, 0), Qt::UTC);
    bare.currencySymbol = QStringLiteral("₵");
    const QString text = ReceiptSending::text(bare);
    EXPECT_EQ(text, QStringLiteral("\nReceipt INV-1 · 2 Jan 2025, 08:00\n\n\nSubtotal: ₵0.00\nTax: ₵0.00\nTOTAL: ₵0.00"));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
}

TEST(ReceiptSending, InternationalNumbers)
{
    struct Case {
        const char* typed;
        const char* code;
        std::optional<QString> number;
    };
    // Each case pairs the typed number and the store's country code with the expected digits, or
    // nullopt when no number results.
    const std::vector<Case> cases{
        // Ghana: local, international, "00" and without the trunk 0.
        {"024 123 4567", "233", QStringLiteral("233241234567")},
        {" +233 24 123 4567 ", "233", QStringLiteral("233241234567")},
        {"00233 24-123-4567", "233", QStringLiteral("233241234567")},
        {"241234567", "233", QStringLiteral("233241234567")},
        {"(024) 123.4567", "233", QStringLiteral("233241234567")},
        // A foreign number typed without "+" or "00": 11 digits or more stay as typed.
        {"447911123456", "233", QStringLiteral("447911123456")},
        {"+447911123456", "233", QStringLiteral("447911123456")},
        // Empty code: a local number cannot be completed; anything else is taken as typed.
        {"0241234567", "", std::nullopt},
        {"241234567", "", QStringLiteral("241234567")},
        // Lengths: 8 and 15 digits pass, 7 and 16 do not.
        {"+1234567", "", std::nullopt},
        {"+12345678", "", QStringLiteral("12345678")},
        {"+123456789012345", "", QStringLiteral("123456789012345")},
        {"+1234567890123456", "", std::nullopt},
        {"no number", "233", std::nullopt},
        {"", "233", std::nullopt},
        // A local number of the store's country must be complete: one digit short (or over) would
        // reach someone else.
        {"024 123 456", "233", std::nullopt},
        {"24123456", "233", std::nullopt},
        {"024 123 45678", "233", std::nullopt},
        {"+233 24 123 456", "233", std::nullopt},
        {"7911123456", "233", std::nullopt},
        // ASCII digits only: other scripts' digits and letters make no phone number.
        {"٠٢٤١٢٣٤٥٦٧", "233", std::nullopt},
        {"024 123 4567 ext 2", "233", std::nullopt},
        {"０２４１２３４５６７", "233", std::nullopt},
    };
    // The typed text is decoded as UTF-8, so the Arabic-Indic and full-width digit cases reach the
    // function intact.
    for (const Case& c : cases)
        EXPECT_EQ(ReceiptSending::internationalNumber(QString::fromUtf8(c.typed), QString::fromLatin1(c.code)), c.number) << c.typed << " / " << c.code;
}

TEST(ReceiptSending, EmailAddresses)
{
    struct Case {
        const char* typed;
        bool accepted;
    };
    // Addresses are checked after surrounding whitespace is trimmed; a local part starting with a
    // hyphen and a single-label domain are rejected.
    const std::vector<Case> cases{
        {"esi@example.com", true},      {"  esi@example.com \n", true}, {"esi+shop@mail.example.com", true},
        {"@example.com", false},        {"esi @example.com", false},    {"esi@", false},
        {"esi@.example.com", false},    {"esi@example.com.", false},    {"esi@exa@mple.com", false},
        {"esi@localhost", false},       {"", false},                    {"-oProxyCommand=x@example.com", false},
        {"--attach=/etc/passwd@x.com", false},
        // A dot-atom: its symbols and single dots are fine, the domain is letters, digits, hyphens.
        {"o'brien.k_9!#$%&*+/=?^`{|}~@mail-1.example.com", true},
        {"ESI@EXAMPLE.COM", true},
        {"esi@example", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReceiptSending::isEmail(QString::fromUtf8(c.typed)), c.accepted) << c.typed;
    // Every address from hostileEmailAddresses must be rejected.
    for (const QString& hostile : hostileEmailAddresses())
        EXPECT_FALSE(ReceiptSending::isEmail(hostile)) << hostile.toStdString();
    // Only 64 characters before the "@", 63 in a label.
    EXPECT_TRUE(ReceiptSending::isEmail(QString(64, QLatin1Char('a')) + QStringLiteral("@example.com")));
    EXPECT_FALSE(ReceiptSending::isEmail(QString(65, QLatin1Char('a')) + QStringLiteral("@example.com")));
    EXPECT_FALSE(ReceiptSending::isEmail(QStringLiteral("a@") + QString(64, QLatin1Char('b')) + QStringLiteral(".com")));
}

TEST(ReceiptSending, WhatsAppLinkEncodesTheWholeMessage)
{
    const QString message = QStringLiteral("Receipt INV-1 · Total: ₵10.00\n1 x Soap & water + more — 50% off?#");
    // The number becomes the path, and the message becomes the single text query item.
    const auto url = ReceiptSending::whatsAppURL(QStringLiteral("233241234567"), message);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), QStringLiteral("https"));
    EXPECT_EQ(url->host(), QStringLiteral("wa.me"));
    EXPECT_EQ(url->path(), QStringLiteral("/233241234567"));
    const QString encoded = url->toString(QUrl::FullyEncoded);
    // "+" and "&" are encoded, so the message arrives whole and "+" does not turn into a blank.
    EXPECT_TRUE(encoded.contains(QStringLiteral("%2B"))) << encoded.toStdString();
    EXPECT_TRUE(encoded.contains(QStringLiteral("%26"))) << encoded.toStdString();
    EXPECT_FALSE(encoded.contains(QLatin1Char(' ')));
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1);
    // Decoding the text item gives back the message unchanged, including the newline and the "#"
    // that would otherwise start a URL fragment.
    EXPECT_EQ(QUrl::fromPercentEncoding(encoded.section(QStringLiteral("?text="), 1).toUtf8()), message);
    // A number containing path characters, or an empty one, yields no URL.
    EXPECT_FALSE(ReceiptSending::whatsAppURL(QStringLiteral("23324/../x"), message).has_value());
    EXPECT_FALSE(ReceiptSending::whatsAppURL(QString(), message).has_value());
}

TEST(ReceiptSending, ChannelsAndMessages)
{
    QStringList raw;
    // Each channel round-trips through its raw string, and the list fixes both the strings and
    // their order.
    for (ReceiptChannel c : ReceiptChannels::allCases()) {
        raw << ReceiptChannels::rawValue(c);
        EXPECT_EQ(ReceiptChannels::fromRaw(raw.last()), c);
    }
    EXPECT_EQ(raw, (QStringList{"email", "whatsApp", "sms"}));
    // User-facing messages are pinned word for word.
    EXPECT_EQ(ReceiptSendError::invalidPhone().message(), QStringLiteral("Enter the customer's mobile number, e.g. 024 123 4567 or +233 24 123 4567."));
    EXPECT_EQ(ReceiptSendError::invalidEmail().message(), QStringLiteral("Enter an email address like name@example.com."));
    EXPECT_EQ(ReceiptSendError::appUnavailable(QStringLiteral("The mail app")).message(),
              QStringLiteral("The mail app can't send from this computer. Set it up (or sign in) first, or use Export PDF."));
}

TEST(InstalledPrinters, SortedByNameIgnoringCaseKeepingTheSystemsOrderForEqualNames)
{
    // Two names differ only by case; q1 stays before q3 as in the input, so the sort is expected
    // to be case-insensitive and stable.
    std::vector<InstalledPrinter> printers{{QStringLiteral("q1"), QStringLiteral("Bar printer")},
                                           {QStringLiteral("q2"), QStringLiteral("alpha")},
                                           {QStringLiteral("q3"), QStringLiteral("BAR PRINTER")},
                                           {QStringLiteral("q4"), QStringLiteral("Counter")}};
    InstalledPrinters::sortByName(printers);
    QStringList queues;
    for (const InstalledPrinter& p : printers)
        queues << p.queue;
    EXPECT_EQ(queues, (QStringList{"q2", "q1", "q3", "q4"}));
}
