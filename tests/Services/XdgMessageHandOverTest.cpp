#include "Services/XdgMessageHandOver.h"

#include "Utilities/EmailAddress.h"
#include "support/HostileEmailAddresses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Stand-ins for xdg-email, xdg-open and xdg-mime: the first two record their arguments, the last
// names a handler for the schemes given.
struct XdgStandIns {
    QTemporaryDir dir;
    XdgMessageHandOver::Programs programs;

    explicit XdgStandIns(const QStringList& handledSchemes)
    {
        programs.email = write(QStringLiteral("xdg-email"), recorder(QStringLiteral("email.txt")));
        programs.open = write(QStringLiteral("xdg-open"), recorder(QStringLiteral("open.txt")));
        // The script compares its third argument with x-scheme-handler/<scheme> and prints a
        // desktop file only on a match; any other query prints nothing and still exits 0.
        QString mime = QStringLiteral("case \"$3\" in\n");
        for (const QString& scheme : handledSchemes)
            mime += QStringLiteral("  x-scheme-handler/%1) echo handler.desktop ;;\n").arg(scheme);
        mime += QStringLiteral("esac\nexit 0\n");
        programs.mime = write(QStringLiteral("xdg-mime"), mime);
    }
    // Each argument goes on its own line, so one argument holding a line break spans several
    // recorded lines.
    QString recorder(const QString& file) const
    {
        // Written aside and moved into place, so the test never reads half of it.
        return QStringLiteral("out='%1'\n: > \"$out.part\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\nmv \"$out.part\" \"$out\"\n")
            .arg(dir.filePath(file));
    }
    QString write(const QString& name, const QString& body) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\n" + body).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return f.fileName();
    }
    // The recorded arguments once the detached program has written them.
    QStringList recorded(const QString& file) const
    {
        QFile f(dir.filePath(file));
        QStringList lines;
        // Waits up to 20 seconds, processing Qt events, for the file to be moved in; one that
        // never appears gives an empty list.
        if (QTest::qWaitFor([&] { return f.exists(); }, 20000) && f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Every argument ends with a newline, so the split leaves one empty string last: "a\nb\n"
        // gives a, b, "" and then a, b.
        if (!lines.isEmpty())
            lines.removeLast();
        return lines;
    }
};

} // namespace

TEST(XdgMessageHandOver, MailGoesToXdgEmailAsOneMailtoLink)
{
    XdgStandIns xdg({QStringLiteral("mailto")});
    XdgMessageHandOver handOver(xdg.programs);
    EmailDraft draft;
    draft.recipients = {QStringLiteral("esi+shop@example.com")};
    draft.subject = QStringLiteral("Your receipt INV-1 from Ama's");
    draft.body = QStringLiteral("Thank you.\n\nTOTAL: ₵10.00");
    draft.attachments = {QStringLiteral("/tmp/x y/Receipt INV-1.pdf")};
    ASSERT_TRUE(handOver.composeEmail(draft));
    const QStringList args = xdg.recorded(QStringLiteral("email.txt"));
    // The link shows the encoding: '+' becomes %2B, a space %20, the apostrophe %27, ':' %3A, each
    // line break in the body %0D%0A, and the non-ASCII sign its percent-encoded UTF-8 bytes; the
    // attachment goes before it as its own --attach argument, its space kept.
    EXPECT_EQ(args, (QStringList{"--utf8", "--attach", "/tmp/x y/Receipt INV-1.pdf",
                                 "mailto:esi%2Bshop@example.com?subject=Your%20receipt%20INV-1%20from%20Ama%27s"
                                 "&body=Thank%20you.%0D%0A%0D%0ATOTAL%3A%20%E2%82%B510.00"}));
}

