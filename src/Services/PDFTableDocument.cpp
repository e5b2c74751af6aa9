#include "Services/PDFTableDocument.h"

#include "Services/ReportExportService.h"

QByteArray PDFTableDocument::fileContents() const
{
    return ReportExportService::writtenBytes(QStringLiteral(".pdf"), [this](const QString& path) { writeTo(path); });
}

void PDFTableDocument::writeTo(const QString& path) const
{
    ReportExportService().writePDF(title, headers, rows, heading, path);
}
