#pragma once

#include "Services/DeviceJob.h"

#include <QByteArray>
#include <QString>

// Hands bytes unchanged to a printer queue (the drawer kick). Waits until the job is handed over.
class RawPrintTransport {
public:
    virtual ~RawPrintTransport() = default;
    // Throws a DravikError whose message says why the job was not taken.
    virtual void send(const QByteArray& bytes, const QString& queue) = 0;
    // The same sending as a job for another thread. This one calls send() on this object, which
    // must then outlive the job; the system's transport gives a job that needs nothing of it.
    virtual DeviceJob sendJob(const QByteArray& bytes, const QString& queue)
    {
        return [this, bytes, queue] { send(bytes, queue); };
    }
};
