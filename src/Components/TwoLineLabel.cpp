/*
 * Paints its text on at most two lines. The first line breaks where Qt's text layout would wrap
 * it, and the second holds the rest, elided to the width. lines drives both the painting and the
 * height reported for a given width.
 */
#include "Components/TwoLineLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

TwoLineLabel::TwoLineLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TwoLineLabel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QStringList TwoLineLabel::lines(int width) const
{
    // Empty text gives no lines; a zero or negative width gives the whole text as one line.
    if (m_text.isEmpty() || width <= 0)
        return m_text.isEmpty() ? QStringList() : QStringList{m_text};
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    // Only the first line is laid out; cut is where that line ends, and everything after it goes
    // to the second line.
    const int cut = first.textStart() + first.textLength();
    const QString head = m_text.left(cut).trimmed();
    const QString rest = m_text.mid(cut).trimmed();
    if (rest.isEmpty())
        return {head};
    return {head, fontMetrics().elidedText(rest, Qt::ElideRight, width)};
}

int TwoLineLabel::heightForWidth(int width) const
{
    // Empty text still reserves one line. With a 17 px line spacing, two lines need 34 px and no
    // lines still need 17.
    return std::max<qsizetype>(1, lines(width).size()) * fontMetrics().lineSpacing();
}

QSize TwoLineLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int natural = fm.horizontalAdvance(m_text);
    // The width is the text's natural width, capped at 30 average characters.
    return {std::min(natural, fm.averageCharWidth() * 30), heightForWidth(std::min(natural, fm.averageCharWidth() * 30))};
}

QSize TwoLineLabel::minimumSizeHint() const { return {fontMetrics().averageCharWidth() * 8, fontMetrics().lineSpacing()}; }

void TwoLineLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int spacing = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& line : lines(width())) {
        painter.drawText(QRect(0, y, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += spacing;
    }
}
