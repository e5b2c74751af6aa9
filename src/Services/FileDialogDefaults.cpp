/*
 * Picks where a file dialog starts and the file name it proposes: the documents folder when it
 * exists, otherwise home, and the suggested name made fit to be a single file name.
 */
#include "Services/FileDialogDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace FileDialogDefaults {

QString startFolder()
{
    return startFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
}

QString startFolder(const QString& documents, const QString& home)
{
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return home;
}

QString safeFileName(const QString& suggestedName, const QString& fallback)
{
    QString name;
    name.reserve(suggestedName.size());
    for (const QChar c : suggestedName)
        name += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) ? QLatin1Char('-') : c;
    name = name.trimmed();
    // "." and ".." name folders, not files.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return fallback;
    return name;
}

QString proposedPath(const QString& folder, const QString& suggestedName)
{
    return QDir(folder).filePath(safeFileName(suggestedName));
}

} // namespace FileDialogDefaults
