/*
 * Builds a scrolling dashboard page whose content comes from DashboardViewModel. The page shows a
 * title, a grid of stat cards, till-status and payment-total cards side by side, and a low-stock
 * card that appears only when something is low. Every model change goes through scheduleRefresh,
 * which folds any number of changes into one refresh on the next event-loop turn, or into the next
 * show when the page is hidden. refresh rebuilds the cards and card lines from scratch. placeCards
 * flows the stat cards into as many columns as the width allows, and runs again on each resize.
 */
#include "Views/Dashboard/DashboardView.h"

#include "Components/CaptionLabel.h"
#include "Components/StatCard.h"
#include "Components/SymbolIcons.h"
#include "Utilities/Palette.h"
#include "ViewModels/DashboardViewModel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both constants feed the column count in placeCards as well as the grid spacing.
constexpr int kDashboardCardMinWidth = 180;
constexpr int kDashboardCardSpacing = 14;

// Removes every line of a card after the first keep items. Widgets go through deleteLater. A
// nested row layout has its widgets removed and freed first, and deleting its item then deletes
// the layout itself.
void clearDashboardLines(QVBoxLayout* lines, int keep)
{
    while (lines->count() > keep) {
        QLayoutItem* item = lines->takeAt(keep);
        if (QWidget* w = item->widget())
            w->deleteLater();
        else if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget())
                    inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
}

// Plain text, so names and figures from the model are never read as rich text.
QLabel* dashboardText(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A line of two texts: the name at the leading edge, the figure at the trailing edge.
QHBoxLayout* dashboardPair(const QString& left, const QString& right, const char* rightName, QWidget* parent, const QColor* colour)
{
    auto* row = new QHBoxLayout;
    row->addWidget(dashboardText(left, "dashboardLineName", parent));
    row->addStretch(1);
    QLabel* figure = dashboardText(right, rightName, parent);
    QFont mono = figure->font();
    mono.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    figure->setFont(mono);
    // A null colour leaves the figure in the default text colour.
    if (colour)
        figure->setStyleSheet(Palette::textStyle(*colour));
    row->addWidget(figure);
    return row;
}

} // namespace

