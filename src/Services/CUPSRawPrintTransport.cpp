/*
 * Sends raw bytes to a print queue by writing them to a uniquely named file in a private work
 * folder. That file is then handed to the print client with raw output and the product name as the
 * job's title. Write failures become FileWriteError. Client errors that say where the job is, or
 * that the printing system isn't running, pass through unchanged, and any other becomes a hardware
 * send failure. sendJob wraps the same send in a job holding its own copies of the client, bytes
 * and queue.
 */
#include "Services/CUPSRawPrintTransport.h"

#include "Services/FileWriteError.h"
#include "Services/BackupLeftovers.h"
#include "Services/WorkFolder.h"
#include "Services/PrintJobError.h"
#include "Services/ReceiptHardwareError.h"
#include "Utilities/Brand.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/OutputFile.h"

#include <QUuid>

CUPSRawPrintTransport::CUPSRawPrintTransport(LpPrintClient client) : m_client(std::move(client)) {}

void CUPSRawPrintTransport::send(const QByteArray& bytes, const QString& queue)
{
    // A folder of our own (mode 0700), removed with everything in it on every way out.
    WorkFolder folder(BackupLeftovers::kPrintPrefix);
    // Without the folder there is nowhere to put the job, so nothing is handed to the client.
    if (!folder.isValid())
        throw FileWriteError(WorkFolder::notSavedText(QStringLiteral("The print job"), folder.errorString()), folder.errorString());
    const QString path = folder.filePath(QStringLiteral("dravik-raw-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                         QStringLiteral(".bin"));
    try {
        // A write failure gets the same user-facing wording as a folder that couldn't be made,
        // with the file error's message as its reason.
        OutputFile::writeNew(path, bytes, FileIO::system());
    } catch (const FileIOError& e) {
        throw FileWriteError(WorkFolder::notSavedText(QStringLiteral("The print job"), e.message()), e.message());
    }
    try {
        m_client.handOver(queue,
                          {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-t"), Brand::productName(), path},
                          QStringLiteral("command"));
    } catch (const PrintJobError& e) {
        // A paused or refusing queue says so itself, and so does a printing system that isn't running.
        if (e.saysWhereTheJobIs() || e.kind() == PrintJobError::Kind::notRunning)
            throw;
        throw ReceiptHardwareError::sendFailed(e);
    }
}

DeviceJob CUPSRawPrintTransport::sendJob(const QByteArray& bytes, const QString& queue)
{
    return [client = m_client, bytes, queue] { CUPSRawPrintTransport(client).send(bytes, queue); };
}
