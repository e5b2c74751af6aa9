/*
 * Hands the table's title, headers, rows and heading to the report export service, either as bytes
 * or as a file at a path.
 */
#include "Services/CSVDocument.h"

#include "Services/ReportExportService.h"

QByteArray CSVDocument::fileContents() const
{
    return ReportExportService::csvText(title, headers, rows, heading);
}

void CSVDocument::writeTo(const QString& path) const
{
    ReportExportService().writeCSV(title, headers, rows, heading, path);
}
