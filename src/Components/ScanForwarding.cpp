#include "Components/ScanForwarding.h"

#include "Components/ScanNotice.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

ScanForwarding::ScanForwarding(QWidget* window, Scanned scanned) : QObject(window), m_window(window), m_scanned(std::move(scanned))
{
    setObjectName(QStringLiteral("scanForwarding"));
    // Controls come and go with what the window shows: the keys are watched on their way to any of them.
    qApp->installEventFilter(this);
}

ScanForwarding* ScanForwarding::of(const QWidget* window)
{
    return window ? window->findChild<ScanForwarding*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ScanForwarding::setKeyClock(ScanBurstDetector::Clock clock) { m_burst.setClock(std::move(clock)); }

bool ScanForwarding::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_scanned || event->type() != QEvent::KeyPress || !m_window->isVisible())
        return false;
    // Each key once, where it is delivered: the window's control with the keyboard, else the window.
    QWidget* target = m_window->focusWidget() ? m_window->focusWidget() : m_window;
    if (watched != target)
        return false;
    const std::optional<QString> code = m_burst.feed(*static_cast<QKeyEvent*>(event));
    if (m_burst.startedRun())
        rememberTypedOver(watched);
    if (!code)
        return false;
    putBackTypedOver();
    // The sale may take the keyboard for its scan field; a pop-over keeps it, as a sheet does.
    const QPointer<QWidget> keyboard(target);
    const QPointer<QWidget> window(m_window);
    const QString words = m_scanned(*code);
    // Where the cashier is looking: the scan field's words behind this window would go unseen.
    if (window && window->isVisible())
        ScanNotice::say(window, words);
    if (window && keyboard && window->isVisible() && !keyboard->hasFocus() && keyboard != window)
        keyboard->setFocus(Qt::OtherFocusReason);
    return true;
}

void ScanForwarding::rememberTypedOver(QObject* target)
{
    m_typedOver = {};
    if (auto* field = qobject_cast<QLineEdit*>(target)) {
        m_typedOver.field = field;
        m_typedOver.text = field->text();
        m_typedOver.cursor = field->cursorPosition();
        m_typedOver.selectionStart = field->selectionStart();
        m_typedOver.selectionLength = int(field->selectedText().size());
    } else if (auto* picker = qobject_cast<QComboBox*>(target)) {
        // A letter typed on a picker chooses the entry it begins.
        m_typedOver.picker = picker;
        m_typedOver.pickerIndex = picker->currentIndex();
    }
}

void ScanForwarding::putBackTypedOver()
{
    if (QLineEdit* field = m_typedOver.field) {
        if (field->text() != m_typedOver.text) {
            // As an edit of the cashier's, so what reads the field reads it back as well.
            field->selectAll();
            field->insert(m_typedOver.text);
        }
        if (m_typedOver.selectionStart >= 0 && m_typedOver.selectionLength > 0)
            field->setSelection(m_typedOver.selectionStart, m_typedOver.selectionLength);
        else
            field->setCursorPosition(m_typedOver.cursor);
    }
    if (QComboBox* picker = m_typedOver.picker; picker && picker->currentIndex() != m_typedOver.pickerIndex) {
        picker->setCurrentIndex(m_typedOver.pickerIndex);
        emit picker->activated(m_typedOver.pickerIndex);
    }
    m_typedOver = {};
}
