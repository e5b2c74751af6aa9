/*
 * Runs the Receipt settings section. Plain fields are read from AppSettings and written back
 * through writeField(). Printer listing, test printing and logo conversion go through the optional
 * Hardware callbacks. The list and print callbacks answer later: they fill m_listing, m_listKnown,
 * m_listProblem, m_printers and m_printerMessage, then emit changed(). printerEntries() is rebuilt
 * from that state on every call, and selectedPrinterEntry() and choosePrinterEntry() rebuild it
 * too. An index therefore only means something against the entries as they stand at that moment.
 */
#include "ViewModels/ReceiptSettingsModel.h"

#include "Models/AppSettings.h"
#include "Services/PrintingSystemText.h"
#include "Services/ReceiptData.h"
#include "Utilities/Clock.h"
#include "Utilities/DravikError.h"

#include <QFile>
#include <algorithm>

namespace {

// A photograph straight off a camera is far above this; a logo file never is.
constexpr qint64 kMaxLogoFileBytes = 32 * 1024 * 1024;

} // namespace

ReceiptSettingsModel::ReceiptSettingsModel(ModelContext& context, AppSettings& settings, Hardware hardware, QObject* parent)
    : SettingsSectionModel(context, settings, {}, parent), m_hardware(std::move(hardware))
{
}

QString ReceiptSettingsModel::notConnectedWarning()
{
    return QStringLiteral("This printer isn't connected. Receipts will show the print dialog until it's back.");
}

QString ReceiptSettingsModel::noCashierName() { return QStringLiteral("—"); }

QString ReceiptSettingsModel::footer() const { return settings().receiptFooter(); }

void ReceiptSettingsModel::setFooter(const QString& v) { writeField(&AppSettings::receiptFooter, &AppSettings::setReceiptFooter, v); }

bool ReceiptSettingsModel::useThermalWidth() const { return settings().useThermalReceiptWidth(); }

void ReceiptSettingsModel::setUseThermalWidth(bool v)
{
    writeField(&AppSettings::useThermalReceiptWidth, &AppSettings::setUseThermalReceiptWidth, v);
}

bool ReceiptSettingsModel::printAutomatically() const { return settings().printReceiptAutomatically(); }

void ReceiptSettingsModel::setPrintAutomatically(bool v)
{
    writeField(&AppSettings::printReceiptAutomatically, &AppSettings::setPrintReceiptAutomatically, v);
}

// Only a stored queue is needed, not a connected printer, so a printer that has gone offline still
// allows automatic printing.
bool ReceiptSettingsModel::canPrintAutomatically() const { return !settings().receiptPrinterQueue().isEmpty(); }

void ReceiptSettingsModel::reloadPrinters()
{
    // With no listing service the empty list counts as known at once. A stored queue then reports
    // as not connected: an empty m_printers with m_listKnown true makes printerNotConnected()
    // return true.
    if (!m_hardware.listPrinters) {
        m_printers.clear();
        m_listKnown = true;
        emit changed();
        return;
    }
    // A second call while an answer is still pending asks nothing new; the pending answer serves
    // both calls.
    if (m_listing)
        return;
    m_listing = true;
    m_listProblem.reset();
    emit changed();
    // A failed answer empties the list and sets m_listKnown to false, even after an earlier
    // success. printerNotConnected() then stays false, so a stored queue is not flagged just
    // because the list could not be read.
    m_hardware.listPrinters(this, [this](const std::vector<Printer>& printers, const std::optional<QString>& problem) {
        m_listing = false;
        m_listProblem = problem;
        m_listKnown = !problem;
        m_printers = problem ? std::vector<Printer>() : printers;
        emit changed();
    });
}

QString ReceiptSettingsModel::printerListStatus() const
{
    // Listing is checked before the problem, so a new ask shows the looking text even while an
    // older problem is still stored.
    if (m_listing)
        return lookingForPrintersText();
    if (m_listProblem)
        return QStringLiteral("The printer list couldn't be read: ") + *m_listProblem;
    return QString();
}

bool ReceiptSettingsModel::printerNotConnected() const
{
    const QString& queue = settings().receiptPrinterQueue();
    // With no stored queue there is nothing to warn about, and with no list yet there is nothing
    // to compare against.
    if (queue.isEmpty() || !m_listKnown)
        return false;
    for (const Printer& p : m_printers)
        if (p.queue == queue)
            return false;
    return true;
}

std::vector<ReceiptSettingsModel::PrinterEntry> ReceiptSettingsModel::printerEntries() const
{
    // Entry 0 is always the empty queue, so an empty stored queue selects it.
    std::vector<PrinterEntry> entries{{QStringLiteral("Ask each time (print dialog)"), QString()}};
    for (const Printer& p : m_printers)
        entries.push_back({p.name, p.queue});
    const QString& queue = settings().receiptPrinterQueue();
    // The queue's name came from the printing system too.
    if (printerNotConnected())
        entries.push_back({PrintingSystemText::shown(queue) + QStringLiteral(" — not connected"), queue});
    else if (!queue.isEmpty() && std::none_of(m_printers.begin(), m_printers.end(), [&queue](const Printer& p) { return p.queue == queue; }))
        entries.push_back({PrintingSystemText::shown(queue), queue});  // not known yet either way
    return entries;
}

int ReceiptSettingsModel::selectedPrinterEntry() const
{
    // Returns the first entry whose queue matches the stored one, and falls back to 0.
    const std::vector<PrinterEntry> entries = printerEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].queue == settings().receiptPrinterQueue())
            return int(i);
    return 0;
}

