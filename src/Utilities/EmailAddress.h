#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// E-mail addresses as people type them, and the mailto: link that hands a mail to the desktop.
namespace EmailAddress {

// A plain address and nothing else: a dot-atom local part (letters, digits and
// ! # $ % & ' * + / = ? ^ _ ` { | } ~ -, with single dots between them), "@", and a domain of two or
// more dot-separated labels of letters, digits and hyphens, no label beginning or ending with a
// hyphen. ASCII only, at most 64 characters before the "@" and 253 after it. No blank, comma,
// angle bracket, quoted part, display name or second address; and no "-" at the start, so it never
// reads as an option. The text is taken as it is: trimming is the caller's.
bool isPlain(const QString& address);

// "mailto:<addresses>?subject=…&body=…": every character but letters, digits and "-._~" (and the
// "@" of an address) percent-encoded, line breaks of the body as CRLF, an empty subject or body
// left out. An invalid link when there is no recipient or one is not a plain address.
QUrl mailtoLink(const QStringList& recipients, const QString& subject, const QString& body);

} // namespace EmailAddress
