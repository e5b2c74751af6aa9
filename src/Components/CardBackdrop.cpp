/*
 * Paints a vertical gradient from an accent-tinted window colour down to the plain window colour,
 * with one centred frame over it. The frame has rounded corners, a nearly opaque Base-coloured
 * fill and a soft shadow on all sides.
 */
#include "Components/CardBackdrop.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>

CardBackdrop::CardBackdrop(int cardWidth, QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 24, 24, 24);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("card"));
    m_card->setAutoFillBackground(false);
    const QColor base = palette().color(QPalette::Base);
    // The Base colour is read once here and drawn with alpha 235 of 255, so a little of the
    // gradient shows through the card.
    m_card->setStyleSheet(QStringLiteral("QFrame#card { background: rgba(%1, %2, %3, 235); border-radius: 20px; }")
                              .arg(base.red())
                              .arg(base.green())
                              .arg(base.blue()));
    // A width of zero or less leaves the card free to size to its content.
    if (cardWidth > 0)
        m_card->setFixedWidth(cardWidth);
    // With offset 0 the shadow spreads evenly on every side; the 24-pixel margins leave room for
    // it to be seen.
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 84));
    m_card->setGraphicsEffect(shadow);
    grid->addWidget(m_card, 0, 0, Qt::AlignCenter);
}

void CardBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    QColor accent = palette().color(QPalette::Highlight);
    const QColor window = palette().color(QPalette::Window);
    // Accent at 18 % over the window colour at the top, plain window colour at the bottom.
    const auto mix = [](int a, int b) { return int(a * 0.18 + b * 0.82); };
    // Each channel is 18 % accent and 82 % window, truncated. An accent red of 0 over a window red
    // of 255 gives int(209.1) = 209.
    g.setColorAt(0, QColor(mix(accent.red(), window.red()), mix(accent.green(), window.green()), mix(accent.blue(), window.blue())));
    g.setColorAt(1, window);
    p.fillRect(rect(), g);
}
