#pragma once

#include <QIcon>

// The application's own icon (data/merovant.svg, built into the program), for its windows. The
// desktop entry uses the same drawing, installed as the icon "merovant".
namespace AppIcon {

QIcon icon();

} // namespace AppIcon
