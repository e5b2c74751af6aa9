#pragma once

#include "Services/CashDrawerOpening.h"
#include "Services/SimulatedCashDrawerService.h"

#include <functional>
#include <memory>

class AppSettings;
class PrinterDirectory;
class RawPrintTransport;

// The drawer the settings describe, read afresh at every opening: switched off, simulated, or
// kicked through the receipt printer's queue.
class ConfigurableCashDrawer : public CashDrawerOpening {
public:
    ConfigurableCashDrawer(std::function<AppSettings*()> settings, PrinterDirectory& directory, RawPrintTransport& transport);

    ~ConfigurableCashDrawer() override;

    // Throws CashDrawerError::notConfigured (no settings, switched off, or a connection or pin
    // this system does not know) or ReceiptHardwareError::noPrinterChosen. The simulated drawer
    // opens here; the receipt printer's kick is the job, which looks the printer up first
    // (ReceiptHardwareError::printerNotFound, or the directory's error) and throws the
    // transport's error (a paused queue is told about the "drawer's open command"). Only a
    // successful opening sets lastOpenedAt.
    DeviceJob prepareOpening() override;
    std::optional<QDateTime> lastOpenedAt() const override;

private:
    struct OpenedAt;

    std::function<AppSettings*()> m_settings;
    PrinterDirectory& m_directory;
    RawPrintTransport& m_transport;
    SimulatedCashDrawerService m_simulated;
    // Shared with the kicks under way: one may end on another thread, after this drawer is gone.
    std::shared_ptr<OpenedAt> m_openedAt;
};
