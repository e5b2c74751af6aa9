/*
 * Builds each hardware error with its kind and the sentence a user reads, naming the queue or
 * passing on the print client's detail.
 */
#include "Services/ReceiptHardwareError.h"

#include "Services/PrintJobError.h"

ReceiptHardwareError ReceiptHardwareError::printerNotFound(const QString& queue)
{
    return {Kind::printerNotFound, QStringLiteral("The receipt printer \"") + queue +
                                       QStringLiteral("\" isn't connected to this computer. Check it's switched on and plugged in, "
                                                      "or choose it again in Settings > Receipt.")};
}

ReceiptHardwareError ReceiptHardwareError::sendFailed(const QString& detail)
{
    return {Kind::sendFailed, QStringLiteral("The printer didn't accept the command: ") + detail};
}

ReceiptHardwareError ReceiptHardwareError::sendFailed(const PrintJobError& cause)
{
    // The cause's plain words are kept only when they differ from its message; equal ones give an
    // empty plain text.
    const QString plain = cause.plainMessage() != cause.message() ? cause.plainMessage() : QString();
    // The message comes from the text overload, so both overloads word it the same.
    return {Kind::sendFailed, sendFailed(cause.message()).message(), plain};
}

ReceiptHardwareError ReceiptHardwareError::noPrinterChosen()
{
    return {Kind::noPrinterChosen, QStringLiteral("Choose your receipt printer in Settings > Receipt first — the cash drawer opens through it.")};
}
