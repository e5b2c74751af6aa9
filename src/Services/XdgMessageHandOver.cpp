/*
 * Builds the arguments and links for xdg-email and xdg-open. Before starting either program, it
 * asks xdg-mime whether the desktop has a default handler for the scheme. Each compose call checks
 * that its link is valid, then queries for a handler, then starts the program detached and returns
 * whether it started.
 */
#include "Services/XdgMessageHandOver.h"

#include "Utilities/EmailAddress.h"

#include <QProcess>

XdgMessageHandOver::XdgMessageHandOver() = default;

XdgMessageHandOver::XdgMessageHandOver(Programs programs) : m_programs(std::move(programs)) {}

QStringList XdgMessageHandOver::emailArguments(const EmailDraft& draft)
{
    // Subject and body travel inside the link too: xdg-email copies a link's fields to some mail
    // programs' command lines, so nothing typed may reach it as text of its own.
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& file : draft.attachments)
        args << QStringLiteral("--attach") << file;
    args << EmailAddress::mailtoLink(draft.recipients, draft.subject, draft.body).toString(QUrl::FullyEncoded);
    return args;
}

QUrl XdgMessageHandOver::messageLink(const QString& recipient, const QString& text)
{
    // Only the recipient keeps "+" unencoded, so an international number stays whole; the body is
    // fully encoded. StrictMode makes a malformed result invalid, and composeMessage refuses an
    // invalid link.
    return QUrl(QStringLiteral("sms:") + QString::fromLatin1(QUrl::toPercentEncoding(recipient, "+")) + QStringLiteral("?body=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(text)),
                QUrl::StrictMode);
}

bool XdgMessageHandOver::handles(const QString& scheme) const
{
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(m_programs.mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    // A query that runs past five seconds is killed and counted as no handler; the short wait
    // afterwards reaps the process.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    // A clean exit with empty output still means that no handler is set.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

bool XdgMessageHandOver::composeEmail(const EmailDraft& draft)
{
    // Only plain addresses are handed over, whoever built the draft.
    if (!EmailAddress::mailtoLink(draft.recipients, draft.subject, draft.body).isValid() || !handles(QStringLiteral("mailto")))
        return false;
    return QProcess::startDetached(m_programs.email, emailArguments(draft));
}

bool XdgMessageHandOver::composeMessage(const QString& recipient, const QString& text)
{
    const QUrl link = messageLink(recipient, text);
    if (!link.isValid() || !handles(QStringLiteral("sms")))
        return false;
    return QProcess::startDetached(m_programs.open, {link.toString(QUrl::FullyEncoded)});
}
