/*
 * Lays out an icon, a bold headline and a secondary message as one column at most 320 pixels wide,
 * centred both ways. Stretches above and below centre it vertically. Side stretches of weight 1
 * against the column's 100 give it nearly all the width up to that cap. The title and message
 * labels are kept so the title can change later; the icon is drawn once as a pixmap.
 */
#include "Components/EmptyStateView.h"

#include "Components/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EmptyStateView::EmptyStateView(const QString& icon, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent), m_icon(icon)
{
    setObjectName(QStringLiteral("emptyStateView"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);

    auto* column = new QWidget(this);
    column->setMaximumWidth(320);
    auto* stack = new QVBoxLayout(column);
    stack->setSpacing(8);

    auto* iconLabel = new QLabel(column);
    iconLabel->setObjectName(QStringLiteral("emptyStateIcon"));
    // The symbol is drawn at 36 pixels in the placeholder colour, scaled by the device pixel ratio
    // so it stays sharp on high-density screens.
    iconLabel->setPixmap(SymbolIcons::pixmap(icon, 36, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    iconLabel->setAlignment(Qt::AlignCenter);

    m_title = new QLabel(title, column);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    // Callers may pass names the user typed: never read them as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    QFont headline = m_title->font();
    headline.setBold(true);
    // A headline 1.15 times the body size: 10 pt becomes 11.5 pt.
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    m_title->setFont(headline);
    m_title->setWordWrap(true);

    m_message = new QLabel(message, column);
    m_message->setObjectName(QStringLiteral("emptyStateMessage"));
    // The message is plain text for the same reason as the title.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setForegroundRole(QPalette::PlaceholderText);

    stack->addWidget(iconLabel);
    stack->addWidget(m_title);
    stack->addWidget(m_message);

    // Centred between stretches rather than by alignment: an aligned item is given the height
    // its wrapped lines need at the pane's full width, then drawn narrower, cutting lines off.
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    // Expanding both ways, so the view takes all the space its parent offers and the stretches
    // have room to centre in.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString EmptyStateView::title() const { return m_title->text(); }

// The title label stays plain text, so a new title is never read as markup either.
void EmptyStateView::setTitle(const QString& title) { m_title->setText(title); }

QString EmptyStateView::message() const { return m_message->text(); }
