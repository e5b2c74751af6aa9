/*
 * Scrolls every enclosing scroll area, innermost first, to the field, then focuses it; a null
 * field does nothing.
 */
#include "Components/RefusedFieldFocus.h"

#include <QScrollArea>
#include <QWidget>

namespace RefusedFieldFocus {

void give(QWidget* field)
{
    if (!field)
        return;
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            area->ensureWidgetVisible(field);
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace RefusedFieldFocus
