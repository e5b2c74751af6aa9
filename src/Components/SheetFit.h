#pragma once

#include <QObject>

class QWidget;

// Keeps a sheet (a dialog over the window) as tall as its content asks, and no larger than the
// window it hangs over: it opens with everything in view and follows its content as parts come
// and go (a message under a field, another payment row). Left to itself a dialog opens at most
// two thirds of the screen high and squeezes or scrolls what does not fit. Lives as long as the
// sheet:
//   new SheetFit(this);
class SheetFit : public QObject {
    Q_OBJECT
public:
    explicit SheetFit(QWidget* sheet);

    // Sizes the sheet to its content now.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_sheet;
};
