#include "Components/PlaceholderWidth.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace PlaceholderWidth {

void keepWhole(QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    // The frame, the field's inner margins of two pixels a side, and the clear button's room.
    const int frame = 2 * option.lineWidth + 4;
    const int clear = field->isClearButtonEnabled() ? field->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, field) + 8 : 0;
    const QMargins margins = field->textMargins();
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(field->placeholderText()) + frame + clear + margins.left()
                           + margins.right() + 4);
}

} // namespace PlaceholderWidth
