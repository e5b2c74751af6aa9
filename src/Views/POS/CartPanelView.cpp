/*
 * Builds the point-of-sale cart panel: a header with held sales, cancel and customer buttons, a
 * stack that switches between an empty state and a scrolling list of CartLineRow widgets, a totals
 * block with a sale discount field, and the Hold, No Sale and Pay buttons. Cart changes from
 * POSViewModel and store changes from CartPanelModel both end in refresh, which reads the cart
 * through the model, reuses or rebuilds rows and refills the totals. User actions go either to
 * CartPanelModel or out as signals, and most finish by emitting findProductRequested so the scan
 * field gets the keyboard back. Only one line edit is pending at a time, held in
 * m_editingDiscountLineID or m_editingPriceLineID until its popover applies or cancels.
 */
#include "Views/POS/CartPanelView.h"

#include "Components/ApprovalSheet.h"
#include "Components/EmptyStateView.h"
#include "Components/MnemonicText.h"
#include "Components/SymbolIcons.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/Staff.h"
#include "ViewModels/CartPanelModel.h"
#include "ViewModels/POSViewModel.h"
#include "Views/POS/CartLineRow.h"
#include "Views/POS/CustomerPickerPopover.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A sunken horizontal rule that separates the header, the lines and the totals.
QFrame* cartPanelDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Right-aligned value label; plain text format shows amounts and labels literally, never as rich
// text.
QLabel* cartPanelValue(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A caption drawn in the placeholder colour role, so it reads as muted beside its value.
QLabel* cartPanelLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// With autoDefault off, the button does not become the one Return presses when it takes focus
// inside a dialog.
QPushButton* cartPanelButton(const QString& symbol, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(SymbolIcons::icon(symbol), text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMinimumHeight(36);
    return button;
}

} // namespace

// The model is parented to the view, so it is deleted with it. The steps run in this order:
// layout, popovers, connections, then the first fill of the discount field and a refresh.
CartPanelView::CartPanelView(POSViewModel& viewModel, SessionStore& session, AppEnvironment* environment, QWidget* parent)
    : QWidget(parent), m_model(new CartPanelModel(viewModel, session, environment, this)), m_environment(environment)
{
    setObjectName(QStringLiteral("cartPanel"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // Prices, names, the currency and the staff may be edited on other screens while a sale is open.
    connect(m_model, &CartPanelModel::storeChanged, this, &CartPanelView::refresh);

    // The outer column has no margins or spacing; each section sets its own margins, so the
    // dividers run edge to edge.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Current Sale"), this);
    title->setObjectName(QStringLiteral("cartTitle"));
    QFont headline = title->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.1);
    title->setFont(headline);
    // This button starts with no text; refresh and setHeldSaleCount label it through
    // heldSalesLabel.
    m_heldSales = cartPanelButton(QStringLiteral("pause.circle"), QString(), QStringLiteral("heldSalesButton"), this);
    m_heldSales->setToolTip(QStringLiteral("Recall a held sale (Ctrl+R)"));
    m_cancelSale = new QToolButton(this);
    m_cancelSale->setObjectName(QStringLiteral("cancelSaleButton"));
    m_cancelSale->setIcon(SymbolIcons::icon(QStringLiteral("trash")));
    m_cancelSale->setFixedSize(32, 32);
    m_cancelSale->setAutoRaise(true);
    m_cancelSale->setToolTip(QStringLiteral("Cancel sale"));
    m_cancelSale->setAccessibleName(QStringLiteral("Cancel sale"));
    // The customer button's text is set by showCustomer, which fits it to the panel's width.
    m_customer = cartPanelButton(QStringLiteral("person.crop.circle"), QString(), QStringLiteral("customerButton"), this);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_heldSales);
    header->addWidget(m_cancelSale);
    column->addLayout(header);
    // The customer has a line of its own across the panel: a name with its points is read whole
    // at the smallest window, and choosing one moves none of the header's buttons.
    m_customerRow = new QHBoxLayout;
    m_customerRow->setContentsMargins(12, 0, 12, 12);
    m_customerRow->addWidget(m_customer, 1);
    column->addLayout(m_customerRow);
    column->addWidget(cartPanelDivider(this));
    // The picker is built once here and popped up under the customer button on each click.
    m_customerPicker = new CustomerPickerPopover(m_model->customerPicker(), this);

    // Lines.
    m_linesStack = new QStackedWidget(this);
    m_empty = new EmptyStateView(QStringLiteral("cart"), QStringLiteral("Cart is empty"),
                                 QStringLiteral("Scan a barcode or select a product to start a sale."), m_linesStack);
    m_empty->setObjectName(QStringLiteral("cartEmptyState"));
    m_scroll = new QScrollArea(m_linesStack);
    m_scroll->setObjectName(QStringLiteral("cartLines"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With the horizontal bar off and a resizable widget, rows take the viewport's width instead
    // of scrolling sideways.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsHost = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(8, 0, 8, 0);
    m_rowsLayout->setSpacing(0);
    // The stretch keeps the rows packed at the top. updateRows inserts rows at indices 0 to n-1,
    // so the stretch stays last.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rowsHost);
    m_linesStack->addWidget(m_empty);
    m_linesStack->addWidget(m_scroll);
    column->addWidget(m_linesStack, 1);
    column->addWidget(cartPanelDivider(this));

    // Totals.
    auto* totals = new QWidget(this);
    totals->setObjectName(QStringLiteral("cartTotals"));
    auto* totalsColumn = new QVBoxLayout(totals);
    totalsColumn->setContentsMargins(14, 14, 14, 14);
    totalsColumn->setSpacing(8);
    // Puts a label on the left and a value on the right inside a widget of their own, and returns
    // that widget so a whole row can be hidden.
    const auto summaryRow = [&](QLabel* label, QLabel* value) {
        auto* row = new QWidget(totals);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(label);
        h->addStretch(1);
        h->addWidget(value);
        totalsColumn->addWidget(row);
        return row;
    };
    m_subtotal = cartPanelValue(QStringLiteral("subtotalValue"), totals);
    summaryRow(cartPanelLabel(QStringLiteral("Subtotal"), totals), m_subtotal);
    m_lineDiscounts = cartPanelValue(QStringLiteral("lineDiscountsValue"), totals);
    m_lineDiscountsRow = summaryRow(cartPanelLabel(QStringLiteral("Line Discounts"), totals), m_lineDiscounts);
    m_lineDiscountsRow->setObjectName(QStringLiteral("lineDiscountsRow"));
    // The sale discount is an editable field, not a value label; its text is mirrored with the
    // model in both directions through the connections below.
    m_saleDiscount = new QLineEdit(totals);
    m_saleDiscount->setObjectName(QStringLiteral("saleDiscountField"));
    m_saleDiscount->setPlaceholderText(QStringLiteral("0.00"));
    m_saleDiscount->setFixedWidth(80);
    m_saleDiscount->setAlignment(Qt::AlignRight);
    m_saleDiscount->setAccessibleName(QStringLiteral("Sale Discount"));
    {
        auto* row = new QHBoxLayout;
        row->addWidget(cartPanelLabel(QStringLiteral("Sale Discount"), totals));
        row->addStretch(1);
        row->addWidget(m_saleDiscount);
        totalsColumn->addLayout(row);
    }
    // The points and tax captions start empty; refreshTotals copies them from the model's totals
    // rows, because their wording comes with the row.
    m_pointsLabel = cartPanelLabel(QString(), totals);
    m_pointsLabel->setObjectName(QStringLiteral("pointsLabel"));
    m_points = cartPanelValue(QStringLiteral("pointsValue"), totals);
    m_pointsRow = summaryRow(m_pointsLabel, m_points);
    m_pointsRow->setObjectName(QStringLiteral("pointsRow"));
    m_taxLabel = cartPanelLabel(QString(), totals);
    m_taxLabel->setObjectName(QStringLiteral("taxLabel"));
    m_tax = cartPanelValue(QStringLiteral("taxValue"), totals);
    summaryRow(m_taxLabel, m_tax);
    totalsColumn->addWidget(cartPanelDivider(totals));
    // The total's caption and value share one bold font at 1.3 times the base size.
    auto* totalLabel = new QLabel(QStringLiteral("Total"), totals);
    m_total = cartPanelValue(QStringLiteral("totalValue"), totals);
    QFont big = totalLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    totalLabel->setFont(big);
    m_total->setFont(big);
    summaryRow(totalLabel, m_total);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    m_hold = cartPanelButton(QStringLiteral("pause.circle"), QStringLiteral("Hold (Ctrl+H)"), QStringLiteral("holdButton"), totals);
    m_noSale = cartPanelButton(QStringLiteral("tray.and.arrow.down"), QStringLiteral("No Sale"), QStringLiteral("noSaleButton"), totals);
    m_noSale->setToolTip(QStringLiteral("Open the cash drawer without a sale (recorded in the Audit Log)"));
    m_pay = cartPanelButton(QStringLiteral("creditcard.fill"), QStringLiteral("Pay (Ctrl+↵)"), QStringLiteral("payButton"), totals);
    QFont payFont = m_pay->font();
    payFont.setBold(true);
    m_pay->setFont(payFont);
    // Hold and Pay share the spare width equally; No Sale keeps its natural size.
    buttons->addWidget(m_hold, 1);
    buttons->addWidget(m_noSale, 0);
    buttons->addWidget(m_pay, 1);
    totalsColumn->addLayout(buttons);
    column->addWidget(totals);

    // Popovers of a line.
    m_discountPopover = makePopover(QStringLiteral("lineDiscountPopover"), QStringLiteral("Line Discount"), nullptr, &m_discountField,
                                    QStringLiteral("Amount off"), [this] {
                                        const std::optional<QUuid> id = m_editingDiscountLineID;
                                        m_editingDiscountLineID.reset();
                                        if (id)
                                            m_model->applyLineDiscount(*id, m_discountField->text());
                                    });
    // The price popover also gets a caption, m_usualPrice, which shows the line's usual price.
    m_pricePopover = makePopover(QStringLiteral("pricePopover"), QStringLiteral("Change Price"), &m_usualPrice, &m_priceField,
                                 QStringLiteral("New price each"), [this] {
                                     const std::optional<QUuid> id = m_editingPriceLineID;
                                     m_editingPriceLineID.reset();
                                     if (id)
                                         m_model->applyPriceText(*id, m_priceField->text());
                                 });

    // What opens a sheet or a popover hands the keyboard back when that closes; the rest at once.
    connect(m_heldSales, &QPushButton::clicked, this, &CartPanelView::heldSalesRequested);
    // done emits the cancel signal first, then hands the keyboard to the scan field.
    connect(m_cancelSale, &QToolButton::clicked, this, [this] { done(&CartPanelView::clearRequested); });
    // The picker's closed signal, connected next, returns the keyboard however the picker was
    // dismissed.
    connect(m_customer, &QPushButton::clicked, this, [this] { m_customerPicker->popUp(m_customer); });
    connect(m_customerPicker, &CustomerPickerPopover::closed, this, &CartPanelView::findProductRequested);
    connect(m_hold, &QPushButton::clicked, this, [this] { done(&CartPanelView::holdRequested); });
    connect(m_pay, &QPushButton::clicked, this, &CartPanelView::checkoutRequested);
    // No Sale is handled by the model alone; the view emits nothing for it.
    connect(m_noSale, &QPushButton::clicked, m_model, &CartPanelModel::requestNoSale);
    // textEdited fires only for typing, not for setText, so echoing the model's text back below
    // cannot loop.
    connect(m_saleDiscount, &QLineEdit::textEdited, m_model, &CartPanelModel::setSaleDiscountText);
    // Return and leaving the field both apply; the second does nothing when the amount is the same.
    connect(m_saleDiscount, &QLineEdit::editingFinished, m_model, &CartPanelModel::applySaleDiscount);
    // Return is the cashier done with the discount: back to scanning, unless it waits for approval.
    connect(m_saleDiscount, &QLineEdit::returnPressed, this, [this] {
        m_model->applySaleDiscount();
        // A pending approval request means an ApprovalSheet is about to open, and that sheet
        // returns the keyboard when it finishes.
        if (!m_model->approvalRequest())
            emit findProductRequested();
    });
    // setText runs only when the texts differ, so the cursor and selection of a field being typed
    // in are not reset.
    connect(m_model, &CartPanelModel::saleDiscountTextChanged, this, [this] {
        if (m_saleDiscount->text() != m_model->saleDiscountText())
            m_saleDiscount->setText(m_model->saleDiscountText());
    });
    connect(m_model, &CartPanelModel::approvalRequested, this, &CartPanelView::showApprovalSheet);
    // Every cart change refills the sale discount text from the cart, unless the field has focus,
    // and then redraws the panel.
    connect(&viewModel, &POSViewModel::cartChanged, this, [this] {
        // While the cashier types a sale discount the text is left alone.
        if (!m_saleDiscount->hasFocus())
            m_model->refillSaleDiscountText();
        refresh();
    });

    // The field is filled once here because no cartChanged signal has arrived yet.
    m_saleDiscount->setText(m_model->saleDiscountText());
    setMinimumWidth(360);
    refresh();
}

// All widgets and the model are Qt children, so the default destructor leaves their deletion to
// QObject.
CartPanelView::~CartPanelView() = default;

// Builds a Qt::Popup frame with a heading, an optional caption, a line edit and Cancel and Apply
// buttons, and returns the created widgets through the out-parameters. caption may be null; field
// must not be.
QFrame* CartPanelView::makePopover(const QString& name, const QString& title, QLabel** caption, QLineEdit** field,
                                   const QString& placeholder, const std::function<void()>& apply)
{
    // As a popup it is a top-level window that closes on a click outside, so the open functions
    // place it in global coordinates.
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(name);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* heading = new QLabel(title, popover);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    if (caption) {
        *caption = new QLabel(popover);
        (*caption)->setObjectName(name + QStringLiteral("Caption"));
        (*caption)->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(*caption);
    }
    *field = new QLineEdit(popover);
    (*field)->setObjectName(name + QStringLiteral("Field"));
    (*field)->setPlaceholderText(placeholder);
    (*field)->setFixedWidth(160);
    column->addWidget(*field);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), popover);
    cancel->setObjectName(name + QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    auto* applyButton = new QPushButton(QStringLiteral("Apply"), popover);
    applyButton->setObjectName(name + QStringLiteral("Apply"));
    applyButton->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(applyButton);
    column->addLayout(buttons);
    // Cancel clears both pending IDs because both popovers share this code, so no later apply can
    // act on a cancelled edit.
    connect(cancel, &QPushButton::clicked, popover, [this, popover] {
        m_editingDiscountLineID.reset();
        m_editingPriceLineID.reset();
        popover->hide();
    });
    // Apply and Return both run this: the popover hides first, and then the model change is made.
    const auto run = [popover, apply] {
        popover->hide();
        apply();
    };
    // However it closes (Apply, Cancel, Return, Escape, a click elsewhere), the scan field takes the keyboard.
    popover->installEventFilter(this);
    connect(applyButton, &QPushButton::clicked, popover, run);
    // A cashier at the keyboard applies with Return.
    connect(*field, &QLineEdit::returnPressed, popover, run);
    return popover;
}

// Closes the price popover and drops its pending ID first, so only one line edit is ever open. The
// field is prefilled and fully selected, so typing replaces it. Example: a 400-wide panel and a
// 220-wide popover put it at x = 90; a 900-high panel puts it at y = 300. A popover wider than the
// panel is clamped to x = 0.
void CartPanelView::openDiscountPopover(const QUuid& lineID)
{
    m_editingPriceLineID.reset();
    m_pricePopover->hide();
    m_editingDiscountLineID = lineID;
    m_discountField->setText(m_model->discountTextFor(lineID));
    m_discountField->selectAll();
    m_discountPopover->adjustSize();
    m_discountPopover->move(mapToGlobal(QPoint(std::max(0, (width() - m_discountPopover->width()) / 2), height() / 3)));
    m_discountPopover->show();
    m_discountField->setFocus();
}

// Mirrors openDiscountPopover for the price. The usual-price caption is hidden when the model
// returns empty text for that line.
void CartPanelView::openPricePopover(const QUuid& lineID)
{
    m_editingDiscountLineID.reset();
    m_discountPopover->hide();
    m_editingPriceLineID = lineID;
    m_usualPrice->setText(m_model->usualPriceText(lineID));
    m_usualPrice->setVisible(!m_usualPrice->text().isEmpty());
    m_priceField->setText(m_model->priceTextFor(lineID));
    m_priceField->selectAll();
    m_pricePopover->adjustSize();
    m_pricePopover->move(mapToGlobal(QPoint(std::max(0, (width() - m_pricePopover->width()) / 2), height() / 3)));
    m_pricePopover->show();
    m_priceField->setFocus();
}

// Selecting all lets a shortcut-driven cashier type a new amount over the old one.
void CartPanelView::focusSaleDiscount()
{
    m_saleDiscount->setFocus(Qt::ShortcutFocusReason);
    m_saleDiscount->selectAll();
}

// Takes a pointer to one of this class's signals and emits it, then the focus request, so the
// action's handlers run before the scan field takes the keyboard.
void CartPanelView::done(void (CartPanelView::*action)())
{
    emit(this->*action)();
    emit findProductRequested();
}

// Every Hide of either popover, whatever closed it, sends the keyboard back to the scan field; all
// events still go on to the base class.
bool CartPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && (watched == m_discountPopover || watched == m_pricePopover))
        emit findProductRequested();
    return QWidget::eventFilter(watched, event);
}

