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
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    hide();
}

void MessageLabel::setMessage(const QString& message)
{
    if (text() != message)
        setText(message);
    setAccessibleDescription(message);
    if (m_reservedLines > 0)
        show();
    else
        setVisible(!message.isEmpty());
}

void MessageLabel::reserveLines(int lines)
{
    m_reservedLines = qMax(0, lines);
    applyReserve();
    setMessage(text());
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
