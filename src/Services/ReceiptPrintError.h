#pragma once

#include "Utilities/DravikError.h"

// The receipt PDF could not be written (an unwritable place, a full disk).
class ReceiptPrintError : public DravikError {
public:
    static ReceiptPrintError pdfContextFailed() { return ReceiptPrintError(QStringLiteral("Could not create the PDF file.")); }

private:
    using DravikError::DravikError;
};
