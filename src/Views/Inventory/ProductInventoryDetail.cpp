/*
 * Builds the product pane from top to bottom: a header with the name, a caption subtitle and the
 * adjust button, then a grid of stat cards, then the movement history stacked with its empty-state
 * placeholder. setContent replaces the texts and the three cards and forces a fresh grid layout.
 * resizeEvent lays out the grid again only when the column count changes. The history model comes
 * from outside, and its row insert and remove signals switch between the list and the placeholder.
 */
#include "Views/Inventory/ProductInventoryDetail.h"

#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/StatCard.h"
#include "Components/SymbolIcons.h"
#include "Models/Product.h"
#include "ViewModels/InventoryViewModel.h"
#include "Views/Inventory/MovementRowDelegate.h"
#include "Utilities/Palette.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int cardMinimumWidth = 160;
constexpr int cardSpacing = 14;

} // namespace

ProductInventoryDetail::ProductInventoryDetail(QAbstractItemModel* history, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productInventoryDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("detailProductName"));
    QFont titleFont = m_name->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    m_name->setFont(titleFont);
    m_subtitle = new CaptionLabel(QString(), this);
    m_subtitle->setObjectName(QStringLiteral("detailProductSubtitle"));
    // The subtitle is kept to a single line.
    m_subtitle->setWordWrap(false);
    titles->addWidget(m_name);
    titles->addWidget(m_subtitle);
    header->addLayout(titles);
    header->addStretch(1);
    auto* adjust = new QPushButton(SymbolIcons::icon(QStringLiteral("arrow.up.arrow.down")), QStringLiteral("Stock In / Out / Adjust…"), this);
    adjust->setObjectName(QStringLiteral("adjustStockButton"));
    adjust->setMinimumHeight(34);
    adjust->setDefault(true);
    connect(adjust, &QPushButton::clicked, this, &ProductInventoryDetail::adjustRequested);
    // AlignTop keeps the button level with the name instead of centring it on the two title lines.
    header->addWidget(adjust, 0, Qt::AlignTop);
    column->addLayout(header);

    m_cardsArea = new QWidget(this);
    m_cardsArea->setObjectName(QStringLiteral("detailCards"));
    m_cardsGrid = new QGridLayout(m_cardsArea);
    m_cardsGrid->setContentsMargins(0, 0, 0, 0);
    m_cardsGrid->setSpacing(cardSpacing);
    column->addWidget(m_cardsArea);

    auto* heading = new QLabel(QStringLiteral("Movement History"), this);
    heading->setObjectName(QStringLiteral("movementHistoryHeading"));
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    column->addWidget(heading);

    m_history = new QStackedWidget(this);
    m_history->setObjectName(QStringLiteral("movementHistory"));
    m_noMovements = new EmptyStateView(QStringLiteral("clock"), QStringLiteral("No movements yet"),
                                       QStringLiteral("Stock changes for this product will show up here."), m_history);
    m_noMovements->setObjectName(QStringLiteral("noMovementsState"));
    m_movementList = new QListView(m_history);
    m_movementList->setObjectName(QStringLiteral("movementList"));
    m_movementList->setModel(history);
    // No selection and no focus, because the history is only shown and never chosen.
    m_movementList->setSelectionMode(QAbstractItemView::NoSelection);
    m_movementList->setFocusPolicy(Qt::NoFocus);
    // Rows range from one to three lines, so uniform sizes would clip the taller rows.
    m_movementList->setUniformItemSizes(false);
    m_movementList->setItemDelegate(new MovementRowDelegate(m_movementList));
    m_history->addWidget(m_noMovements);
    m_history->addWidget(m_movementList);
    column->addWidget(m_history, 1);
    // The placeholder follows the row count whenever rows are inserted or removed.
    for (auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(history, rowsChanged, this, &ProductInventoryDetail::showHistoryOrPlaceholder);
    showHistoryOrPlaceholder();
}

void ProductInventoryDetail::showHistoryOrPlaceholder()
{
    // The static_cast gives both branches of the conditional the same type.
    m_history->setCurrentWidget(m_movementList->model()->rowCount() == 0 ? static_cast<QWidget*>(m_noMovements) : m_movementList);
}

void ProductInventoryDetail::setContent(const Product& product)
{
    m_name->setText(product.name());
    m_subtitle->setText(InventoryViewModel::detailSubtitle(product));

    // The cards show fixed figures, so new ones replace the old.
    for (StatCard* card : m_cards)
        delete card;
    m_cards.clear();
    auto card = [this](const char* objectName, const QString& title, const QString& value, const char* icon, const QColor& tint) {
        auto* c = new StatCard(title, value, std::nullopt, QString::fromLatin1(icon), tint, m_cardsArea);
        c->setObjectName(QString::fromLatin1(objectName));
        m_cards.push_back(c);
    };
    card("onHandCard", QStringLiteral("On Hand"), InventoryViewModel::onHandText(product), "cube.box.fill",
         palette().color(QPalette::Highlight));
    card("reorderLevelCard", QStringLiteral("Reorder Level"), InventoryViewModel::reorderLevelText(product), "arrow.down.to.line",
         Palette::warning());
    card("productStockValueCard", QStringLiteral("Stock Value"), InventoryViewModel::productStockValueText(product), "dollarsign.circle",
         Palette::success());
    // Reset to 0 so layOutCards cannot skip: the new cards are not in the grid yet, even if the
    // column count is unchanged.
    m_cardColumns = 0;
    layOutCards();
}

void ProductInventoryDetail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutCards();
}

// An adaptive grid: as many columns of at least the card's width as fit.
void ProductInventoryDetail::layOutCards()
{
    // At least 1, so the division works on a positive width even before the widget has a size.
    const int available = std::max(1, m_cardsArea->width());
    // Every column but the last needs the card minimum plus one spacing, so one spacing is added
    // to the available width. Example: width 500 gives 514 / 174 = 2 columns; width 508 gives 522
    // / 174 = 3. The result is then clamped to between 1 and the card count.
    const int columns = std::clamp((available + cardSpacing) / (cardMinimumWidth + cardSpacing), 1, int(std::max<size_t>(1, m_cards.size())));
    // With an unchanged count the cards are already in place.
    if (columns == m_cardColumns)
        return;
    m_cardColumns = columns;
    for (StatCard* c : m_cards)
        m_cardsGrid->removeWidget(c);
    for (int i = 0; i < int(m_cards.size()); ++i)
        m_cardsGrid->addWidget(m_cards[i], i / columns, i % columns);
    // Columns in use stretch equally. An unused column gets no stretch, so fewer columns still
    // fill the width. The bound of 3 covers the three cards setContent makes.
    for (int c = 0; c < 3; ++c)
        m_cardsGrid->setColumnStretch(c, c < columns ? 1 : 0);
}
