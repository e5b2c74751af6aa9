#pragma once

#include <QLabel>

// A message about what went wrong or must be corrected, under a form or a field: plain text (a
// message may quote what the user typed) in Palette::error(), wrapping onto as many lines as it
// needs, shown only while it has text.
//
// reserveLines(n) keeps room for n lines while there is no message, so the fields below do not
// move when a message comes or goes (a card or sheet that should not jump).
//
// The text comes from the view model; a view model clears a message about a field as soon as the
// field is corrected (ViewModels/ValidationMessage.h), and the screen passes every change on:
//   connect(vm, &MyViewModel::changed, this, [=] { message->setMessage(vm->errorMessage()); });
class MessageLabel : public QLabel {
    Q_OBJECT
public:
    explicit MessageLabel(QWidget* parent = nullptr);

    // Shows the message; an empty one hides the label (keeping its room when reserved).
    void setMessage(const QString& message);
    QString message() const { return text(); }
    // True while a message is shown.
    bool hasMessage() const { return !text().isEmpty(); }

    void reserveLines(int lines);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyReserve();

    int m_reservedLines = 0;
};
