#include "Services/CUPSRawPrintTransport.h"

#include "Services/FileWriteError.h"
#include "Services/BackupLeftovers.h"
#include "Services/WorkFolder.h"
#include "Services/PrintJobError.h"
#include "Services/ReceiptHardwareError.h"
#include "Utilities/Brand.h"

#include <QFile>
#include <QUuid>

CUPSRawPrintTransport::CUPSRawPrintTransport(LpPrintClient client) : m_client(std::move(client)) {}

void CUPSRawPrintTransport::send(const QByteArray& bytes, const QString& queue)
{
    // A folder of our own (mode 0700), removed with everything in it on every way out.
    WorkFolder folder(BackupLeftovers::kPrintPrefix);
    if (!folder.isValid())
        throw FileWriteError(QStringLiteral("Couldn't create a temporary folder for the print job: ") + folder.errorString());
    const QString path = folder.filePath(QStringLiteral("dravik-raw-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                         QStringLiteral(".bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        throw FileWriteError(QStringLiteral("Couldn't write the print job: ") + file.errorString());
    }
    file.close();
    try {
        m_client.handOver(queue,
                          {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-t"), Brand::productName(), path},
                          QStringLiteral("command"));
    } catch (const PrintJobError& e) {
        // A paused or refusing queue says so itself, and so does a printing system that isn't running.
        if (e.saysWhereTheJobIs() || e.kind() == PrintJobError::Kind::notRunning)
            throw;
        throw ReceiptHardwareError::sendFailed(e.message());
    }
}

DeviceJob CUPSRawPrintTransport::sendJob(const QByteArray& bytes, const QString& queue)
{
    return [client = m_client, bytes, queue] { CUPSRawPrintTransport(client).send(bytes, queue); };
}
