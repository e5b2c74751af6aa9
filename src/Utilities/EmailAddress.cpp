/*
 * Checks an address by cutting it at its first '@' and testing the local part as a dot-atom and
 * the domain label by label, with ASCII-only character tests. mailtoLink builds a link only when
 * every recipient passes that check, then percent-encodes the addresses, subject and body.
 */
#include "Utilities/EmailAddress.h"

#include <algorithm>

namespace {

bool emailIsAsciiLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// The characters of a dot-atom besides letters and digits.
bool emailIsAtomSymbol(QChar c)
{
    return QStringLiteral("!#$%&'*+/=?^_`{|}~-").contains(c);
}

bool emailIsDotAtom(const QString& text)
{
    // Refuses an empty part, a dot at either end and doubled dots such as "a..b".
    if (text.isEmpty() || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')) || text.contains(QStringLiteral("..")))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == QLatin1Char('.') || emailIsAsciiLetterOrDigit(c) || emailIsAtomSymbol(c); });
}

bool emailIsDomain(const QString& text)
{
    if (text.size() > 253)
        return false;
    const QStringList labels = text.split(QLatin1Char('.'));
    // A single label such as "localhost" is refused. An empty label ("a..b", "b.") is refused in
    // the loop below.
    if (labels.size() < 2)
        return false;
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
        // Only letters, digits and '-' may appear, so a second '@' after the first one fails here.
        if (!std::all_of(label.begin(), label.end(), [](QChar c) { return c == QLatin1Char('-') || emailIsAsciiLetterOrDigit(c); }))
            return false;
    }
    return true;
}

} // namespace

bool EmailAddress::isPlain(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // at is -1 when there is no '@' and 0 when the local part is empty, so both are refused. Above
    // 64, the local part is too long.
    if (at <= 0 || at > 64 || address.startsWith(QLatin1Char('-')))
        return false;
    return emailIsDotAtom(address.left(at)) && emailIsDomain(address.mid(at + 1));
}

QUrl EmailAddress::mailtoLink(const QStringList& recipients, const QString& subject, const QString& body)
{
    if (recipients.isEmpty() || !std::all_of(recipients.begin(), recipients.end(), isPlain))
        return QUrl();
    QStringList to;
    for (const QString& address : recipients)
        to << QString::fromLatin1(QUrl::toPercentEncoding(address, QByteArrayLiteral("@")));
    QStringList fields;
    if (!subject.isEmpty())
        fields << QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    if (!body.isEmpty()) {
        QString crlf = body;
        // CRLF is first folded to LF so that existing pairs do not become CR CR LF, then every LF
        // becomes CRLF.
        crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        fields << QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(crlf));
    }
    QString link = QStringLiteral("mailto:") + to.join(QLatin1Char(','));
    if (!fields.isEmpty())
        link += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    // StrictMode makes a malformed link invalid rather than corrected.
    return QUrl(link, QUrl::StrictMode);
}
