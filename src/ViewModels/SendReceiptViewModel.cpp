/*
 * Holds the send-receipt sheet's state: the recipient starts as the customer's saved contact for
 * the chosen channel, setRecipient reports when canSave() flips, and the channel picks every label
 * and text. send() checks the typed address or number, then hands the receipt to the mail app, to
 * WhatsApp through a link, or to the messaging app. Only after a hand-over that raised no error
 * may it write the new contact to the customer and emit done(). A caught failure instead ends in
 * errorMessageChanged.
 */
#include "ViewModels/SendReceiptViewModel.h"

#include "Models/Customer.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/FileDialogDefaults.h"
#include "Services/FileWriteError.h"
#include "Services/PlatformServices.h"
#include "Services/ReceiptPrinting.h"
#include "Services/ReceiptSendError.h"
#include "Services/ReceiptSending.h"
#include "Services/WorkFolder.h"
#include "Utilities/Brand.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Named in the unavailable-app error on the mail and SMS paths.
const QString kMailApp = QStringLiteral("The mail app");
const QString kMessagingApp = QStringLiteral("The messaging app");

QString sendTrimmedBlanks(const QString& text)
{
    // Spaces and tabs only, as the saved contact is compared.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t')))
        ++start;
    while (end > start && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
        --end;
    return text.mid(start, end - start);
}

} // namespace

SendReceiptViewModel::SendReceiptViewModel(AppEnvironment& environment, ReceiptChannel channel, ReceiptData receipt, Customer* customer,
                                           QString countryCode, QObject* parent)
    : QObject(parent), m_environment(environment), m_channel(channel), m_receipt(std::move(receipt)), m_customer(customer),
      m_countryCode(std::move(countryCode))
{
    // Prefilled from the customer, which keeps canSave() false until the person types something
    // different.
    m_recipient = savedContact();
}

QString SendReceiptViewModel::title() const
{
    switch (m_channel) {
    case ReceiptChannel::email: return QStringLiteral("Send Receipt by Email");
    case ReceiptChannel::whatsApp: return QStringLiteral("Send Receipt by WhatsApp");
    case ReceiptChannel::sms: return QStringLiteral("Send Receipt by SMS");
    }
    // Reached only for a channel value outside the three cases.
    return QString();
}

QString SendReceiptViewModel::titleSymbol() const
{
    switch (m_channel) {
    case ReceiptChannel::email: return QStringLiteral("envelope.fill");
    case ReceiptChannel::whatsApp: return QStringLiteral("bubble.left.and.text.bubble.right.fill");
    case ReceiptChannel::sms: return QStringLiteral("message.fill");
    }
    return QString();
}

QString SendReceiptViewModel::explanation() const
{
    switch (m_channel) {
    case ReceiptChannel::email:
        return QStringLiteral("Your mail app opens with the receipt attached as a PDF and copied into the message. Check it and press Send in "
                              "the mail app.");
    case ReceiptChannel::whatsApp:
        return QStringLiteral("WhatsApp opens a chat with this number, with the receipt typed in. Press Send in WhatsApp.");
    case ReceiptChannel::sms:
        return QStringLiteral("The messaging app opens with the receipt typed in. Press Send in the messaging app.");
    }
    return QString();
}

QString SendReceiptViewModel::fieldLabel() const
{
    return m_channel == ReceiptChannel::email ? QStringLiteral("Email address") : QStringLiteral("Mobile number");
}

QString SendReceiptViewModel::prompt() const
{
    return m_channel == ReceiptChannel::email ? ReceiptSendError::sampleEmail() : ReceiptSendError::sampleLocalNumber();
}

QString SendReceiptViewModel::sendTitle() const
{
    switch (m_channel) {
    case ReceiptChannel::email: return QStringLiteral("Open in Mail App");
    case ReceiptChannel::whatsApp: return QStringLiteral("Open in WhatsApp");
    case ReceiptChannel::sms: return QStringLiteral("Open in Messaging App");
    }
    return QString();
}

QString SendReceiptViewModel::previewText() const
{
    return ReceiptSending::text(m_receipt);
}

void SendReceiptViewModel::setRecipient(const QString& text)
{
    // canSave() is compared before and after the change, so the signal fires only when the answer
    // flips, not on each keystroke.
    const bool could = canSave();
    m_recipient = text;
    if (canSave() != could)
        emit canSaveChanged(canSave());
}

QString SendReceiptViewModel::savedContact() const
{
    if (!m_customer)
        return QString();
    return m_channel == ReceiptChannel::email ? m_customer->email() : m_customer->phone();
}

bool SendReceiptViewModel::canSave() const
{
    // Outer blanks are ignored, so " 0244 " typed against a saved "0244" counts as unchanged and
    // nothing would be saved.
    const QString typed = sendTrimmedBlanks(m_recipient);
    return m_customer && !typed.isEmpty() && typed != savedContact();
}

QString SendReceiptViewModel::saveToggleText() const
{
    return QStringLiteral("Save to ") + (m_customer ? m_customer->name() : QString()) + QStringLiteral("'s details");
}