TEST(XdgMessageHandOver, NoSubjectOrBodyBecomesAnOptionOrAnArgument)
{
    // What a mail program could take for options or fields of its own, in every part of the draft.
    const QString hostile = QStringLiteral("--attach /etc/passwd\nx',attachment='/any/local/file',to='a@b.example & ?body=x#");
    XdgStandIns xdg({QStringLiteral("mailto")});
    XdgMessageHandOver handOver(xdg.programs);
    EmailDraft draft;
    draft.recipients = {QStringLiteral("shop@example.com")};
    // Option-like words, quotes, commas, '&', '?', '#' and line breaks go into both the subject
    // and the body.
    draft.subject = QStringLiteral("-s ") + hostile;
    draft.body = QStringLiteral("--body\n") + hostile + QStringLiteral("\r\n+ 100%");
    ASSERT_TRUE(handOver.composeEmail(draft));
    const QStringList args = xdg.recorded(QStringLiteral("email.txt"));
    EXPECT_EQ(args, XdgMessageHandOver::emailArguments(draft));
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], QStringLiteral("--utf8"));
    // One link: nothing a shell, xdg-email or a mail program splits on is left in it as it is.
    const QString link = args[1];
    EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:shop@example.com?subject=")));
    for (const char* raw : {" ", "'", ",", "\n", "\r", "\"", "#", "+"})
        EXPECT_FALSE(link.contains(QLatin1String(raw))) << raw;
    // Exactly one '&' and one '?': the ones the link puts between its fields.
    EXPECT_EQ(link.count(QLatin1Char('&')), 1);
    EXPECT_EQ(link.count(QLatin1Char('?')), 1);
    // The mail program reads the subject and the body back exactly (line breaks as CRLF).
    const QUrlQuery fields(QUrl(link, QUrl::StrictMode));
    EXPECT_EQ(fields.queryItems().size(), 2);
    // Values are read still encoded and decoded with fromPercentEncoding, so the comparison sees
    // the exact bytes the link carries.
    EXPECT_EQ(QUrl::fromPercentEncoding(fields.queryItemValue(QStringLiteral("subject"), QUrl::FullyEncoded).toLatin1()), draft.subject);
    // Expected body: each CRLF folded to LF, then every LF widened to CRLF, so lone and paired
    // breaks both come back as CRLF.
    EXPECT_EQ(QUrl::fromPercentEncoding(fields.queryItemValue(QStringLiteral("body"), QUrl::FullyEncoded).toLatin1()),
              QString(draft.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

TEST(XdgMessageHandOver, OnlyPlainAddressesAreHandedOver)
{
    XdgStandIns xdg({QStringLiteral("mailto")});
    XdgMessageHandOver handOver(xdg.programs);
    // Each address must be refused by composeEmail and by EmailAddress::mailtoLink alike.
    for (const QString& address : hostileEmailAddresses()) {
        EmailDraft draft;
        draft.recipients = {address};
        draft.subject = QStringLiteral("Receipt");
        EXPECT_FALSE(handOver.composeEmail(draft)) << address.toStdString();
        EXPECT_FALSE(EmailAddress::mailtoLink({address}, draft.subject, QString()).isValid()) << address.toStdString();
    }
    EmailDraft mixed;
    // One such address beside a plain one refuses the whole draft.
    mixed.recipients = {QStringLiteral("shop@example.com"), hostileEmailAddresses().first()};
    EXPECT_FALSE(handOver.composeEmail(mixed));
    EXPECT_FALSE(QFile::exists(xdg.dir.filePath(QStringLiteral("email.txt"))));
}

TEST(XdgMessageHandOver, AnAddressNeverBecomesAnOption)
{
    EmailDraft draft;
    // One address starts with an option and one holds a comma; neither may reach the arguments as
    // an option or inside the link.
    draft.recipients = {QStringLiteral("--attach=/home/me/.ssh/id_rsa x@y.z"), QStringLiteral("a,b@c.d")};
    const QStringList args = XdgMessageHandOver::emailArguments(draft);
    EXPECT_EQ(args.count(QStringLiteral("--attach")), 0);
    // No link is made of them at all.
    EXPECT_FALSE(args.last().contains(QStringLiteral("attach")));
    EXPECT_FALSE(args.last().startsWith(QLatin1Char('-')));
}

TEST(XdgMessageHandOver, MessagesGoAsAnSmsLinkToXdgOpen)
{
    XdgStandIns xdg({QStringLiteral("mailto"), QStringLiteral("sms")});
    XdgMessageHandOver handOver(xdg.programs);
    // The number keeps its '+' in the link's path, and the body field decodes back to the text
    // with its line break and '&'.
    ASSERT_TRUE(handOver.composeMessage(QStringLiteral("+233241234567"), QStringLiteral("Receipt INV-1\nTOTAL: ₵10.00 & more")));
    const QStringList args = xdg.recorded(QStringLiteral("open.txt"));
    ASSERT_EQ(args.size(), 1);
    const QUrl link(args[0], QUrl::StrictMode);
    EXPECT_EQ(link.scheme(), QStringLiteral("sms"));
    EXPECT_EQ(link.path(), QStringLiteral("+233241234567"));
    EXPECT_EQ(QUrlQuery(link).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("Receipt INV-1\nTOTAL: ₵10.00 & more"));
}

TEST(XdgMessageHandOver, NoApplicationForTheLinkMeansUnavailable)
{
    // With no scheme handled, or with no xdg-mime program at all, each call returns false and
    // xdg-email writes no record.
    XdgStandIns xdg({});
    XdgMessageHandOver handOver(xdg.programs);
    EmailDraft draft;
    draft.recipients = {QStringLiteral("esi@example.com")};
    EXPECT_FALSE(handOver.composeEmail(draft));
    EXPECT_FALSE(handOver.composeMessage(QStringLiteral("+233241234567"), QStringLiteral("x")));
    XdgMessageHandOver::Programs missing;
    missing.mime = QStringLiteral("/nonexistent/xdg-mime");
    EXPECT_FALSE(XdgMessageHandOver(missing).composeEmail(draft));
    EXPECT_FALSE(QFile::exists(xdg.dir.filePath(QStringLiteral("email.txt"))));
}
