#pragma once

#include <QIcon>
#include <QString>

// Screens name their icons by symbol name ("cart.fill"); this is the one place that turns such a
// name into an icon of the desktop's icon theme.
namespace SymbolIcons {

// The freedesktop icon name for a symbol name; empty when the symbol has no counterpart.
QString themeName(const QString& symbol);
// The theme's icon for the symbol, or a neutral stand-in when the theme has none.
QIcon icon(const QString& symbol);

} // namespace SymbolIcons
