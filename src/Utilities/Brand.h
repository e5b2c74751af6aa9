#pragma once

#include <QString>

// The names the application goes by. The user sees the product name everywhere (window titles,
// dialogs, the desktop entry, a store with no business name); the data folder and the settings
// keep the project's own name, so existing stores and settings are found again.
namespace Brand {

// "Merovant"
QString productName();
// "Dravik": the data folder, QSettings organisation and application name.
QString dataFolderName();
// "merovant": the desktop entry's file name (without ".desktop") and the application icon's name.
QString desktopId();

} // namespace Brand
