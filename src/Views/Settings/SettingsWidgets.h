#pragma once

#include <QString>

class MessageLabel;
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
// A line that tells how something went (a test print, the drawer's kick, the printer list), in
// caption size, keeping the room of `lines` lines whether it shows or not.
MessageLabel* resultLine(QWidget* parent, const QString& objectName, int lines);
// Shows a result in green, or in red when it is a problem; empty text clears the line.
void showResult(MessageLabel* line, const QString& text, bool isError);

} // namespace SettingsWidgets
