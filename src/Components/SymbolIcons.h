#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

// Screens name their icons by symbol name ("cart.fill"); this is the one place that turns such a
// name into an icon. Every symbol is drawn from one icon theme (Breeze's monochrome icons,
// installed by scripts/setup.sh), rendered from its SVG and painted in one colour, so all icons
// look alike whatever the desktop's own theme is. Nothing falls back to another theme: a symbol
// missing from the table shows no icon, and a test checks that every symbol the code names is in
// the table.
//
//   button->setIcon(SymbolIcons::icon(QStringLiteral("trash")));                  // text colour
//   label->setPixmap(SymbolIcons::pixmap(QStringLiteral("clock"), 36, Palette::grey()));
//   filled->setIcon(SymbolIcons::icon(QStringLiteral("plus"), Qt::white));         // on an accent fill
//
// An icon without a colour follows the widget's palette: text colour normally, the disabled text
// colour when disabled and the highlighted text colour on a selected row.
namespace SymbolIcons {

// The theme's icon name for a symbol; empty when the symbol is not in the table.
QString themeName(const QString& symbol);
// Every symbol in the table.
QStringList symbols();
// The SVG file drawn for the symbol; empty when the symbol is unknown or its file is missing.
QString filePath(const QString& symbol);
// True when the symbol is in the table and its file is there.
bool resolves(const QString& symbol);

// The symbol as an icon, in `color` when given, else in the palette's colours as above.
QIcon icon(const QString& symbol, const QColor& color = QColor());
// The symbol drawn `size` logical pixels square in one colour (for labels and painted rows).
QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);

} // namespace SymbolIcons
