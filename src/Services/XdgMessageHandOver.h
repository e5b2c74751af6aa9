#pragma once

#include "Services/PlatformServices.h"

// Hands messages to the desktop's own applications through the freedesktop tools: xdg-email
// opens the mail application's compose window, xdg-open gives an "sms:" link to the messaging
// app. Each is offered only when the desktop names an application for that kind of link.
// Addresses, subject and body travel inside one percent-encoded mailto: link, never as
// command-line options or arguments of their own; attachments are our own files.
class XdgMessageHandOver : public MessageHandOver {
public:
    struct Programs {
        QString email = QStringLiteral("/usr/bin/xdg-email");
        QString open = QStringLiteral("/usr/bin/xdg-open");
        QString mime = QStringLiteral("/usr/bin/xdg-mime");
    };

    XdgMessageHandOver();
    explicit XdgMessageHandOver(Programs programs);

    bool composeEmail(const EmailDraft& draft) override;
    bool composeMessage(const QString& recipient, const QString& text) override;

    // The arguments xdg-email gets for a draft: "--utf8", "--attach" and a path per attachment,
    // and last the mailto: link with the recipients, the subject and the body.
    static QStringList emailArguments(const EmailDraft& draft);
    // "sms:+233241234567?body=…", every reserved character percent-encoded.
    static QUrl messageLink(const QString& recipient, const QString& text);

private:
    // Whether the desktop names an application for links of the scheme.
    bool handles(const QString& scheme) const;

    Programs m_programs;
};
