/*
 * Empties a layout from its front, retiring each widget before deleting the item that held it.
 */
#include "Components/LayoutItems.h"

#include <QLayout>
#include <QWidget>

void LayoutItems::takeOutAll(QLayout& layout)
{
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}
