#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class AppEnvironment;
class PurchaseOrder;

// The supplier-message sheet: the message of one order, shown as given, copied, or handed to
// the mail application or the messaging app addressed to the order's supplier.
class PurchaseOrderEmailViewModel : public QObject {
    Q_OBJECT
public:
    PurchaseOrderEmailViewModel(PurchaseOrder& order, QString text, AppEnvironment* environment, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    QString title() const;
    // "Copy this into an email, WhatsApp or SMS to <supplier>. Attach the PDF from Export PDF if
    // they want a document."
    QString instruction() const;

    // "Purchase Order PO-0007".
    QString subject() const;
    // "mailto:" with the linked supplier's e-mail address and the subject, percent-encoded; none
    // without a linked supplier whose e-mail address is a plain address.
    static std::optional<QUrl> mailLink(const PurchaseOrder& order);
    bool canOpenMail() const { return mailLink(m_order).has_value(); }
    // Starts a new mail to the supplier in the mail application, the message filled in (without
    // its "Subject:" line, which becomes the mail's subject). False when none could take it.
    bool openMail();
    // The linked supplier's phone in international form; none without one.
    std::optional<QString> messageRecipient() const;
    // A phone to send to and a messaging hand-over to send through.
    bool canOpenMessages() const;
    // Opens the messaging app to the supplier with the message typed in. False when none could.
    bool openMessages();
    // The message as handed over: the text without its first "Subject:" line and the empty
    // line after it.
    QString body() const;

    // Copy to Clipboard has been used since the sheet opened.
    bool copied() const { return m_copied; }
    void markCopied();

signals:
    void copiedChanged();

private:
    PurchaseOrder& m_order;
    QString m_text;
    AppEnvironment* m_environment;
    bool m_copied = false;
};
