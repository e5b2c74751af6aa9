#include "Components/PickerWidth.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace PickerWidth {

void fitEntries(QComboBox* picker)
{
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const QFontMetrics metrics = picker->fontMetrics();
    int text = 0;
    bool icons = false;
    for (int i = 0; i < picker->count(); ++i) {
        text = std::max(text, metrics.horizontalAdvance(picker->itemText(i)));
        icons = icons || !picker->itemIcon(i).isNull();
    }
    // Measured as the picker measures itself: the text, an icon's room, then the style's frame
    // and arrow.
    const int icon = icons ? picker->iconSize().width() + 4 : 0;
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = picker->isEditable();
    const QSize contents(text + icon, metrics.height());
    picker->setMinimumWidth(picker->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, picker).width());
}

} // namespace PickerWidth