DashboardView::DashboardView(AppEnvironment* environment, SessionStore* session, QWidget* parent)
    : QWidget(parent), m_viewModel(new DashboardViewModel(environment, session, this))
{
    setObjectName(QStringLiteral("dashboardView"));
    setWindowTitle(QStringLiteral("Dashboard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Resizable, so the content follows the viewport's width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    m_title = dashboardText(QString(), "dashboardTitle", content);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.9);
    m_title->setFont(titleFont);
    column->addWidget(m_title);

    m_cardArea = new QWidget(content);
    m_cardGrid = new QGridLayout(m_cardArea);
    m_cardGrid->setContentsMargins(0, 0, 0, 0);
    m_cardGrid->setHorizontalSpacing(kDashboardCardSpacing);
    m_cardGrid->setVerticalSpacing(kDashboardCardSpacing);
    column->addWidget(m_cardArea);

    auto* pair = new QHBoxLayout;
    pair->setSpacing(20);
    // framedCard sets m_tillLines and m_paymentLines through its reference parameter, so both
    // exist from here on.
    pair->addWidget(framedCard("tillStatusCard", QStringLiteral("Till Status"), m_tillLines), 1, Qt::AlignTop);
    pair->addWidget(framedCard("paymentTotalsCard", QStringLiteral("Payment Totals Today"), m_paymentLines), 1, Qt::AlignTop);
    column->addLayout(pair);
    m_lowStockCard = framedCard("lowStockCard", QStringLiteral("Low Stock Alerts"), m_lowStockLines);
    column->addWidget(m_lowStockCard);
    column->addStretch(1);

    // Changes are only scheduled here; refresh itself runs once the event loop turns.
    connect(m_viewModel, &DashboardViewModel::changed, this, &DashboardView::scheduleRefresh);
    refresh();
}

// Makes a framed card, installs its line layout and stores that layout in the caller's pointer.
// The heading is always the layout's first item, which is why refresh clears card lines with a
// keep of 1.
QWidget* DashboardView::framedCard(const char* name, const QString& heading, QVBoxLayout*& lines)
{
    auto* card = new QFrame(this);
    card->setObjectName(QString::fromLatin1(name));
    card->setFrameShape(QFrame::StyledPanel);
    card->setAutoFillBackground(true);
    card->setBackgroundRole(QPalette::AlternateBase);
    lines = new QVBoxLayout(card);
    lines->setContentsMargins(16, 16, 16, 16);
    lines->setSpacing(10);
    QLabel* title = dashboardText(heading, "dashboardCardHeading", card);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    lines->addWidget(title);
    return card;
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A refresh that was scheduled while the page was hidden runs now.
    if (m_refreshPending)
        refresh();
}

void DashboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // placeCards returns early unless the column count changed, so most resizes do no relayout.
    placeCards();
}

void DashboardView::scheduleRefresh()
{
    // A refresh is already due, so further changes fold into it.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // While the page is hidden, no timer is started and showEvent runs the pending refresh
    // instead.
    if (isVisible())
        QTimer::singleShot(0, this, [this] {
            // The flag is checked again because a refresh may have run in between, for instance
            // from showEvent, and cleared it.
            if (m_refreshPending)
                refresh();
        });
}

// The 48 taken from the width are the content's 24-pixel left and right margins. Each column needs
// 180 plus 14 of spacing, and the spacing after the last column is added back. A 700-wide view
// gives 652 available and (652 + 14) / 194 = 3 columns, while any width below 422 gives 1.
void DashboardView::placeCards()
{
    const int available = std::max(kDashboardCardMinWidth, width() - 48);
    const int columns = std::max(1, (available + kDashboardCardSpacing) / (kDashboardCardMinWidth + kDashboardCardSpacing));
    // Nothing needs doing when the column count is unchanged and every card is already in the
    // grid.
    if (columns == m_columns && m_cardGrid->count() == static_cast<int>(m_cards.size()))
        return;
    m_columns = columns;
    // Deleting the taken items removes only the layout entries; the cards stay alive as children
    // of m_cardArea.
    while (m_cardGrid->count() > 0)
        delete m_cardGrid->takeAt(0);
    // Old stretches are cleared first, so columns beyond a smaller new count do not keep taking
    // space.
    for (int c = 0; c < m_cardGrid->columnCount(); ++c)
        m_cardGrid->setColumnStretch(c, 0);
    // Cards fill rows left to right: with 3 columns, card index 4 goes to row 1, column 1.
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        m_cardGrid->addWidget(m_cards[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    for (int c = 0; c < columns; ++c)
        m_cardGrid->setColumnStretch(c, 1);
}

void DashboardView::refresh()
{
    // The flag is cleared first, so a timer already queued by scheduleRefresh finds nothing to do.
    m_refreshPending = false;
    DashboardViewModel& vm = *m_viewModel;
    m_title->setText(vm.title());

    // Every stat card is replaced on each refresh, and the old ones are freed by deleteLater.
    for (QWidget* card : m_cards)
        card->deleteLater();
    m_cards.clear();
    while (m_cardGrid->count() > 0)
        delete m_cardGrid->takeAt(0);
    for (const DashboardViewModel::Card& c : vm.cards())
        m_cards.push_back(new StatCard(c.title, c.value, c.subtitle, c.icon, c.tint, m_cardArea));
    // 0 never matches a computed count, so placeCards always lays out the new cards.
    m_columns = 0;
    placeCards();

    // The line layout is installed on the card frame, so its parent widget is the card itself.
    QWidget* tillCard = m_tillLines->parentWidget();
    clearDashboardLines(m_tillLines, 1);
    const DashboardViewModel::TillStatus& till = vm.tillStatus();
    const QColor tillColour = till.open ? Palette::success() : Palette::error();
    auto* status = new QHBoxLayout;
    auto* dot = new QLabel(tillCard);
    // The dot is drawn at the widget's device pixel ratio so it stays sharp on high-density
    // screens.
    dot->setPixmap(SymbolIcons::pixmap(QStringLiteral("circle.fill"), 12, tillColour, devicePixelRatioF()));
    status->addWidget(dot);
    QLabel* statusText = dashboardText(till.label, "tillStatusLabel", tillCard);
    statusText->setStyleSheet(Palette::textStyle(tillColour));
    status->addWidget(statusText, 1);
    m_tillLines->addLayout(status);
    auto* hint = new CaptionLabel(till.detail, tillCard);
    hint->setObjectName(QStringLiteral("tillStatusDetail"));
    hint->setTextFormat(Qt::PlainText);
    m_tillLines->addWidget(hint);

    QWidget* paymentCard = m_paymentLines->parentWidget();
    clearDashboardLines(m_paymentLines, 1);
    if (vm.payments().empty()) {
        auto* none = new CaptionLabel(DashboardViewModel::noPaymentsText(), paymentCard);
        none->setObjectName(QStringLiteral("noPaymentsLabel"));
        m_paymentLines->addWidget(none);
    }
    for (const DashboardViewModel::PaymentLine& line : vm.payments())
        m_paymentLines->addLayout(dashboardPair(line.method, line.total, "paymentTotalText", paymentCard, nullptr));

    clearDashboardLines(m_lowStockLines, 1);
    const QColor red = Palette::error();
    for (const DashboardViewModel::LowStockLine& line : vm.lowStock())
        m_lowStockLines->addLayout(dashboardPair(line.name, line.left, "lowStockLeftText", m_lowStockCard, &red));
    // The low-stock card is hidden when nothing is low.
    m_lowStockCard->setVisible(!vm.lowStock().empty());
}
