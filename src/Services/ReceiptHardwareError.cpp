#include "Services/ReceiptHardwareError.h"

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

ReceiptHardwareError ReceiptHardwareError::noPrinterChosen()
{
    return {Kind::noPrinterChosen, QStringLiteral("Choose your receipt printer in Settings > Receipt first — the cash drawer opens through it.")};
}
