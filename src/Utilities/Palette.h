#pragma once

#include <QColor>
#include <QString>

// The application's few colours. Every screen takes its colours from here rather than writing
// its own, so one red means "wrong" everywhere. Text colours of the window itself (body text,
// secondary text, selection) come from the style's QPalette; these are the colours that carry a
// meaning of their own.
//
//   label->setStyleSheet(Palette::textStyle(Palette::error()));   // or MessageLabel, which does it
//   painter.setPen(Palette::success());
namespace Palette {

QColor accent();  // links, chosen controls, the default category colour
QColor error();   // messages about what went wrong or must be corrected; destructive buttons
QColor warning(); // low stock and other things to look at soon
QColor success(); // stock coming in, things that went well
QColor grey();    // neutral: an unreadable colour text, categories without a colour

// Product-type colours.
QColor blue();
QColor teal();
QColor purple();

// Figures of tax on the dashboard.
QColor pink();

// "color: #RRGGBB;" for a style sheet.
QString textStyle(const QColor& color);

} // namespace Palette
