#pragma once

#include "Services/ReportHeading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class FileIO;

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
    // A field as the CSV writer writes it: formula-like text behind an apostrophe, quoted when it
    // holds a comma, a double quote or a line feed.
    static QString csvField(const QString& text);

    // A paged table PDF: US Letter, landscape when the columns need it; the heading block (business
    // name, contact line, title, period, generated line) on the first page, the bold header row on
    // every page, rows whose first cell starts with "Total" in bold, and a footer with the source
    // and "Page n of m". Long cells wrap inside their column, a row taller than a page goes on over
    // the next pages, and the table never runs past the right margin. Drawn in memory and written
    // atomically; throws FileWriteError.
    void writePDF(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                  const std::optional<ReportHeading>& heading, const QString& path) const;
    // The bytes writePDF writes. Throws FileWriteError ("Could not create the PDF file.") when the
    // document cannot be drawn.
    static QByteArray pdfBytes(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                               const std::optional<ReportHeading>& heading);

    // Replaces the file at `path` whole with `bytes`, or leaves it untouched: every file the
    // application saves for the person goes through here (OutputFile::replace). Throws
    // FileWriteError::couldNotSave ("The file “x.csv” couldn’t be saved: No space left on device.").
    static void writeAtomically(const QString& path, const QByteArray& bytes);
    static void writeAtomically(const QString& path, const QByteArray& bytes, FileIO& io);
};
