/*
 * Watches key presses on one field and runs the stored action on Return or Enter pressed without
 * Shift.
 */
#include "Components/SubmitOnReturn.h"

#include <QKeyEvent>
#include <QWidget>

SubmitOnReturn::SubmitOnReturn(QWidget* field, std::function<void()> action) : QObject(field), m_action(std::move(action))
{
    field->installEventFilter(this);
}

bool SubmitOnReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            if (m_action)
                m_action();
            // The key is taken even when no action is set, so the field never receives it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