// The count is stored so that refresh can relabel the button; an unchanged count returns early
// without touching the text.
void CartPanelView::setHeldSaleCount(int count)
{
    if (m_heldSaleCount == count)
        return;
    m_heldSaleCount = count;
    m_heldSales->setText(CartPanelModel::heldSalesLabel(count));
}

// Redraws the header, enables or disables the sale actions from one model flag, then rebuilds the
// rows and the totals.
void CartPanelView::refresh()
{
    m_heldSales->setText(CartPanelModel::heldSalesLabel(m_heldSaleCount));
    showCustomer();
    const bool acts = m_model->saleActionsEnabled();
    m_cancelSale->setEnabled(acts);
    m_hold->setEnabled(acts);
    m_pay->setEnabled(acts);
    updateRows();
    refreshTotals();
}

// Fits the customer label into the button by elision. The overhead is the button's size hint minus
// its text width, which covers the icon and padding.
void CartPanelView::showCustomer()
{
    const Cart& cart = m_model->viewModel().cart();
    const QString label = CartPanelModel::customerLabel(cart);
    // What the button takes besides its text: its icon and margins; and the row's margins.
    const QFontMetrics metrics = m_customer->fontMetrics();
    // The button's text holds "&&" for each literal "&", as MnemonicText::literal writes it, so it
    // is turned back to measure the text as it is drawn.
    const QString showing = QString(m_customer->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    const int overhead = m_customer->sizeHint().width() - metrics.horizontalAdvance(showing);
    const QMargins rowMargins = m_customerRow->contentsMargins();
    // Example: a panel 360 wide with row margins of 12 and 12 and an overhead of 40 leaves room =
    // 296.
    const int room = width() - rowMargins.left() - rowMargins.right() - overhead;
    QString shown = label;
    // A name too long for the panel gives way, the points stay.
    if (cart.customer() && room > 0 && metrics.horizontalAdvance(label) > room) {
        const QString name = cart.customer()->name();
        const QString rest = label.mid(name.size());
        shown = metrics.elidedText(name, Qt::ElideRight, std::max(0, room - metrics.horizontalAdvance(rest))) + rest;
    }
    // A tooltip with the full label appears only when the text was shortened.
    m_customer->setText(MnemonicText::literal(shown));
    m_customer->setToolTip(shown == label ? QString() : label);
}

// The room for the customer label depends on the panel's width, so each resize fits it again.
void CartPanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showCustomer();
}

