#include "Services/ConfigurableCashDrawer.h"

#include "Models/AppSettings.h"
#include "Services/CashDrawerError.h"
#include "Services/CashDrawerSettings.h"
#include "Services/PrintJobError.h"
#include "Services/PrinterDirectory.h"
#include "Services/RawPrintTransport.h"
#include "Services/ReceiptHardwareError.h"
#include "Utilities/Clock.h"

#include <QMutex>

struct ConfigurableCashDrawer::OpenedAt {
    QMutex mutex;
    std::optional<QDateTime> when;

    void set(const QDateTime& at)
    {
        const QMutexLocker lock(&mutex);
        when = at;
    }
};

ConfigurableCashDrawer::ConfigurableCashDrawer(std::function<AppSettings*()> settings, PrinterDirectory& directory,
                                               RawPrintTransport& transport)
    : m_settings(std::move(settings)), m_directory(directory), m_transport(transport), m_openedAt(std::make_shared<OpenedAt>())
{
}

ConfigurableCashDrawer::~ConfigurableCashDrawer() = default;

std::optional<QDateTime> ConfigurableCashDrawer::lastOpenedAt() const
{
    const QMutexLocker lock(&m_openedAt->mutex);
    return m_openedAt->when;
}

DeviceJob ConfigurableCashDrawer::prepareOpening()
{
    const AppSettings* settings = m_settings ? m_settings() : nullptr;
    if (!settings || !settings->cashDrawerEnabled())
        throw CashDrawerError::notConfigured();
    // A connection text this system does not know opens nothing: reporting a simulated opening
    // would tell the cashier a drawer opened that never did.
    const auto connection = CashDrawerSettings::connection(settings->cashDrawerConnectionRaw());
    if (!connection)
        throw CashDrawerError::notConfigured();
    if (*connection == CashDrawerConnection::simulated) {
        m_simulated.openDrawer();
        m_openedAt->set(Clock::now());
        return [] {};
    }
    const QString queue = settings->receiptPrinterQueue();
    if (queue.isEmpty())
        throw ReceiptHardwareError::noPrinterChosen();
    // The same for the pin: a kick on the wrong pin opens nothing.
    const auto pin = CashDrawerSettings::pin(settings->cashDrawerPinRaw());
    if (!pin)
        throw CashDrawerError::notConfigured();
    // The printer is looked up with the kick, away from the window's thread: the printing system
    // may take up to its time-out to answer.
    return [lookup = m_directory.lookup(), queue, kick = m_transport.sendJob(CashDrawerSettings::kickCommand(*pin), queue),
            openedAt = m_openedAt] {
        if (!PrinterLookups::find(PrinterLookups::shared(lookup), queue))
            throw ReceiptHardwareError::printerNotFound(queue);
        try {
            kick();
        } catch (const PrintJobError& e) {
            throw e.about(QStringLiteral("drawer's open command"));
        }
        openedAt->set(Clock::now());
    };
}
