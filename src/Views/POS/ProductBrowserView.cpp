#include "Views/POS/ProductBrowserView.h"

#include "Components/EmptyStateView.h"
#include "Components/LayoutItems.h"
#include "Components/MnemonicText.h"
#include "Components/PlaceholderWidth.h"
#include "Components/SheetFit.h"
#include "Components/SymbolIcons.h"
#include "Services/AppEnvironment.h"
#include "Utilities/ColorText.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/ProductBrowserModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "Views/POS/ProductTileDelegate.h"
#include "Views/POS/TillFonts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString rgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

// The grid's list view, with its margins settable so the columns stand centred.
class ProductGridListView : public QListView {
public:
    using QListView::QListView;
    void setMargins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }
};


} // namespace

ProductBrowserView::ProductBrowserView(AppEnvironment& environment, SessionStore&, POSViewModel& viewModel, QWidget* parent)
    : QWidget(parent), m_model(new ProductBrowserModel(environment.modelContext(), viewModel, this))
{
    setObjectName(QStringLiteral("productBrowser"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The scan and search field.
    auto* searchBox = new QFrame(this);
    searchBox->setObjectName(QStringLiteral("posSearchBox"));
    searchBox->setStyleSheet(QStringLiteral("QFrame#posSearchBox { background: %1; border-radius: 10px; }")
                                 .arg(rgba(palette().color(QPalette::Text), 0.07)));
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 12, 12, 12);
    auto* scanIcon = new QLabel(searchBox);
    scanIcon->setPixmap(SymbolIcons::pixmap(QStringLiteral("barcode.viewfinder"), 22, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(QStringLiteral("posSearchField"));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("background: transparent;"));
    m_search->setPlaceholderText(QStringLiteral("Scan barcode or search products (Ctrl+F)"));
    m_search->setFont(TillFonts::scaled(m_search->font(), 1.25));
    m_search->setText(viewModel.searchText());
    PlaceholderWidth::keepWhole(m_search);
    m_clear = new QToolButton(searchBox);
    m_clear->setObjectName(QStringLiteral("posSearchClearButton"));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), palette().color(QPalette::PlaceholderText)));
    m_clear->setIconSize(QSize(20, 20));
    m_clear->setVisible(!viewModel.searchText().isEmpty());
    // The clear button is taller than the field: its room is kept, so the box and the tiles
    // below stay where they were as it comes and goes.
    SheetFit::keepRoom(m_clear);
    searchRow->addWidget(scanIcon);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clear);
    auto* searchMargin = new QVBoxLayout;
    searchMargin->setContentsMargins(12, 12, 12, 12);
    searchMargin->addWidget(searchBox);
    column->addLayout(searchMargin);

    connect(m_search, &QLineEdit::textEdited, &viewModel, &POSViewModel::setSearchText);
    connect(m_search, &QLineEdit::returnPressed, this, &ProductBrowserView::submitSearch);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_model->clearSearch();
        focusSearch();
    });
    connect(&viewModel, &POSViewModel::searchTextChanged, this, [this, &viewModel] {
        if (m_search->text() != viewModel.searchText())
            m_search->setText(viewModel.searchText());
        m_clear->setVisible(!viewModel.searchText().isEmpty());
    });

    // The category chips, in a strip that scrolls sideways.
    auto* chipStrip = new QScrollArea(this);
    chipStrip->setObjectName(QStringLiteral("categoryChipStrip"));
    chipStrip->setFrameShape(QFrame::NoFrame);
    chipStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipStrip->setWidgetResizable(true);
    chipStrip->setFocusPolicy(Qt::NoFocus);
    auto* chips = new QWidget(chipStrip);
    chips->setAutoFillBackground(false);
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(12, 0, 12, 10);
    m_chipRow->setSpacing(10);
    chipStrip->setWidget(chips);
    column->addWidget(chipStrip);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    // The grid, or the empty state when nothing passes the filter.
    m_stack = new QStackedWidget(this);
    m_empty = new EmptyStateView(QStringLiteral("magnifyingglass"), QStringLiteral("No products found"),
                                 QStringLiteral("Try a different search term or scan a barcode."), m_stack);
    m_empty->setObjectName(QStringLiteral("productsEmptyState"));
    m_grid = new ProductGridListView(m_stack);
    m_grid->setObjectName(QStringLiteral("productGrid"));
    m_grid->setViewMode(QListView::ListMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setUniformItemSizes(true);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setFrameShape(QFrame::NoFrame);
    // The scan field keeps the keyboard: clicking a tile never takes it away.
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setMouseTracking(true);
    m_grid->viewport()->installEventFilter(this);
    // The columns follow the grid's own width, which it gets after the browser's.
    m_grid->installEventFilter(this);
    m_delegate = new ProductTileDelegate(m_grid);
    // Tiles change in place: a sale that changes stock keeps the grid's scroll and current tile.
    m_grid->setModel(m_model->tiles());
    m_grid->setItemDelegate(m_delegate);
    m_stack->addWidget(m_grid);
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);

    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex& index) {
        Product* p = m_model->productAt(index.row());
        if (!p)
            return;
        m_model->addToCart(p);
        // The search that found the tile is selected, so the next scan or keystroke replaces it
        // instead of being appended. A product sold by measure asks its amount first; the search
        // takes the keyboard when that sheet closes.
        if (!m_model->viewModel().pendingMeasuredProduct())
            focusSearch();
    });
    connect(m_model, &ProductBrowserModel::shownChanged, this, &ProductBrowserView::showProducts);
    connect(m_model, &ProductBrowserModel::chipsChanged, this, &ProductBrowserView::rebuildChips);

    rebuildChips();
    showProducts();
    layOutGrid();
    setFocusProxy(m_search);
}

