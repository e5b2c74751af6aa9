#include "Components/StatCard.h"

#include "Components/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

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

    m_value = new QLabel(value, this);
    m_value->setObjectName(QStringLiteral("statCardValue"));
    // Figures and notes may carry names the user typed: never read them as markup.
    m_value->setTextFormat(Qt::PlainText);
    QFont big = m_value->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    m_value->setFont(big);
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
