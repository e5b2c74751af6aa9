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

    // The bytes writeTo() writes. Throws FileWriteError when the document cannot be drawn.
    QByteArray fileContents() const;
    // Writes the file straight to the chosen location (atomically). Throws FileWriteError.
    void writeTo(const QString& path) const;
};
