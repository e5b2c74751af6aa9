#pragma once

#include <QLabel>
#include <QStringList>

class QFormLayout;

// A message about what went wrong or must be corrected, under a form or a field: plain text (a
// message may quote what the user typed) in Palette::error(), wrapping onto as many lines as it
// needs, shown only while it has text.
//
// reserveLines(n) keeps room for n lines while there is no message, so the fields below do not
// move when a message comes or goes (a card or sheet that should not jump).
//
// holdLines(n) keeps exactly n lines, with or without a message, so nothing below or beside it
// ever moves (a sheet whose buttons or keypad a person is about to tap): a message longer than
// that ends in "…" on its last line and shows whole in the tooltip. The lines stand at the top
// of that room, or in its middle after setAlignment(... | Qt::AlignVCenter).
//
// A message about one field stands right under it and holds its room: forField() makes one that
// keeps fieldLines lines, so the fields below never move (every editor's fields, and any field
// given a message later, do the same). A screen's own message line holds its lines too.
//
// The text comes from the view model; a view model clears a message about a field as soon as the
// field is corrected (ViewModels/ValidationMessage.h), and the screen passes every change on:
//   connect(vm, &MyViewModel::changed, this, [=] { message->setMessage(vm->errorMessage()); });
class MessageLabel : public QLabel {
    Q_OBJECT
public:
    explicit MessageLabel(QWidget* parent = nullptr);

    // The lines a field's message holds under its field.
    static constexpr int fieldLines = 2;
    // A field's message, to be laid out right under the field: it holds fieldLines lines whether
    // it shows or not.
    static MessageLabel* forField(const QString& objectName, QWidget* parent);
    // The message of the field on the form's last row, made with forField() and put on a row of
    // its own right under that field, in the field column.
    static MessageLabel* underLastRow(QFormLayout* form, const QString& objectName);

    // Shows the message; an empty one hides the label (keeping its room when reserved).
    void setMessage(const QString& message);
    QString message() const { return text(); }
    // True while a message is shown.
    bool hasMessage() const { return !text().isEmpty(); }

    void reserveLines(int lines);
    void holdLines(int lines);
    // The colour of the text: Palette::error() unless told otherwise (a result that went well, a
    // status line).
    void setColour(const QColor& colour);
    // The lines shown at the label's present width: the message wrapped, cut to the held lines.
    QStringList shownLines() const;

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyReserve();
    // The message wrapped at `width`, cut to the held lines with its last one elided.
    QStringList wrappedLines(int width, bool* cut = nullptr) const;
    void updateCutTooltip();

    int m_reservedLines = 0;
    int m_heldLines = 0;
};
