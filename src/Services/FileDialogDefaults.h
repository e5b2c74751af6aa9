#pragma once

#include <QString>

// Where file dialogs start and what they propose. DesktopPlatformServices applies these to every
// open, save and folder dialog, so a screen only passes a title, a proposed file name and filters
// through AppEnvironment::fileDialogs():
//
//   dialogs->chooseFileToSave(QStringLiteral("Export Products"), QStringLiteral("Products.csv"), {QStringLiteral("CSV files (*.csv)")});
namespace FileDialogDefaults {

// The user's Documents folder when it exists, else the home folder.
QString startFolder();
// Same, with the folders given (for tests).
QString startFolder(const QString& documents, const QString& home);

// A proposed name made safe as one file name: path separators and control characters become "-",
// blanks around it go; an empty result becomes `fallback`.
QString safeFileName(const QString& suggestedName, const QString& fallback = QStringLiteral("Untitled"));

// The path a save dialog opens with: the start folder and the safe proposed name, so the name
// field shows a file name and never a folder's name.
QString proposedPath(const QString& folder, const QString& suggestedName);

} // namespace FileDialogDefaults
