#pragma once

#include <QObject>
#include <QRect>

class QStackedWidget;
class QLayout;
class QWidget;

// Keeps a sheet (a dialog over the window) as tall as its content asks, and no larger than the
// window it hangs over: it opens with everything in view and follows its content as parts come
// and go (a message under a field, another payment row). Left to itself a dialog opens at most
// two thirds of the screen high and squeezes or scrolls what does not fit. Lives as long as the
// sheet:
//   new SheetFit(this);
//
// Every dialog of the application, with or without one, opens centred over the main window and
// inside it (SheetFit::install(), once at start-up): a sheet taller than the room the window
// gives is cut down to it, so its buttons stay in view and what is long scrolls inside. It gets
// that size and place as soon as its window is made, before it goes on screen, so the window
// system is never given a size on the way (the bare minimum, two thirds of the screen) to show.
class SheetFit : public QObject {
    Q_OBJECT
public:
    explicit SheetFit(QWidget* sheet);

    // Sizes the sheet to its content now.
    void fit();

    // On: once shown, the sheet grows for more content but never shrinks while it is open, so the
    // buttons at its foot stay where they were when a part above them goes (a shorter section,
    // a message cleared) and a tap lands where the person aimed.
    void setKeepsHeight(bool keeps) { m_keepsHeight = keeps; }

    // A part that comes and goes, on a sheet or a screen (a preview, a switch, an optional line or
    // row), keeps its room while hidden, at least `lines` lines of its font, so what is below or
    // beside it stays put.
    static void keepRoom(QWidget* part, int lines = 0);
    // Parts of which one shows at a time (a mode's fields, a state's line), as the pages of a
    // stack that keeps the room of the largest at the width it is given, whichever shows.
    static QStackedWidget* alternatives(QWidget* parent);

    // Places every dialog of the running application as it comes on screen; a second call
    // changes nothing.
    static void install();
    // Where a sheet over `sheet`'s parent may stand, in screen coordinates, title bar and frame
    // included: the main window's content below its menus (the whole window when it has none).
    // Empty for a window that hangs over no other.
    static QRect room(const QWidget* sheet);
    // Cuts the sheet down to its room and centres it there (`centre`), or only moves it back
    // inside the room.
    static void place(QWidget* sheet, bool centre);
    // The same for a part that goes into a row of a QFormLayout, which drops the row of a hidden
    // widget whatever room it keeps, but keeps a layout's: the part, its room kept, in a layout of
    // its own to put there instead.
    //   form->addRow(SheetFit::keptRow(message));
    static QLayout* keptRow(QWidget* part, int lines = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_sheet;
    bool m_keepsHeight = false;
};
