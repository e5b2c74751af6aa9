#pragma once

#include <QString>

// Files and folders that hold store data are for the account that runs the application only.
namespace PrivateFiles {

// Creates the folder and its missing parents with mode 0700; an existing folder is left as it
// is. False when it cannot be made.
bool makeFolder(const QString& folder);

// A store file before it is opened: made empty with mode 0600 when it is not there yet. False
// when it cannot be made (errno says why).
bool createIfMissing(const QString& path);
// A file that other accounts may read or write (older versions made store files 0644) is
// narrowed to its owner. Best effort: a file of another account is left as it is.
void narrowToOwner(const QString& path);

} // namespace PrivateFiles
