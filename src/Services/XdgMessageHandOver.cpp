#include "Services/XdgMessageHandOver.h"

#include <QProcess>

XdgMessageHandOver::XdgMessageHandOver() = default;

XdgMessageHandOver::XdgMessageHandOver(Programs programs) : m_programs(std::move(programs)) {}

QStringList XdgMessageHandOver::emailArguments(const EmailDraft& draft)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject, QStringLiteral("--body"), draft.body};
    for (const QString& file : draft.attachments)
        args << QStringLiteral("--attach") << file;
    QStringList encoded;
    for (const QString& address : draft.recipients)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(address, "@"));
    args << QStringLiteral("mailto:") + encoded.join(QLatin1Char(','));
    return args;
}

QUrl XdgMessageHandOver::messageLink(const QString& recipient, const QString& text)
{
    return QUrl(QStringLiteral("sms:") + QString::fromLatin1(QUrl::toPercentEncoding(recipient, "+")) + QStringLiteral("?body=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(text)),
                QUrl::StrictMode);
}

bool XdgMessageHandOver::handles(const QString& scheme) const
{
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(m_programs.mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

bool XdgMessageHandOver::composeEmail(const EmailDraft& draft)
{
    if (draft.recipients.isEmpty() || !handles(QStringLiteral("mailto")))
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
