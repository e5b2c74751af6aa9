#pragma once

#include "Services/ReportHeading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One table offered for saving or printing as a paged PDF.
struct PDFTableDocument {
    QString title;
    QStringList headers;
    std::vector<QStringList> rows;
    std::optional<ReportHeading> heading;

    // The file's bytes, produced by the PDF writer in a private temporary folder that is removed
    // afterwards. Throws FileWriteError.
    QByteArray fileContents() const;
    // Writes the file straight to the chosen location (atomically). Throws FileWriteError.
    void writeTo(const QString& path) const;
};
