/*
 * Places its items left to right and starts a new line when the next item would pass the right
 * edge. Each line is as tall as its tallest item, and items are centred vertically in it. arrange
 * does the layout both for real placement and for heightForWidth, so the reported height always
 * matches what setGeometry produces. The layout owns its items and deletes them when it is
 * destroyed.
 */
#include "Components/FlowLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // Taking each item from the front empties the list; deleting the item leaves its widget alone.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::insertWidget(int index, QWidget* widget)
{
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    // An out-of-range index, such as -1, appends the widget at the end.
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

// Out-of-range indexes give null, which Qt's iteration over layout items relies on to stop.
QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

// Runs the same arrangement without moving anything and returns the total height.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const
{
    // The widest item alone on its line.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // For three shown items 80 pixels wide with spacing 6, the hint is 80 + 80 + 80 + 2 × 6 =
        // 252, plus the margins.
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    return {width + std::max(0, shown - 1) * spacing() + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    // lines starts with one empty line so the first item has somewhere to go.
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Lines of items, each with its height, then placed centred on their line.
    struct Line {
        QList<QLayoutItem*> items;
        int height = 0;
    };
    QList<Line> lines(1);
    int x = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // An item is never wider than the area unless its minimum width demands it. With a hint of
        // 300, an area of 200 and a minimum of 120, w is 200; with a minimum of 250, w is 250.
        const int w = std::min(hint.width(), std::max(area.width(), item->minimumSize().width()));
        // The first item on a line never wraps, so a single oversized item gets a line to itself.
        // Example: area 200, spacing 6, three 80-wide items. The second fits (80 + 6 + 80 = 166),
        // and the third would reach 252, so it starts line two.
        if (!lines.back().items.isEmpty() && x + spacing() + w > area.width()) {
            lines.append(Line());
            x = 0;
        }
        x += (lines.back().items.isEmpty() ? 0 : spacing()) + w;
        lines.back().items.append(item);
        lines.back().height = std::max(lines.back().height, hint.height());
    }
    int y = area.top();
    for (const Line& line : lines) {
        if (line.items.isEmpty())
            continue;
        int left = area.left();
        for (QLayoutItem* item : line.items) {
            const QSize hint = item->sizeHint();
            const int w = std::min(hint.width(), std::max(area.width(), item->minimumSize().width()));
            if (apply)
                item->setGeometry(QRect(left, y + (line.height - hint.height()) / 2, w, hint.height()));
            left += w + spacing();
        }
        y += line.height + spacing();
    }
    const QMargins m = contentsMargins();
    return y - area.top() - (y > area.top() ? spacing() : 0) + m.top() + m.bottom();
}
