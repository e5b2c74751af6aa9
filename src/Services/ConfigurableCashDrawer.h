#pragma once

#include "Services/CashDrawerOpening.h"
#include "Services/SimulatedCashDrawerService.h"

#include <functional>

class AppSettings;
class PrinterDirectory;
class RawPrintTransport;

// The drawer the settings describe, read afresh at every opening: switched off, simulated, or
// kicked through the receipt printer's queue.
class ConfigurableCashDrawer : public CashDrawerOpening {
public:
    ConfigurableCashDrawer(std::function<AppSettings*()> settings, PrinterDirectory& directory, RawPrintTransport& transport);

    // Throws CashDrawerError::notConfigured (no settings, switched off, or a connection or pin
    // this system does not know), ReceiptHardwareError::noPrinterChosen or printerNotFound, or
    // the transport's error. Only a successful opening sets lastOpenedAt.
    void openDrawer() override;
    std::optional<QDateTime> lastOpenedAt() const override { return m_lastOpenedAt; }

private:
    std::function<AppSettings*()> m_settings;
    PrinterDirectory& m_directory;
    RawPrintTransport& m_transport;
    SimulatedCashDrawerService m_simulated;
    std::optional<QDateTime> m_lastOpenedAt;
};
