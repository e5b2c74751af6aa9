#pragma once

#include "Services/ReportHeading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One table offered for saving as comma-separated text.
struct CSVDocument {
    QStringList headers;
    std::vector<QStringList> rows;
    QString title;
    std::optional<ReportHeading> heading;

    // The bytes writeTo() writes.
    QByteArray fileContents() const;
    // Writes the file straight to the chosen location (atomically). Throws FileWriteError.
    void writeTo(const QString& path) const;
};
