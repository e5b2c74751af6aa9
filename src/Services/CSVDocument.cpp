#include "Services/CSVDocument.h"

#include "Services/FileWriteError.h"
#include "Services/ReportExportService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

QByteArray CSVDocument::fileContents() const
{
    // Store data never sits under a guessable name in a shared folder.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw FileWriteError(QStringLiteral("The temporary file couldn’t be created: %1").arg(dir.errorString()));
    const QString path = dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".csv"));
    ReportExportService().writeCSV(title, headers, rows, heading, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileWriteError(QStringLiteral("The exported file couldn’t be read: %1").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    return bytes;
}

void CSVDocument::writeTo(const QString& path) const
{
    ReportExportService().writeCSV(title, headers, rows, heading, path);
}
