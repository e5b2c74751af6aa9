#pragma once

#include <QString>

class QColor;
class QFormLayout;
class QGroupBox;
class QLabel;
class QWidget;

// The pieces every settings section is built from.
namespace SettingsWidgets {

// A titled box holding a form; the form is returned through `form`.
QGroupBox* sectionBox(const QString& title, const QString& objectName, QWidget* parent, QFormLayout** form);
// Help text in caption size and the secondary colour; words between double asterisks are bold.
QLabel* helpText(const QString& text, QWidget* parent, const QString& objectName = QString());
// Plain text with **bold** parts as rich text, everything else escaped.
QString boldMarked(const QString& text);
// Caption-size text in one of the palette's colours (a result or a warning).
QLabel* colouredCaption(const QColor& colour, QWidget* parent, const QString& objectName);

} // namespace SettingsWidgets
