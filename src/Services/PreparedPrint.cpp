/*
 * Picks what a screen says after a print: the saved file's name, or the printer.
 */
#include "Services/PreparedPrint.h"

#include <QFileInfo>

QString PreparedPrint::doneText() const
{
    if (savedFile.isEmpty())
        return QStringLiteral("Sent to the printer.");
    return QStringLiteral("Saved as %1.").arg(QFileInfo(savedFile).fileName());
}
