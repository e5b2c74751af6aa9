/*
 * Turns a receipt into a message and checks what the cashier types as its recipient. text builds
 * the printed receipt's sections, in the same order, as plain lines; emailSubject names the
 * receipt for mail. internationalNumber reduces a typed phone number to bare international digits,
 * and whatsAppURL accepts only such all-digit numbers, so a number normally passes through the
 * first before the second.
 */
#include "Services/ReceiptSending.h"

#include "Services/ReceiptData.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/EmailAddress.h"

#include <QStringList>
#include <cmath>

namespace {

QString sendingMoney(double amount, const ReceiptData& r)
{
    return Currency::format(amount, r.currencySymbol);
}

// Countries whose numbers after the calling code always have the same number of digits; a local
// number there is only complete at that length.
int sendingNationalLength(const QString& code)
{
    struct Known {
        const char* code;
        int digits;
    };
    // Each entry pairs a calling code with its fixed digit count: "233" gives 9. A code not listed
    // gives 0, which turns the length check off.
    static const Known known[] = {{"233", 9}, {"234", 10}, {"254", 9}, {"255", 9}, {"256", 9}, {"27", 9}, {"44", 10}, {"1", 10}};
    for (const Known& k : known)
        if (code == QLatin1String(k.code))
            return k.digits;
    return 0;
}

// Only '0' to '9' count; QChar::isDigit would also accept digits of other scripts.
bool sendingIsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString ReceiptSending::text(const ReceiptData& r)
{
    QStringList lines;
    lines << r.businessName;
    if (r.voidNote)
        lines << *r.voidNote;
    // The heading line reads, for example, "Receipt INV-7 · " followed by the abbreviated date and
    // time.
    lines << (r.isRefund ? QStringLiteral("Refund receipt") : QStringLiteral("Receipt")) + QLatin1Char(' ') + r.invoiceNumber +
                 QStringLiteral(" · ") + DateHelpers::abbreviatedDateTime(r.timestamp);
    lines << QString();
    for (const ReceiptData::Line& line : r.lines)
        lines << line.quantityText() + QStringLiteral(" x ") + line.name + QStringLiteral(" — ") + sendingMoney(line.lineTotal, r);
    lines << QString();
    // The lines show what is left after their discounts: the subtotal before them, as on paper, so
    // the discount rows read as taken once.
    lines << QStringLiteral("Subtotal: ") + sendingMoney(r.subtotal, r);
    if (Currency::shownCents(r.discountTotal) != 0)
        lines << QStringLiteral("Discount: ") + Currency::deduction(r.discountTotal, r.currencySymbol);
    if (r.pointsRedeemed >= 1)
        lines << QStringLiteral("Points redeemed (") + QString::number(r.pointsRedeemed) + QStringLiteral("): ")
                     + Currency::deduction(r.pointsDiscount, r.currencySymbol);
    for (const ReceiptData::TaxRow& t : r.taxRows())
        lines << t.label + QStringLiteral(": ") + sendingMoney(t.value, r);
    lines << QStringLiteral("TOTAL: ") + sendingMoney(r.total, r);
    for (const ReceiptData::PaymentLine& p : r.payments) {
        QString line = p.method + QStringLiteral(": ") + sendingMoney(p.amount, r);
        if (Currency::shownCents(p.changeGiven) > 0)
            line += QStringLiteral(" (change ") + sendingMoney(p.changeGiven, r) + QLatin1Char(')');
        lines << line;
    }
    if (r.accountBalance)
        lines << QStringLiteral("Account balance: ") + sendingMoney(*r.accountBalance, r);
    for (const ReceiptData::LoyaltyRow& l : r.loyaltyRows())
        lines << l.label + QStringLiteral(": ") + l.value;
    // The footer is trimmed, and it and the blank line before it appear only when something is
    // left.
    const QString footer = r.footer.trimmed();
    if (!footer.isEmpty())
        lines << QString() << footer;
    // Address and phone share the last line, joined by " · ", and are left out when both are
    // empty.
    QStringList contact;
    if (!r.addressLine.isEmpty())
        contact << r.addressLine;
    if (!r.phoneNumber.isEmpty())
        contact << r.phoneNumber;
    if (!contact.isEmpty())
        lines << contact.join(QStringLiteral(" · "));
    return lines.join(QLatin1Char('\n'));
}

QString ReceiptSending::emailSubject(const ReceiptData& r)
{
    return (r.isRefund ? QStringLiteral("Refund receipt") : QStringLiteral("Your receipt")) + QLatin1Char(' ') + r.invoiceNumber +
           QStringLiteral(" from ") + r.businessName;
}

std::optional<QUrl> ReceiptSending::whatsAppURL(const QString& number, const QString& text)
{
    // An empty number or any character other than an ASCII digit, "+" included, gives no link.
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), sendingIsAsciiDigit))
        return std::nullopt;
    // Every reserved character is encoded, "+" and "&" included, so the message arrives as written.
    const QUrl url(QStringLiteral("https://wa.me/") + number + QStringLiteral("?text=") + QString::fromLatin1(QUrl::toPercentEncoding(text)),
                   QUrl::StrictMode);
    // The link is parsed in strict mode, and one that does not parse gives no link.
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> ReceiptSending::internationalNumber(const QString& typed, const QString& countryCode)
{
    const QString trimmed = typed.trimmed();
    QString digits;
    // Digits are kept, blanks and the separators "+-.()/" are dropped, and any other character
    // rejects the whole text.
    for (QChar c : trimmed) {
        if (sendingIsAsciiDigit(c))
            digits += c;
        else if (!c.isSpace() && !QStringLiteral("+-.()/").contains(c))
            return std::nullopt;  // letters, or digits of another script, are no phone number
    }
    QString code;
    // Only the code's digits are kept, so "+233" and "233" act the same.
    for (QChar c : countryCode)
        if (sendingIsAsciiDigit(c))
            code += c;

    QString result;
    // A leading "+" means the digits are already international. A leading "00" is dropped. A
    // leading single "0" is a local number whose "0" is replaced by the code, which then must not
    // be empty. Otherwise the code is put in front unless there is no code, the digits already
    // start with it, or there are 11 or more. For example, "241234567" with "233" gives
    // "233241234567".
    if (trimmed.startsWith(QLatin1Char('+'))) {
        result = digits;
    } else if (digits.startsWith(QStringLiteral("00"))) {
        result = digits.mid(2);
    } else if (digits.startsWith(QLatin1Char('0'))) {
        if (code.isEmpty())
            return std::nullopt;
        result = code + digits.mid(1);
    } else if (code.isEmpty() || digits.startsWith(code) || digits.size() >= 11) {
        result = digits;
    } else {
        result = code + digits;
    }
    // A number of the store's own country must be complete: a digit short reaches someone else.
    const int national = sendingNationalLength(code);
    // Only results that start with the store's code are checked: with "233", exactly 9 digits must
    // follow, so 12 digits in all; 11 or 13 give none.
    if (national > 0 && result.startsWith(code) && result.size() - code.size() != national)
        return std::nullopt;
    // Anything shorter than 8 or longer than 15 digits gives none.
    if (result.size() < 8 || result.size() > 15)
        return std::nullopt;
    return result;
}

bool ReceiptSending::isEmail(const QString& typed)
{
    // Surrounding blanks are ignored before the check.
    return EmailAddress::isPlain(typed.trimmed());
}