ProductBrowserView::~ProductBrowserView() = default;

void ProductBrowserView::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    // Also when the field already has the keyboard: what is there is replaced by what comes next.
    m_search->selectAll();
}

void ProductBrowserView::submitSearch()
{
    m_model->submitSearch();
    // Nothing matched and the text stays: selected, so the next scan or keystroke replaces it
    // instead of being appended to it.
    if (!m_search->text().isEmpty())
        m_search->selectAll();
}

QString ProductBrowserView::enterScan(const QString& code)
{
    POSViewModel& viewModel = m_model->viewModel();
    bool said = false;
    const QMetaObject::Connection saying = connect(&viewModel, &POSViewModel::errorMessageChanged, this, [&said] { said = true; });
    m_search->setText(code);
    viewModel.setSearchText(code);
    focusSearch();
    submitSearch();
    disconnect(saying);
    if (said && viewModel.errorMessage())
        return *viewModel.errorMessage();
    if (!viewModel.searchText().isEmpty() && m_model->showsNone())
        return m_empty->title() + QLatin1Char('\n') + m_empty->message();
    return {};
}

void ProductBrowserView::rebuildChips()
{
    // A chip's own click rebuilds them.
    LayoutItems::takeOutAll(*m_chipRow);
    const QColor selectedText = palette().color(QPalette::HighlightedText);
    for (const CategoryChipText& chip : m_model->chips()) {
        auto* button = new QPushButton(MnemonicText::literal(chip.title), m_chipRow->parentWidget());
        button->setObjectName(QStringLiteral("categoryChip"));
        button->setProperty("categoryId", chip.id ? chip.id->toString() : QString());
        button->setCheckable(true);
        const bool selected = m_model->isSelected(chip);
        button->setChecked(selected);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 16px; padding: 10px 16px; font-weight: bold;"
                                             " background: %1; color: %2; }")
                                  .arg(rgba(chip.color, selected ? 0.9 : 0.15), selected ? selectedText.name() : chip.color.name()));
        connect(button, &QPushButton::clicked, this, [this, id = chip.id] {
            m_model->chooseCategory(id);
            // Clicking the chosen chip again keeps it chosen.
            rebuildChips();
            focusSearch();
        });
        m_chipRow->addWidget(button);
    }
    m_chipRow->addStretch(1);
}

void ProductBrowserView::showProducts()
{
    m_stack->setCurrentWidget(m_model->showsNone() ? static_cast<QWidget*>(m_empty) : m_grid);
}

void ProductBrowserView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutGrid();
}

// As many columns as fit at the smallest tile width, each at most the largest, centred.
void ProductBrowserView::layOutGrid()
{
    const int gap = ProductTileDelegate::spacing;
    const int total = std::max(0, m_grid->width() - m_grid->verticalScrollBar()->sizeHint().width());
    // The list starts a new row before a cell that would end on the viewport's last pixel, so the
    // cells are given one pixel less than the viewport has.
    const int inner = std::max(0, total - 1 - 2 * gap);
    const int columns = std::max(1, (inner + gap) / (ProductTileDelegate::minimumTileWidth + gap));
    const int tileWidth =
        std::clamp((inner + gap) / columns - gap, ProductTileDelegate::minimumTileWidth, ProductTileDelegate::maximumTileWidth);
    const int used = columns * (tileWidth + gap);
    const int left = std::max(0, (total - used - 1) / 2);
    m_delegate->setTileWidth(tileWidth);
    m_grid->setGridSize(QSize(tileWidth + gap, ProductTileDelegate::tileHeight + gap));
    static_cast<ProductGridListView*>(m_grid)->setMargins(left, gap / 2, std::max(0, total - left - used - 1), gap / 2);
}

bool ProductBrowserView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        layOutGrid();
    if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const QModelIndex index = m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            m_delegate->setPressedRow(index.isValid() ? index.row() : -1);
            m_grid->viewport()->update();
        } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Leave) {
            m_delegate->setPressedRow(-1);
            m_grid->viewport()->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}
