/*
 * Builds the save-failure error, naming only the file and not its folder, and ending the message
 * with a single full stop.
 */
#include "Services/FileWriteError.h"

#include <QFileInfo>

FileWriteError FileWriteError::couldNotSave(const QString& path, const QString& reason)
{
    QString message = QStringLiteral("The file “%1” couldn’t be saved: %2").arg(QFileInfo(path).fileName(), reason);
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    return FileWriteError(message, reason);
}
