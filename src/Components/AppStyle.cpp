/*
 * Wraps the platform style and draws a two-pixel rounded ring over the focused push button, check
 * box, radio button or tool button. The base style paints each control first, and then the ring
 * goes on top. The base style's own dotted focus frame is suppressed for buttons only.
 */
#include "Components/AppStyle.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

AppStyle::AppStyle(QStyle* base) : QProxyStyle(base) {}

// save and restore keep the antialiasing, pen and brush set here from leaking into whatever the
// style paints next. The Active colour group keeps the ring the same colour when the window is
// inactive.
void AppStyle::drawFocusRing(const QStyleOption* option, QPainter* painter, const QRect& rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(option->palette.color(QPalette::Active, QPalette::Highlight), 2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on its path, so insetting by 1 keeps the stroke inside the rect.
    // For a rect at x 0 to 100, the stroke covers 0 to 2 and 98 to 100, and is never clipped at
    // the control's edge.
    painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 4, 4);
    painter->restore();
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Only these three simple controls get a ring here; tool buttons are complex controls and are
    // handled in drawComplexControl.
    const bool ringed = element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton;
    if (ringed && (option->state & State_HasFocus))
        drawFocusRing(option, painter, option->rect);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton && (option->state & State_HasFocus))
        drawFocusRing(option, painter, option->rect);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // Buttons get the ring instead of the style's thin dotted frame.
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton*>(widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
