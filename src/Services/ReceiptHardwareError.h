#pragma once

#include "Utilities/DravikError.h"

class PrintJobError;

// Failures of the receipt printer's hardware side: the drawer kick and raw jobs.
class ReceiptHardwareError : public DravikError {
public:
    enum class Kind { printerNotFound, sendFailed, noPrinterChosen };

    static ReceiptHardwareError printerNotFound(const QString& queue);
    static ReceiptHardwareError sendFailed(const QString& detail);
    // The print client did not take the job: its message after "The printer didn't accept the
    // command: ", and its plain words as this error's own.
    static ReceiptHardwareError sendFailed(const PrintJobError& cause);
    static ReceiptHardwareError noPrinterChosen();

    Kind kind() const { return m_kind; }

private:
    ReceiptHardwareError(Kind kind, QString message, QString plain = QString())
        : DravikError(std::move(message), std::move(plain)), m_kind(kind)
    {
    }
    Kind m_kind;
};