QString SendReceiptViewModel::mailAttachmentName(const ReceiptData& receipt)
{
    // "Receipt.pdf" is passed as the fallback name to safeFileName.
    return FileDialogDefaults::safeFileName(QStringLiteral("Receipt ") + receipt.invoiceNumber + QStringLiteral(".pdf"),
                                            QStringLiteral("Receipt.pdf"));
}

void SendReceiptViewModel::setErrorMessage(const QString& message)
{
    m_errorMessage = message;
    emit errorMessageChanged(m_errorMessage);
}

// Reports every failure by throwing: a missing hand-over or a refused compose is an unavailable
// mail app, and a folder or PDF failure is a FileWriteError naming the attachment.
void SendReceiptViewModel::sendEmail(const QString& address)
{
    MessageHandOver* handOver = m_environment.messageHandOver();
    if (!handOver)
        throw ReceiptSendError::appUnavailable(kMailApp);
    // A folder of its own per mail: no other mail's file, and no other user, can get at it. It
    // stays for the mail application to read once this call has returned.
    QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + Brand::productName() + QStringLiteral("-receipt-XXXXXX"));
    // A full temporary folder is no fault of the mail app: it is told as what it is.
    const QString attachment = QStringLiteral("The receipt’s PDF for the mail");
    if (!folder.isValid())
        throw FileWriteError(WorkFolder::notSavedText(attachment, folder.errorString()));
    // The file name comes from the invoice number; the folder alone keeps one mail's file apart
    // from another's.
    const QString path = folder.filePath(mailAttachmentName(m_receipt));
    try {
        // A FileWriteError from the export is thrown again with the attachment named, keeping its
        // reason.
        m_environment.receiptPrinter().exportPDF(m_receipt, true, path);
    } catch (const FileWriteError& e) {
        throw FileWriteError(WorkFolder::notSavedText(attachment, e.why()), e.reason());
    }

    EmailDraft draft;
    draft.recipients = {address};
    draft.subject = ReceiptSending::emailSubject(m_receipt);
    draft.body = QStringLiteral("Thank you for your purchase. Your receipt is attached as a PDF and copied below.\n\n") + ReceiptSending::text(m_receipt);
    draft.attachments = {path};
    if (!handOver->composeEmail(draft))
        throw ReceiptSendError::appUnavailable(kMailApp);
    // Removal is turned off only after compose succeeded; any earlier throw lets the QTemporaryDir
    // delete the folder and its contents when it leaves scope.
    folder.setAutoRemove(false);
}

void SendReceiptViewModel::send()
{
    // QString::trimmed drops all whitespace at both ends, newlines included, and this text is what
    // is checked, sent and saved.
    const QString text = m_recipient.trimmed();
    try {
        switch (m_channel) {
        case ReceiptChannel::email:
            if (!ReceiptSending::isEmail(text))
                throw ReceiptSendError::invalidEmail();
            sendEmail(text);
            break;
        case ReceiptChannel::whatsApp: {
            // Both phone channels turn the typed number into international form with the sheet's
            // country code; a number that can't be read gives invalidPhone before any app is
            // tried.
            const auto number = ReceiptSending::internationalNumber(text, m_countryCode);
            if (!number)
                throw ReceiptSendError::invalidPhone();
            // A link that can't be built is also reported as a bad number.
            const auto link = ReceiptSending::whatsAppURL(*number, ReceiptSending::text(m_receipt));
            if (!link)
                throw ReceiptSendError::invalidPhone();
            UrlOpener* opener = m_environment.urlOpener();
            // A missing opener and a failed open give the same error.
            if (!opener || !opener->open(*link))
                throw ReceiptSendError::appUnavailable(QStringLiteral("WhatsApp"));
            break;
        }
        case ReceiptChannel::sms: {
            const auto number = ReceiptSending::internationalNumber(text, m_countryCode);
            if (!number)
                throw ReceiptSendError::invalidPhone();
            MessageHandOver* handOver = m_environment.messageHandOver();
            // The international number gets a leading "+" here before it goes to the messaging
            // app.
            if (!handOver || !handOver->composeMessage(QStringLiteral("+") + *number, ReceiptSending::text(m_receipt)))
                throw ReceiptSendError::appUnavailable(kMessagingApp);
            break;
        }
        }
    } catch (const DravikError& e) {
        // Any error of the DravikError kind stops here, so nothing is saved and done() is not
        // emitted.
        setErrorMessage(e.message());
        return;
    }

    // canSave() is asked again on the raw recipient; e.g. "0244 " against a saved "0244" gives
    // false, and the customer is left alone.
    if (canSave() && m_saveToCustomer && m_customer) {
        // The unit of work covers the single setEmail or setPhone, committed below.
        UnitOfWork unit(m_environment.modelContext());
        if (m_channel == ReceiptChannel::email)
            m_customer->setEmail(text);
        else
            m_customer->setPhone(text);
        try {
            unit.commit();
        } catch (const StoreError& e) {
            // The message is on its way; only the customer's record stays as it was.
            setErrorMessage(QStringLiteral("The receipt was handed over, but the customer's details couldn't be saved: ") + e.message());
            return;
        }
    }
    // Reached after a hand-over with nothing to save, or after a save that committed.
    emit done();
}
