#pragma once

#include "Services/ReportHeading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Writes finished tables (every cell already text) to files.
class ReportExportService {
public:
    ReportExportService() = default;

    // Comma-separated text: the heading block (business name, title, period, generated line, an
    // empty line) when a heading is given, the header row, then the rows. UTF-8 without a
    // byte-order mark, a line feed after every line. Written atomically; throws FileWriteError.
    void writeCSV(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                  const std::optional<ReportHeading>& heading, const QString& path) const;

    // The text writeCSV writes.
    static QByteArray csvText(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                              const std::optional<ReportHeading>& heading);
    // A field quoted when it holds a comma, a double quote or a line feed.
    static QString csvField(const QString& text);

    // Replaces the file at `path` whole with `bytes`, or leaves it untouched. Throws FileWriteError.
    static void writeAtomically(const QString& path, const QByteArray& bytes);
};