void ReceiptSettingsModel::choosePrinterEntry(int index)
{
    const std::vector<PrinterEntry> entries = printerEntries();
    // An index outside the current entries is ignored.
    if (index < 0 || index >= int(entries.size()))
        return;
    // Choosing any entry clears the last test-print message.
    m_printerMessage.reset();
    const QString queue = entries[std::size_t(index)].queue;
    // Nothing is written when the stored queue is chosen again, but changed() still fires so the
    // picker redraws.
    if (queue == settings().receiptPrinterQueue()) {
        emit changed();
        return;
    }
    writeField(&AppSettings::receiptPrinterQueue, &AppSettings::setReceiptPrinterQueue, queue);
}

ReceiptData ReceiptSettingsModel::testReceipt(const AppSettings& settings, const QString& cashierName)
{
    ReceiptData r;
    r.businessName = settings.businessName();
    r.addressLine = settings.addressLine();
    r.phoneNumber = settings.phoneNumber();
    r.invoiceNumber = QStringLiteral("TEST PRINT");
    r.timestamp = Clock::now();
    // An empty name becomes "—", so the cashier row is never blank.
    r.cashierName = cashierName.isEmpty() ? noCashierName() : cashierName;
    r.lines.push_back(ReceiptData::Line{QStringLiteral("Test item"), 1, 1, 1, QString()});
    r.subtotal = 1;
    r.total = 1;
    r.footer = QStringLiteral("If you can read this, the receipt printer works.");
    r.currencySymbol = settings.currencySymbol();
    r.logoPNG = settings.logoPNG();
    return r;
}

void ReceiptSettingsModel::testPrint(const QString& cashierName)
{
    // With no print service, Test Print sets no message and emits nothing.
    if (!m_hardware.printReceipt)
        return;
    // "Printing…" is set before the call and stays until the callback replaces it.
    m_printerMessage = Message{QStringLiteral("Printing…"), false};
    emit changed();
    m_hardware.printReceipt(this, testReceipt(settings(), cashierName), settings().useThermalReceiptWidth(), settings().receiptPrinterQueue(),
                            [this](const ReceiptPrintOutcome& outcome) {
                                using Kind = ReceiptPrintOutcome::Kind;
                                // Failed and stopped-queue outcomes are errors and show the
                                // outcome's own message. A saved outcome shows its message as
                                // information. A sent outcome names the printer, and anything else
                                // asks for a choice in the dialog.
                                if (outcome.kind == Kind::failed || outcome.kind == Kind::queueStopped)
                                    m_printerMessage = Message{outcome.message, true};
                                // The printer it went to, looked up just before; the dialog's
                                // choice, or a cancelled dialog, reads the same.
                                else if (outcome.kind == Kind::saved)
                                    m_printerMessage = Message{outcome.message, false};
                                else if (outcome.kind == Kind::sent && outcome.printer)
                                    m_printerMessage = Message{QStringLiteral("Test receipt sent to %1.").arg(outcome.printer->name), false};
                                else
                                    m_printerMessage = Message{QStringLiteral("Choose a printer in the dialog to test it."), false};
                                emit changed();
                            });
}

bool ReceiptSettingsModel::hasLogo() const { return settings().hasLogo(); }

std::optional<QByteArray> ReceiptSettingsModel::logoPNG() const { return settings().logoPNG(); }

void ReceiptSettingsModel::uploadLogo(const QString& filePath)
{
    // The old error is cleared first, so each attempt starts clean. The stored logo is only
    // replaced at the end, so every early return keeps it.
    m_logoErrorMessage.reset();
    if (!m_hardware.normalizeLogo) {
        emit changed();
        return;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_logoErrorMessage = QStringLiteral("The file couldn't be read: %1").arg(file.errorString());
        emit changed();
        return;
    }
    // The size is checked before readAll(), so an oversized file is never loaded into memory.
    if (file.size() > kMaxLogoFileBytes) {
        m_logoErrorMessage = QStringLiteral("That image file is too large for a logo. Choose a file under 32 MB.");
        emit changed();
        return;
    }
    const QByteArray bytes = file.readAll();
    QByteArray png;
    // Only a DravikError is caught here; the error text is taken from it and nothing is written.
    try {
        png = m_hardware.normalizeLogo(bytes);
    } catch (const DravikError& e) {
        m_logoErrorMessage = e.message();
        emit changed();
        return;
    }
    writeField(&AppSettings::logoPNG, &AppSettings::setLogoPNG, std::optional<QByteArray>(png));
    emit changed();
}

void ReceiptSettingsModel::removeLogo() { writeField(&AppSettings::logoPNG, &AppSettings::setLogoPNG, std::optional<QByteArray>()); }

QString ReceiptSettingsModel::countryCallingCode() const { return settings().countryCallingCode(); }

QString ReceiptSettingsModel::filteredCountryCode(const QString& typed)
{
    QString digits;
    // Only ASCII digits are kept, up to four. For example, "+233 (0)" gives "2330" and "+1-876"
    // gives "1876".
    for (QChar c : typed) {
        // Other scripts' digits would make a broken phone link.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        // The loop stops at the fourth digit, so the rest of a long entry is never scanned.
        if (digits.size() == 4)
            break;
    }
    return digits;
}

void ReceiptSettingsModel::setCountryCallingCode(const QString& typed)
{
    const QString code = filteredCountryCode(typed);
    if (code == settings().countryCallingCode()) {
        // The field shows the stored code again, without what was filtered out.
        emit changed();
        return;
    }
    writeField(&AppSettings::countryCallingCode, &AppSettings::setCountryCallingCode, code);
}
