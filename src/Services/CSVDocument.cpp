#include "Services/CSVDocument.h"

#include "Services/ReportExportService.h"

QByteArray CSVDocument::fileContents() const
{
    return ReportExportService::writtenBytes(QStringLiteral(".csv"), [this](const QString& path) { writeTo(path); });
}

void CSVDocument::writeTo(const QString& path) const
{
    ReportExportService().writeCSV(title, headers, rows, heading, path);
}