void CartPanelView::updateRows()
{
    // A line keeps its row while it is in the cart, so a change costs only the texts that differ
    // and a scan only the new line's row.
    const Cart& cart = m_model->viewModel().cart();
    m_linesStack->setCurrentWidget(cart.lines.empty() ? static_cast<QWidget*>(m_empty) : m_scroll);
    const std::vector<CartLineRowText> texts = m_model->lineRows();
    // Lines whose product does not ask for staff get this empty list, which hides their row's
    // staff picker.
    static const std::vector<StaffMember*> noStaff;
    const std::vector<StaffMember*>& activeStaff = m_model->activeStaff();
    std::vector<CartLineRow*> rows;
    rows.reserve(cart.lines.size());
    // The loop is bounded by both sizes, so if they ever differ only the shorter count of rows is
    // shown.
    for (size_t i = 0; i < cart.lines.size() && i < texts.size(); ++i) {
        const CartLine& line = cart.lines[i];
        const std::vector<StaffMember*>& staff = line.product && line.product->askForStaff() ? activeStaff : noStaff;
        // A reused row is set to null in m_rows, so it cannot be claimed twice and is not deleted
        // below.
        const auto kept = std::find_if(m_rows.begin(), m_rows.end(), [&](CartLineRow* row) { return row && row->lineID() == line.id; });
        // When a row no longer fits, a new one is made and the old one stays in m_rows to be
        // discarded.
        if (kept != m_rows.end() && (*kept)->fits(texts[i], staff)) {
            (*kept)->setTexts(texts[i]);
            rows.push_back(*kept);
            *kept = nullptr;
        } else {
            rows.push_back(makeRow(line.id, texts[i], staff));
        }
    }
    // The rows left over belong to lines that are gone (or now need other controls). One may be
    // the row whose button started this, so it is only taken out now and deleted later.
    for (CartLineRow* row : m_rows) {
        if (!row)
            continue;
        row->hide();
        // Taking the row off m_rowsHost also drops it from the rows layout at once.
        row->setParent(nullptr);
        row->deleteLater();
    }
    m_rows = std::move(rows);
    // The rows in the cart's order, before the closing stretch; rows already in place stay put.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        QLayoutItem* item = m_rowsLayout->itemAt(i);
        if (item && item->widget() == m_rows[size_t(i)])
            continue;
        m_rowsLayout->removeWidget(m_rows[size_t(i)]);
        m_rowsLayout->insertWidget(i, m_rows[size_t(i)]);
    }
}

