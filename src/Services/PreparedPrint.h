#pragma once

#include "Services/DeviceJob.h"

#include <QString>

// A print made ready on the window's thread (the layout, the print dialog): the job that hands it
// over away from that thread, and where it goes.
struct PreparedPrint {
    DeviceJob job;
    // The file "Save as PDF File…" chose, which the job writes; empty when it goes to a printer.
    QString savedFile;

    // What a screen says once the job has run: "Saved as {file name}." or "Sent to the printer.".
    QString doneText() const;
};
