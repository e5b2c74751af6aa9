/*
 * A borderless scroll area whose size hint is its content's full size plus the frame, so a layout
 * around it can give it all the room it needs.
 */
#include "Components/ContentScrollArea.h"

#include <QEvent>
#include <algorithm>

ContentScrollArea::ContentScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize ContentScrollArea::sizeHint() const
{
    const int frame = 2 * frameWidth();
    QSize size(frame, frame);
    if (const QWidget* content = widget()) {
        const QSize wanted = content->sizeHint().expandedTo(content->minimumSizeHint());
        size += wanted;
        // Content whose height depends on its width, such as wrapping labels, is measured at its
        // preferred width, and the taller of the two heights is used.
        if (content->hasHeightForWidth())
            size.setHeight(frame + std::max(wanted.height(), content->heightForWidth(wanted.width())));
    }
    return size;
}

// updateGeometry makes the surrounding layout read sizeHint again.
bool ContentScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // Content that asks for another size makes the area ask again too.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