// Each connection captures the line's ID, not the row's position, so it stays correct as rows are
// reordered. Using this as the context ties the connections to both the view and the row.
CartLineRow* CartPanelView::makeRow(const QUuid& id, const CartLineRowText& text, const std::vector<StaffMember*>& staff)
{
    auto* row = new CartLineRow(id, text, staff, m_rowsHost);
    connect(row, &CartLineRow::incrementRequested, this, [this, id] {
        m_model->increment(id);
        emit findProductRequested();
    });
    connect(row, &CartLineRow::decrementRequested, this, [this, id] {
        m_model->decrement(id);
        emit findProductRequested();
    });
    connect(row, &CartLineRow::removeRequested, this, [this, id] {
        m_model->remove(id);
        emit findProductRequested();
    });
    // Quantity editing is handed to the view model and does not hand the keyboard back here.
    connect(row, &CartLineRow::editQuantityRequested, this, [this, id] { m_model->viewModel().setEditingQuantityLineID(id); });
    connect(row, &CartLineRow::editDiscountRequested, this, [this, id] { openDiscountPopover(id); });
    connect(row, &CartLineRow::editPriceRequested, this, [this, id] { openPricePopover(id); });
    connect(row, &CartLineRow::staffChosen, this, [this, id](StaffMember* member) {
        m_model->chooseStaff(id, member);
        emit findProductRequested();
    });
    return row;
}

