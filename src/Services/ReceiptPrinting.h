#pragma once

#include "Services/InstalledPrinter.h"
#include "Services/PreparedPrint.h"

#include <QString>
#include <optional>

struct ReceiptData;

// Printing and exporting receipts; the environment holds one (tests put a fake in its place).
class ReceiptPrinting {
public:
    virtual ~ReceiptPrinting() = default;
    // On the window's thread: lays the receipt out at the thermal roll's width or a full page and
    // chooses where it goes, the printer given (already looked up: nothing here asks the printing
    // system) or else the print dialog's choice, which offers `offeredQueue` (the receipt printer)
    // when the system has it. None when the dialog was cancelled. The job, for any thread, hands it
    // to the printing system (or writes the file chosen); it throws a DravikError saying why when
    // the system does not take it, and PrintJobError::paused when the queue holds it.
    virtual std::optional<PreparedPrint> preparePrint(const ReceiptData& receipt, bool useThermalWidth,
                                                      const std::optional<InstalledPrinter>& printer, const QString& offeredQueue) = 0;
    // Both at once on the calling thread; false when the dialog was cancelled.
    bool printReceipt(const ReceiptData& receipt, bool useThermalWidth, const std::optional<InstalledPrinter>& printer)
    {
        const std::optional<PreparedPrint> print = preparePrint(receipt, useThermalWidth, printer, QString());
        if (print)
            print->job();
        return print.has_value();
    }
    // Writes a one-page PDF exactly as wide as the paper; throws ReceiptPrintError::pdfContextFailed.
    virtual void exportPDF(const ReceiptData& receipt, bool useThermalWidth, const QString& path) = 0;
};

// What came of printing a receipt.
struct ReceiptPrintOutcome {
    enum class Kind {
        sent,          // the printing system took it
        saved,         // "Save as PDF File…" wrote the file: `message` says "Saved as {file name}."
        queueStopped,  // the queue is paused (the receipt waits in it) or takes no jobs (it was not
                       // taken): `message`, a whole sentence, says which
        cancelled,     // the print dialog was cancelled: nothing printed
        failed         // not printed: `message` says why
    };
    Kind kind = Kind::sent;
    // The chosen printer it went to; none when the print dialog chose.
    std::optional<InstalledPrinter> printer;
    QString message;
    // What a screen says of a receipt that did not print: "The receipt didn't print: " and why, or
    // the paused queue's own sentence; empty when nothing went wrong.
    QString problemText() const
    {
        if (kind == Kind::failed)
            return QStringLiteral("The receipt didn't print: ") + message;
        return kind == Kind::queueStopped ? message : QString();
    }
};
