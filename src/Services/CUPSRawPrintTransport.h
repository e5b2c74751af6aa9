#pragma once

#include "Services/LpPrintClient.h"
#include "Services/RawPrintTransport.h"

// Raw jobs through the print client: the bytes go to the queue unfiltered, titled with the
// product name. The job file lives in a private temporary folder and is gone when the call returns.
class CUPSRawPrintTransport : public RawPrintTransport {
public:
    explicit CUPSRawPrintTransport(LpPrintClient client = LpPrintClient());

    // Throws the file's write error; PrintJobError::paused or notAccepting (about the "command")
    // when the queue is stopped or takes no jobs, notRunning when the printing system isn't; or
    // ReceiptHardwareError::sendFailed with the client's reason (and its plain words).
    void send(const QByteArray& bytes, const QString& queue) override;
    // Holds a copy of the print client: it goes on when this transport is gone.
    DeviceJob sendJob(const QByteArray& bytes, const QString& queue) override;

private:
    LpPrintClient m_client;
};
