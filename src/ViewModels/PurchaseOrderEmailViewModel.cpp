/*
 * Builds the texts of a sheet that hands one purchase order's message to its supplier. The sheet
 * holds the order by reference, the full message text, and the environment that reaches settings
 * and the outside apps. The title, subject and instruction come from the order, and the body is
 * the given text with a leading "Subject:" line taken off. Mail goes through the environment's
 * message hand-over when there is one and otherwise opens the mailto link. Text messages need both
 * the supplier's phone in international form and the hand-over.
 */
#include "ViewModels/PurchaseOrderEmailViewModel.h"

#include "Models/AppSettings.h"
#include "Models/PurchaseOrder.h"
#include "Models/Supplier.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Services/SessionStore.h"
#include "Utilities/EmailAddress.h"
#include "Utilities/PhoneNumber.h"

PurchaseOrderEmailViewModel::PurchaseOrderEmailViewModel(PurchaseOrder& order, QString text, AppEnvironment* environment, QObject* parent)
    : QObject(parent), m_order(order), m_text(std::move(text)), m_environment(environment)
{
}

QString PurchaseOrderEmailViewModel::title() const
{
    return QStringLiteral("Email Text — ") + m_order.number();
}

QString PurchaseOrderEmailViewModel::instruction() const
{
    // The supplier's name ends the sentence, so a full stop is added only when missing: "Mill
    // Supplies" becomes "Mill Supplies." while "Mill Supplies Ltd." stays as it is, and the next
    // sentence follows after one stop.
    QString to = m_order.supplierName().isEmpty() ? QStringLiteral("the supplier") : m_order.supplierName();
    if (!to.endsWith(QLatin1Char('.')))
        to += QLatin1Char('.');
    return QStringLiteral("Copy this into an email, WhatsApp or SMS to ") + to
        + QStringLiteral(" Attach the PDF from Export PDF if they want a document.");
}

QString PurchaseOrderEmailViewModel::subject() const
{
    return QStringLiteral("Purchase Order ") + m_order.number();
}

std::optional<QUrl> PurchaseOrderEmailViewModel::mailLink(const PurchaseOrder& order)
{
    // There is no link without a linked supplier; a typed supplier name alone gives no address.
    const Supplier* supplier = order.supplier();
    if (!supplier)
        return std::nullopt;
    // Only a plain address makes a link (one stored before addresses were checked may not be).
    const QUrl url = EmailAddress::mailtoLink({supplier->email().trimmed()}, QStringLiteral("Purchase Order ") + order.number(), QString());
    // EmailAddress::mailtoLink gives an invalid URL for an address it will not take, and that
    // counts as having no link.
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString PurchaseOrderEmailViewModel::body() const
{
    QString body = m_text;
    if (body.startsWith(QStringLiteral("Subject: "))) {
        // For example, "Subject: Purchase Order PO-0007\n\nDear..." keeps "\nDear..." after the
        // first line break, and the next step drops that empty line to leave "Dear...". A text
        // that is only the subject line, with no break, gives an empty body.
        const qsizetype end = body.indexOf(QLatin1Char('\n'));
        body = end < 0 ? QString() : body.mid(end + 1);
        if (body.startsWith(QLatin1Char('\n')))
            body.remove(0, 1);
    }
    return body;
}

bool PurchaseOrderEmailViewModel::openMail()
{
    const std::optional<QUrl> link = mailLink(m_order);
    // A link implies the order has a supplier, which the hand-over call below relies on when it
    // reads the supplier's e-mail.
    if (!link || !m_environment)
        return false;
    if (MessageHandOver* handOver = m_environment->messageHandOver())
        return handOver->composeEmail(EmailDraft{{m_order.supplier()->email().trimmed()}, subject(), body(), {}});
    // Without a hand-over the link alone starts the mail; the message is pasted into it.
    return m_environment->urlOpener() && m_environment->urlOpener()->open(*link);
}

std::optional<QString> PurchaseOrderEmailViewModel::messageRecipient() const
{
    const Supplier* supplier = m_order.supplier();
    if (!supplier)
        return std::nullopt;
    const AppSettings* settings = m_environment && m_environment->session() ? m_environment->session()->settings() : nullptr;
    // When no settings can be reached, the calling code written here is used to put the phone in
    // international form.
    return PhoneNumber::international(supplier->phone(), settings ? settings->countryCallingCode() : QStringLiteral("233"));
}

bool PurchaseOrderEmailViewModel::canOpenMessages() const
{
    return messageRecipient().has_value() && m_environment && m_environment->messageHandOver();
}

bool PurchaseOrderEmailViewModel::openMessages()
{
    const std::optional<QString> recipient = messageRecipient();
    if (!recipient || !m_environment || !m_environment->messageHandOver())
        return false;
    return m_environment->messageHandOver()->composeMessage(*recipient, body());
}

void PurchaseOrderEmailViewModel::markCopied()
{
    // The flag only ever goes from false to true, so the signal fires once per sheet.
    if (m_copied)
        return;
    m_copied = true;
    emit copiedChanged();
}
