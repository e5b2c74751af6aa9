#pragma once

#include <QString>
#include <QUrl>
#include <optional>

struct ReceiptData;

// The receipt as a message: its plain text, the mail subject, the WhatsApp link and the checks on
// what the cashier typed. Reads only the receipt value.
namespace ReceiptSending {

// The plain-text receipt, lines joined by line feeds, none after the last.
QString text(const ReceiptData& receipt);
// "Your receipt INV-… from Shop", or "Refund receipt INV-… from Shop".
QString emailSubject(const ReceiptData& receipt);
// https://wa.me/<digits>?text=<message>, every reserved character of the message percent-encoded;
// none when the number is not all digits or no link can be formed.
std::optional<QUrl> whatsAppURL(const QString& number, const QString& text);
// The typed number as international digits without "+": "0241234567" with "233" gives
// "233241234567". None when the text holds anything but ASCII digits, blanks and the usual
// separators (+ - . ( ) /), when a local number is not complete for a country whose numbers have a
// fixed length, or when the result is not 8 to 15 digits.
std::optional<QString> internationalNumber(const QString& typed, const QString& countryCode);
// The typed text, trimmed, is a plain address (EmailAddress::isPlain).
bool isEmail(const QString& typed);

} // namespace ReceiptSending
