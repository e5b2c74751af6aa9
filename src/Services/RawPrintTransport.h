#pragma once

#include <QByteArray>
#include <QString>

// Hands bytes unchanged to a printer queue (the drawer kick). Waits until the job is handed over.
class RawPrintTransport {
public:
    virtual ~RawPrintTransport() = default;
    // Throws a DravikError whose message says why the job was not taken.
    virtual void send(const QByteArray& bytes, const QString& queue) = 0;
};
