/*
 * Hands the table's four fields to ReportExportService, either to get the PDF bytes or to write
 * them to a path.
 */
#include "Services/PDFTableDocument.h"

#include "Services/ReportExportService.h"

QByteArray PDFTableDocument::fileContents() const
{
    return ReportExportService::pdfBytes(title, headers, rows, heading);
}

void PDFTableDocument::writeTo(const QString& path) const
{
    ReportExportService().writePDF(title, headers, rows, heading, path);
}