// Sorts the model's totals rows by label: exactly "Subtotal", exactly "Line Discounts", anything
// starting with "Points", and everything else into the single tax row, where the last such row
// wins.
void CartPanelView::refreshTotals()
{
    // Rows are shown or hidden only when that changes: each flip lays the totals out again.
    bool lineDiscounts = false;
    bool points = false;
    for (const CartTotalsRow& row : m_model->totalsRows()) {
        if (row.label == QLatin1String("Subtotal")) {
            m_subtotal->setText(row.value);
        } else if (row.label == QLatin1String("Line Discounts")) {
            m_lineDiscounts->setText(row.value);
            lineDiscounts = true;
        } else if (row.label.startsWith(QLatin1String("Points"))) {
            m_pointsLabel->setText(row.label);
            m_points->setText(row.value);
            points = true;
        } else {
            m_taxLabel->setText(row.label);
            m_tax->setText(row.value);
        }
    }
    m_total->setText(m_model->totalText());
    // isVisibleTo(this) compares against the row's own shown state, so the check works even while
    // the panel itself is hidden.
    if (m_lineDiscountsRow->isVisibleTo(this) != lineDiscounts)
        m_lineDiscountsRow->setVisible(lineDiscounts);
    if (m_pointsRow->isVisibleTo(this) != points)
        m_pointsRow->setVisible(points);
}

// The sheet deletes itself on close. Once finished, it clears the model's request and hands the
// keyboard back. open() shows it window-modal and returns at once.
void CartPanelView::showApprovalSheet()
{
    if (!m_model->approvalRequest())
        return;
    auto* sheet = new ApprovalSheet(*m_model->approvalRequest(), m_environment, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, m_model, &CartPanelModel::clearApprovalRequest);
    connect(sheet, &QDialog::finished, this, &CartPanelView::findProductRequested);
    sheet->open();
}
