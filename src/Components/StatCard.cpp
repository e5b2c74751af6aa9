#include "Components/StatCard.h"

#include "Components/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The card's figure: in its big font while the card is wide enough for it, in a smaller one when
// it is not, so a large amount is read whole (to the pesewa) at the smallest window. The card is
// as tall as the big font asks either way.
class StatCardFigure : public QLabel {
public:
    StatCardFigure(const QString& text, const QFont& font, QWidget* parent) : QLabel(text, parent), m_font(font)
    {
        setFont(font);
        setTextFormat(Qt::PlainText);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(m_font);
        return QSize(metrics.horizontalAdvance(text()), metrics.height()).grownBy(contentsMargins());
    }
    // Any width will do: the figure shrinks to it.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        QFont font = m_font;
        const int room = contentsRect().width();
        const int wide = QFontMetrics(m_font).horizontalAdvance(text());
        if (room > 0 && wide > room) {
            // In proportion first, then down in half points while the rounding of the glyphs
            // still leaves it too wide.
            for (qreal size = m_font.pointSizeF() * room / wide; size > 1; size -= 0.5) {
                font.setPointSizeF(size);
                if (QFontMetrics(font).horizontalAdvance(text()) <= room)
                    break;
            }
        }
        if (font != this->font())
            setFont(font);
    }

    QFont m_font;
};

} // namespace

StatCard::StatCard(const QString& title, const QString& value, const std::optional<QString>& subtitle, const QString& icon,
                   const QColor& tint, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statCard"));
    setMinimumWidth(160);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 12, 14, 12);
    stack->setSpacing(4);

    auto* iconRow = new QHBoxLayout;
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("statCardIcon"));
    iconLabel->setPixmap(SymbolIcons::pixmap(icon, 20, tint, devicePixelRatioF()));
    iconRow->addWidget(iconLabel);
    iconRow->addStretch(1);
    stack->addLayout(iconRow);

    // Figures and notes may carry names the user typed: never read them as markup.
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    m_value = new StatCardFigure(value, big, this);
    m_value->setObjectName(QStringLiteral("statCardValue"));
    m_value->setToolTip(value);
    stack->addWidget(m_value);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("statCardTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont small = m_title->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_title->setFont(small);
    m_title->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(m_title);

    if (subtitle) {
        m_subtitle = new QLabel(*subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("statCardSubtitle"));
        m_subtitle->setTextFormat(Qt::PlainText);
        QFont smaller = m_subtitle->font();
        smaller.setPointSizeF(smaller.pointSizeF() * 0.8);
        m_subtitle->setFont(smaller);
        m_subtitle->setForegroundRole(QPalette::PlaceholderText);
        stack->addWidget(m_subtitle);
    }
    stack->addStretch(1);
}

QString StatCard::title() const { return m_title->text(); }

QString StatCard::value() const { return m_value->text(); }

std::optional<QString> StatCard::subtitle() const
{
    if (!m_subtitle)
        return std::nullopt;
    return m_subtitle->text();
}

void StatCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.06f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(path, fill);
}
