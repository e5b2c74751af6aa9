/*
 * A plain-text, word-wrapped label in the error colour that hides itself while its message is
 * empty. Reserved lines set a minimum height and keep the label's room while it is hidden. Held
 * lines instead fix the height to that many lines plus margins. In that mode the label paints its
 * lines itself, eliding the last one and putting the full text in the tooltip when the message is
 * cut. Font and margin changes recompute the height, while resizes and margin changes recompute
 * the tooltip.
 */
#include "Components/MessageLabel.h"

#include "Components/SheetFit.h"
#include "Utilities/Palette.h"

#include <QEvent>
#include <QFormLayout>
#include <QPainter>
#include <QTextLayout>

#include <utility>
#include <vector>

MessageLabel::MessageLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setColour(Palette::error());
    // A message wraps to the width it is given; it never widens its form or card.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    // Hidden until setMessage gives it a non-empty text.
    hide();
}

MessageLabel* MessageLabel::forField(const QString& objectName, QWidget* parent)
{
    auto* message = new MessageLabel(parent);
    message->setObjectName(objectName);
    message->holdLines(fieldLines);
    return message;
}

MessageLabel* MessageLabel::underLastRow(QFormLayout* form, const QString& objectName)
{
    // The message is created in the form's widget, beside the fields it explains.
    MessageLabel* message = forField(objectName, form->parentWidget());
    form->addRow(QString(), SheetFit::keptRow(message));
    return message;
}

void MessageLabel::setColour(const QColor& colour)
{
    QPalette p = palette();
    // Both text roles get the colour; paintEvent draws with the foreground role, which is set to
    // WindowText.
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    setPalette(p);
    setForegroundRole(QPalette::WindowText);
}

void MessageLabel::setMessage(const QString& message)
{
    if (text() != message)
        setText(message);
    setAccessibleDescription(message);
    // An empty message hides the label; with reserved lines its room stays, because it is retained
    // when hidden.
    setVisible(!message.isEmpty());
    updateCutTooltip();
}

void MessageLabel::reserveLines(int lines)
{
    // A negative count is treated as zero, which reserves nothing.
    m_reservedLines = qMax(0, lines);
    // Hidden, the label still takes its place in the layout.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(m_reservedLines > 0);
    setSizePolicy(policy);
    applyReserve();
}

void MessageLabel::holdLines(int lines)
{
    m_heldLines = qMax(0, lines);
    // Under a field the lines start at the top of their room; setAlignment() after this centres
    // them (beside buttons).
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reserveLines(m_heldLines);
}

void MessageLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Held lines keep their room inside the margins, whenever the margins come.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange)
        applyReserve();
    // Narrower or wider margins wrap the message anew.
    if (event->type() == QEvent::ContentsRectChange)
        updateCutTooltip();
}

void MessageLabel::applyReserve()
{
    // For example, 2 lines with a line spacing of 17 give 34, and margins of 4 above and 4 below
    // fix the height at 42.
    const int lines = m_reservedLines * fontMetrics().lineSpacing();
    if (m_heldLines > 0) {
        const QMargins margins = contentsMargins();
        setFixedHeight(lines + margins.top() + margins.bottom());
        updateCutTooltip();
        return;
    }
    // Reserved but not held: the height can still grow past the reserve for a longer message.
    setMinimumHeight(m_reservedLines > 0 ? lines : 0);
}

int MessageLabel::heightForWidth(int width) const
{
    // Held lines keep one height at every width, so layouts asking heightForWidth get the fixed
    // height.
    return m_heldLines > 0 ? minimumHeight() : QLabel::heightForWidth(width);
}

QStringList MessageLabel::wrappedLines(int width, bool* cut) const
{
    if (cut)
        *cut = false;
    QStringList lines;
    const QString message = text();
    // Nothing to wrap, or no width yet, gives no lines and no cut.
    if (message.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(message, font());
    QTextOption option;
    // A word longer than the width is broken anywhere instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<std::pair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    const bool tooLong = m_heldLines > 0 && int(spans.size()) > m_heldLines;
    const std::size_t shown = tooLong ? std::size_t(m_heldLines) : spans.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const bool last = tooLong && i + 1 == shown;
        const QString part = last ? message.mid(spans[i].first) : message.mid(spans[i].first, spans[i].second);
        lines << (last ? fontMetrics().elidedText(part.simplified(), Qt::ElideRight, width) : part.trimmed());
    }
    if (cut)
        *cut = tooLong;
    return lines;
}

QStringList MessageLabel::shownLines() const { return wrappedLines(contentsRect().width()); }

void MessageLabel::updateCutTooltip()
{
    // Without held lines, QLabel draws the full text, so no tooltip is needed.
    if (m_heldLines <= 0)
        return;
    bool cut = false;
    wrappedLines(contentsRect().width(), &cut);
    setToolTip(cut ? text() : QString());
}

void MessageLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateCutTooltip();
}

void MessageLabel::paintEvent(QPaintEvent* event)
{
    if (m_heldLines <= 0) {
        QLabel::paintEvent(event);
        return;
    }
    // Drawn line by line, so a message longer than the held room is cut at a whole line.
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const int step = fontMetrics().lineSpacing();
    const QStringList lines = shownLines();
    int y = area.top();
    // Centred vertically: an area of 40 with one line of 17 starts the line at top + 11.
    if (alignment() & Qt::AlignVCenter)
        y += (area.height() - int(lines.size()) * step) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), y, area.width(), step), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += step;
    }
}
