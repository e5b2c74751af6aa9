#include "Components/MessageLabel.h"

#include "Utilities/Palette.h"

#include <QEvent>

MessageLabel::MessageLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Palette::error());
    p.setColor(QPalette::Text, Palette::error());
    setPalette(p);
    // A message wraps to the width it is given; it never widens its form or card.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    hide();
}

void MessageLabel::setMessage(const QString& message)
{
    if (text() != message)
        setText(message);
    setAccessibleDescription(message);
    setVisible(!message.isEmpty());
}

void MessageLabel::reserveLines(int lines)
{
    m_reservedLines = qMax(0, lines);
    // Hidden, the label still takes its place in the layout.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(m_reservedLines > 0);
    setSizePolicy(policy);
    applyReserve();
}

void MessageLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyReserve();
}

void MessageLabel::applyReserve()
{
    setMinimumHeight(m_reservedLines > 0 ? m_reservedLines * fontMetrics().lineSpacing() : 0);
}
