#pragma once

#include <QScrollArea>

// A scroll area that asks for all the room its content needs (a plain one asks for a few lines
// at most), so the sheet around it opens with everything in view; it scrolls only where the
// window is too small to give that room. The content is resized to the area's width.
class ContentScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ContentScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
