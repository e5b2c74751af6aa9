#pragma once

#include "Utilities/DravikError.h"

// Failures of the receipt printer's hardware side: the drawer kick and raw jobs.
class ReceiptHardwareError : public DravikError {
public:
    enum class Kind { printerNotFound, sendFailed, noPrinterChosen };

    static ReceiptHardwareError printerNotFound(const QString& queue);
    static ReceiptHardwareError sendFailed(const QString& detail);
    static ReceiptHardwareError noPrinterChosen();

    Kind kind() const { return m_kind; }

private:
    ReceiptHardwareError(Kind kind, QString message) : DravikError(std::move(message)), m_kind(kind) {}
    Kind m_kind;
};
