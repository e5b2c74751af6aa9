/*
 * Builds the detail pane for one purchase order and keeps it in step with a
 * PurchaseOrderDetailViewModel, which this view creates and owns. The pane shows the header
 * (number, status badge, value, supplier, needed-by date, notes), a grid of line rows, a product
 * search with addable suggestions, the received total, the error and print status, the action
 * buttons and the deliveries received. Widgets pass user edits to the view model. The view model's
 * orderChanged leads to one deferred refresh that rereads everything from the view model and the
 * order. Line rows survive refreshes by matching their line, while suggestions and deliveries are
 * rebuilt from nothing each time.
 */
#include "Views/PurchaseOrders/PurchaseOrderDetailView.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/MnemonicText.h"
#include "Components/QuestionFirst.h"
#include "Components/RefusedFieldFocus.h"
#include "Components/SheetFit.h"
#include "Components/SubmitOnReturn.h"
#include "Components/SymbolIcons.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Utilities/Currency.h"
#include "Utilities/Palette.h"
#include "ViewModels/PurchaseOrderDetailViewModel.h"
#include "Views/PurchaseOrders/PurchaseOrderEmailSheet.h"
#include "Views/PurchaseOrders/PurchaseOrderLineRow.h"
#include "Views/PurchaseOrders/PurchaseOrderStatusBadge.h"
#include "Views/PurchaseOrders/ReceivePurchaseOrderSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes an action button with a symbol icon, tinted in the error colour when destructive. Because
// each call to setStyleSheet replaces the one before, a button both prominent and destructive gets
// only the destructive text style.
QPushButton* detailButton(const QString& symbol, const QString& text, const char* name, QWidget* parent, bool prominent = false,
                          bool destructive = false)
{
    auto* b = new QPushButton(SymbolIcons::icon(symbol, destructive ? Palette::error() : QColor()), text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Neither default nor auto-default, so pressing Return in the notes or product search field
    // does not also press an action button.
    b->setDefault(false);
    b->setAutoDefault(false);
    if (prominent)
        b->setStyleSheet(QStringLiteral("font-weight: bold;"));
    if (destructive)
        b->setStyleSheet(Palette::textStyle(Palette::error()));
    return b;
}

// Builds a heading over a grid column: bold, at 85% of the usual size, in placeholder colour. The
// right margin matches the gap the rows leave between cells, so each heading lines up with the
// cells below it.
QLabel* detailHeaderCell(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(0, 0, PurchaseOrderLineRow::columnGap, 0);
    return label;
}

} // namespace

// The view model is parented to this view, so it is destroyed with it. All widgets are built
// before the connections are made, and the closing refresh() fills them in before the view is
// first shown.
PurchaseOrderDetailView::PurchaseOrderDetailView(PurchaseOrder& order, RecordTableModel* stockItems, std::vector<Supplier*> suppliers,
                                                 AppEnvironment* environment, SessionStore* session, QWidget* parent)
    : QWidget(parent),
      m_environment(environment),
      m_session(session),
      m_viewModel(new PurchaseOrderDetailViewModel(order, stockItems, std::move(suppliers), environment, session, this))
{
    setObjectName(QStringLiteral("purchaseOrderDetail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A scroll bar that came with a longer order would narrow every row.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    // Narrow side margins: at the smallest window the lines grid needs the room.
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(14);

    // Header.
    auto* header = new QGroupBox(content);
    auto* headerColumn = new QVBoxLayout(header);
    auto* titleRow = new QHBoxLayout;
    m_number = new QLabel(header);
    m_number->setObjectName(QStringLiteral("orderNumberLabel"));
    QFont big = m_number->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    m_number->setFont(big);
    m_badge = new PurchaseOrderStatusBadge(order, header);
    m_value = new QLabel(header);
    m_value->setObjectName(QStringLiteral("orderValueLabel"));
    m_value->setFont(big);
    titleRow->addWidget(m_number);
    titleRow->addWidget(m_badge);
    // The stretch pushes the order's value to the right edge, away from the number and the badge.
    titleRow->addStretch(1);
    titleRow->addWidget(m_value);
    headerColumn->addLayout(titleRow);
    auto* form = new QFormLayout;
    m_supplierPicker = new QComboBox(header);
    m_supplierPicker->setObjectName(QStringLiteral("supplierPicker"));
    form->addRow(QStringLiteral("Supplier"), m_supplierPicker);
    // The supplier's contact line keeps its room without one, and the date stands beside Needed
    // By, so choosing a supplier or ticking Needed By moves nothing below.
    m_contact = new MessageLabel(header);
    m_contact->setObjectName(QStringLiteral("supplierContactLabel"));
    QFont caption = m_contact->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_contact->setFont(caption);
    m_contact->setColour(palette().color(QPalette::PlaceholderText));
    m_contact->holdLines(1);
    form->addRow(QString(), SheetFit::keptRow(m_contact));
    m_neededBy = new QCheckBox(QStringLiteral("Needed By"), header);
    m_neededBy->setObjectName(QStringLiteral("neededByToggle"));
    m_neededByDate = new QDateEdit(header);
    m_neededByDate->setObjectName(QStringLiteral("neededByDate"));
    m_neededByDate->setCalendarPopup(true);
    m_neededByDate->setAccessibleName(QStringLiteral("Date"));
    SheetFit::keepRoom(m_neededByDate);
    auto* neededByRow = new QHBoxLayout;
    neededByRow->addWidget(m_neededByDate);
    neededByRow->addStretch(1);
    form->addRow(m_neededBy, neededByRow);
    m_notes = new QLineEdit(header);
    m_notes->setObjectName(QStringLiteral("orderNotesField"));
    m_notes->setPlaceholderText(QStringLiteral("Notes for the supplier"));
    // Added without a label, so the notes field spans the whole width of the form.
    form->addRow(m_notes);
    headerColumn->addLayout(form);
    column->addWidget(header);

    // Lines.
    auto* lines = new QGroupBox(QStringLiteral("Lines"), content);
    auto* linesColumn = new QVBoxLayout(lines);
    m_noLines = new QLabel(QStringLiteral("No products yet. Search below to add them."), lines);
    m_noLines->setObjectName(QStringLiteral("noLinesLabel"));
    m_noLines->setForegroundRole(QPalette::PlaceholderText);
    linesColumn->addWidget(m_noLines);
    m_linesGrid = new QWidget(lines);
    m_linesGrid->setObjectName(QStringLiteral("orderLinesGrid"));
    m_linesColumn = new QVBoxLayout(m_linesGrid);
    m_linesColumn->setContentsMargins(0, 0, 0, 0);
    m_linesColumn->setSpacing(4);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(0);
    const QStringList headers{QStringLiteral("Product"), PurchaseOrderDetailViewModel::lineQuantityTitle, QStringLiteral("Received"),
                              PurchaseOrderDetailViewModel::lineCostTitle, QStringLiteral("Amount"), QString()};
    // The product column alone gets stretch factor 1. The other headings take fixed widths later,
    // in alignLineColumns(). The last heading is empty and stands over the column of remove
    // buttons.
    for (int i = 0; i < PurchaseOrderLineRow::columnCount; ++i) {
        m_headerCells[i] = detailHeaderCell(headers[i], m_linesGrid);
        headerRow->addWidget(m_headerCells[i], i == 0 ? 1 : 0);
    }
    // The product heading stands over the rows' product cells: as wide as they are.
    PurchaseOrderLineRow::inProductColumn(m_headerCells[0]);
    headerRow->addStretch(0);
    m_linesColumn->addLayout(headerRow);
    linesColumn->addWidget(m_linesGrid);

    // Shown only while the order is editable (set in refresh()).
    m_addControls = new QWidget(lines);
    auto* addColumn = new QVBoxLayout(m_addControls);
    addColumn->setContentsMargins(0, 6, 0, 0);
    m_productSearch = new QLineEdit(m_addControls);
    m_productSearch->setObjectName(QStringLiteral("addProductField"));
    m_productSearch->setPlaceholderText(QStringLiteral("Add product — type a name, SKU or barcode"));
    m_productSearch->setClearButtonEnabled(true);
    addColumn->addWidget(m_productSearch);
    m_suggestions = new QWidget(m_addControls);
    m_suggestions->setObjectName(QStringLiteral("addableProducts"));
    m_suggestionsColumn = new QVBoxLayout(m_suggestions);
    m_suggestionsColumn->setContentsMargins(0, 0, 0, 0);
    addColumn->addWidget(m_suggestions);
    // The label is left empty here; rebuildSuggestions() sets it, and the button's visibility,
    // from the supplier's low-stock products.
    m_addLowStock = new QPushButton(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle")), QString(), m_addControls);
    m_addLowStock->setObjectName(QStringLiteral("addLowStockButton"));
    m_addLowStock->setAutoDefault(false);
    addColumn->addWidget(m_addLowStock, 0, Qt::AlignLeft);
    linesColumn->addWidget(m_addControls);

    // Shown only while the value received is above zero (set in refresh()).
    m_receivedRow = new QWidget(lines);
    auto* receivedLayout = new QHBoxLayout(m_receivedRow);
    receivedLayout->setContentsMargins(0, 6, 0, 0);
    receivedLayout->addWidget(new QLabel(QStringLiteral("Received so far (at delivered cost)"), m_receivedRow));
    receivedLayout->addStretch(1);
    m_receivedValue = new QLabel(m_receivedRow);
    m_receivedValue->setObjectName(QStringLiteral("receivedSoFarLabel"));
    receivedLayout->addWidget(m_receivedValue);
    linesColumn->addWidget(m_receivedRow);
    column->addWidget(lines);

    // The message and the print's status keep their room, so the actions below stay where they
    // were as either comes and goes. What a line's figure refused stands under that line.
    m_error = new MessageLabel(content);
    m_error->setObjectName(QStringLiteral("orderErrorLabel"));
    m_error->holdLines(2);
    column->addWidget(m_error);
    // What the last print came to: "Printing…", then "Sent to the printer." (a problem is the error).
    auto* printStatus = new MessageLabel(content);
    printStatus->setObjectName(QStringLiteral("orderPrintStatusLabel"));
    printStatus->setFont(caption);
    printStatus->setColour(palette().color(QPalette::PlaceholderText));
    printStatus->holdLines(1);
    column->addWidget(printStatus);
    // The label is the connection's context, so the connection ends if the label is destroyed
    // first.
    connect(m_viewModel, &PurchaseOrderDetailViewModel::printStatusChanged, printStatus,
            [this, printStatus] { printStatus->setMessage(m_viewModel->printStatus()); });

    // Actions.
    auto* actions = new QGroupBox(content);
    auto* actionColumn = new QVBoxLayout(actions);
    auto* row1 = new QHBoxLayout;
    // Row one holds the status changes, row two the document outputs, and row three the ways of
    // ending the order. Save stands alone beneath them.
    m_markSent = detailButton(QStringLiteral("paperplane.fill"), QStringLiteral("Mark as Sent"), "markSentButton", actions, true);
    m_receive = detailButton(QStringLiteral("shippingbox.and.arrow.backward.fill"), QStringLiteral("Receive Delivery…"),
                             "receiveDeliveryButton", actions, true);
    row1->addWidget(m_markSent);
    row1->addWidget(m_receive);
    row1->addStretch(1);
    auto* row2 = new QHBoxLayout;
    m_exportPDF = detailButton(QStringLiteral("doc.richtext"), QStringLiteral("Export PDF"), "exportPDFButton", actions);
    m_print = detailButton(QStringLiteral("printer"), QStringLiteral("Print…"), "printOrderButton", actions);
    m_emailText = detailButton(QStringLiteral("envelope"), QStringLiteral("Email Text…"), "emailTextButton", actions);
    row2->addWidget(m_exportPDF);
    row2->addWidget(m_print);
    row2->addWidget(m_emailText);
    row2->addStretch(1);
    auto* row3 = new QHBoxLayout;
    m_closeShort = detailButton(QStringLiteral("checkmark.seal"), QStringLiteral("Close Order — Nothing More Coming"), "closeOrderButton", actions);
    m_cancel = detailButton(QStringLiteral("xmark.circle"), QStringLiteral("Cancel Order"), "cancelOrderButton", actions, false, true);
    m_delete = detailButton(QStringLiteral("trash"), QStringLiteral("Delete Order"), "deleteOrderButton", actions, false, true);
    row3->addWidget(m_closeShort);
    row3->addWidget(m_cancel);
    row3->addWidget(m_delete);
    row3->addStretch(1);
    // detailButton always sets an icon, so Save's icon is cleared afterwards to leave a text-only
    // button.
    m_save = detailButton(QStringLiteral("checkmark"), QStringLiteral("Save"), "saveOrderButton", actions, true);
    m_save->setIcon(QIcon());
    actionColumn->addLayout(row1);
    actionColumn->addLayout(row2);
    actionColumn->addLayout(row3);
    actionColumn->addWidget(m_save);
    column->addWidget(actions);

    // Hidden while the order has no deliveries (set in rebuildDeliveries()).
    m_deliveriesSection = new QGroupBox(QStringLiteral("Deliveries Received"), content);
    m_deliveriesSection->setObjectName(QStringLiteral("deliveriesSection"));
    m_deliveriesColumn = new QVBoxLayout(m_deliveriesSection);
    column->addWidget(m_deliveriesSection);
    // The stretch keeps the sections packed at the top when they are shorter than the scroll area.
    column->addStretch(1);

    // activated fires only for a choice the user makes. The clear, addItems and setCurrentIndex
    // calls in refresh() therefore never reach chooseSupplier.
    connect(m_supplierPicker, &QComboBox::activated, m_viewModel, &PurchaseOrderDetailViewModel::chooseSupplier);
    // clicked, not toggled, so the setChecked call in refresh() is not sent back to the view
    // model.
    connect(m_neededBy, &QCheckBox::clicked, m_viewModel, &PurchaseOrderDetailViewModel::setNeededBy);
    // Changes are dropped while Needed By is unticked. refresh() also blocks this signal while it
    // sets the date, so only dates the user picks reach setNeededByDay.
    connect(m_neededByDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_viewModel->hasNeededBy())
            m_viewModel->setNeededByDay(d);
    });
    // textEdited fires only for typing. The setText call in refresh() is therefore not echoed back
    // as an edit.
    connect(m_notes, &QLineEdit::textEdited, m_viewModel, &PurchaseOrderDetailViewModel::setNotes);
    connect(m_notes, &QLineEdit::returnPressed, m_viewModel, &PurchaseOrderDetailViewModel::submitNotes);
    // textChanged also fires for the programmatic setText in the searchChanged handler, so both
    // directions carry the same text.
    connect(m_productSearch, &QLineEdit::textChanged, m_viewModel, &PurchaseOrderDetailViewModel::setProductSearch);
    // Return adds the product when the search finds only one, as its Add button would.
    new SubmitOnReturn(m_productSearch, [this] { m_viewModel->addSoleProduct(); });
    // A change to the search rebuilds only the suggestions, not the whole pane. The text is
    // written back only when it differs, so what is being typed, and the cursor, stay put.
    connect(m_viewModel, &PurchaseOrderDetailViewModel::searchChanged, this, [this] {
        if (m_productSearch->text() != m_viewModel->productSearch())
            m_productSearch->setText(m_viewModel->productSearch());
        rebuildSuggestions();
    });
    connect(m_addLowStock, &QPushButton::clicked, m_viewModel, &PurchaseOrderDetailViewModel::addLowStock);
    connect(m_markSent, &QPushButton::clicked, m_viewModel, &PurchaseOrderDetailViewModel::markSent);
    connect(m_receive, &QPushButton::clicked, this, &PurchaseOrderDetailView::showReceiveSheet);
    connect(m_exportPDF, &QPushButton::clicked, this, &PurchaseOrderDetailView::exportPDF);
    connect(m_print, &QPushButton::clicked, this, &PurchaseOrderDetailView::printOrder);
    connect(m_emailText, &QPushButton::clicked, this, &PurchaseOrderDetailView::showEmailSheet);
    // Closing short is confirmed with a non-destructive button and a "Keep Waiting" choice.
    // Whatever the answer, the view stays open.
    connect(m_closeShort, &QPushButton::clicked, this, [this] {
        if (confirm(m_viewModel->closeTitle(),
                    QStringLiteral("Use this when the rest of the order isn't coming. What arrived stays in stock; the order is marked "
                                   "Received (closed short)."),
                    QStringLiteral("Close Order"), false, QStringLiteral("Keep Waiting")))
            m_viewModel->closeShort();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (confirm(m_viewModel->cancelTitle(),
                    QStringLiteral("The order stays in the list as Cancelled. Nothing has been received on it, so stock doesn't change."),
                    QStringLiteral("Cancel Order"), true, QStringLiteral("Keep Order")))
            m_viewModel->cancel();
    });
    // The && makes sure deleteOrder() runs only after confirmation, and done is emitted only if
    // the delete succeeded.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (confirm(m_viewModel->deleteTitle(), QStringLiteral("This can't be undone. Stock and past deliveries aren't affected."),
                    QStringLiteral("Delete"), true)
            && m_viewModel->deleteOrder())
            emit done();
    });
    // On a failed save, done is not emitted and the pane stays open on the order.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_viewModel->save())
            emit done();
    });
    // Goes through scheduleRefresh() rather than refresh(), so several changes from one action
    // cost a single rebuild.
    connect(m_viewModel, &PurchaseOrderDetailViewModel::orderChanged, this, &PurchaseOrderDetailView::scheduleRefresh);
    connect(m_viewModel, &PurchaseOrderDetailViewModel::errorChanged, this, [this] { m_error->setMessage(m_viewModel->bandMessage()); });
    // A refused leave moves focus to the line field the view model names.
    connect(m_viewModel, &PurchaseOrderDetailViewModel::leaveRefused, this, &PurchaseOrderDetailView::focusRefusedField);
    // What the lines show besides comes and goes with what is done to the order here (a supplier
    // with products running low, Mark as Sent, a delivery): each keeps its room while the order is
    // shown and could still bring it, so the actions below stay where they were.
    SheetFit::keepRoom(m_addLowStock);
    // Which widgets keep their room is decided once, from the order's state when the view is
    // built. Later refreshes only show or hide them within that room.
    if (order.isEditable())
        SheetFit::keepRoom(m_addControls);
    if (order.isEditable() || order.canReceive())
        SheetFit::keepRoom(m_receivedRow);
    // Mark as Sent's room too, so Receive Delivery… does not slide under the hand that sent it.
    if (order.status() == PurchaseOrderStatus::draft)
        SheetFit::keepRoom(m_markSent);
    // Runs synchronously, so every widget holds the order's values before the view appears.
    refresh();
}

PurchaseOrder& PurchaseOrderDetailView::order() const
{
    return m_viewModel->order();
}

ReceivePurchaseOrderSheet* PurchaseOrderDetailView::receiveSheet() const
{
    return m_receiveSheet;
}

PurchaseOrderEmailSheet* PurchaseOrderDetailView::emailSheet() const
{
    return m_emailSheet;
}

// Hands the new supplier list to the view model. Any redraw comes through the view model's
// signals.
void PurchaseOrderDetailView::storeChanged(std::vector<Supplier*> suppliers)
{
    m_viewModel->storeChanged(std::move(suppliers));
}

// The flag stays set until the zero-delay timer fires. If orderChanged arrives three times before
// control returns to the event loop, only the first queues a timer, and refresh() runs once. The
// timer takes this as its context, so it is dropped if the view is destroyed first.
void PurchaseOrderDetailView::scheduleRefresh()
{
    // Coalesced, and never inside the row or button whose action changed the order.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshScheduled = false;
        refresh();
    });
}

void PurchaseOrderDetailView::refresh()
{
    // A deleted order leaves the widgets as they were. The delete action emits done, so the view
    // is not expected to stay.
    PurchaseOrder& order = m_viewModel->order();
    if (order.isDeleted())
        return;
    m_number->setText(order.number());
    m_badge->setOrder(order);
    m_value->setText(m_viewModel->valueText());

    // The picker is refilled on every refresh so it follows supplier changes from the store.
    m_supplierPicker->clear();
    m_supplierPicker->addItems(m_viewModel->supplierChoices());
    m_supplierPicker->setCurrentIndex(m_viewModel->supplierIndex());
    m_supplierPicker->setEnabled(m_viewModel->supplierEditable());
    m_contact->setMessage(m_viewModel->contactLine());
    m_neededBy->setChecked(m_viewModel->hasNeededBy());
    {
        // Blocks dateChanged so setting the stored date is not sent back as setNeededByDay.
        const QSignalBlocker block(m_neededByDate);
        m_neededByDate->setDate(m_viewModel->neededByDay());
    }
    m_neededByDate->setVisible(m_viewModel->hasNeededBy());
    // While the field has focus its text is left alone, so a refresh caused elsewhere cannot
    // overwrite notes still being typed.
    if (!m_notes->hasFocus() && m_notes->text() != order.notes()) {
        m_notes->setText(order.notes());
        // Notes longer than the field show from their start.
        m_notes->setCursorPosition(0);
    }

    rebuildLines();
    m_addControls->setVisible(order.isEditable());
    rebuildSuggestions();
    m_receivedRow->setVisible(m_viewModel->receivedValue() > 0);
    // The received value is formatted with the "₵" symbol.
    m_receivedValue->setText(Currency::format(m_viewModel->receivedValue(), QStringLiteral("₵")));
    m_error->setMessage(m_viewModel->bandMessage());

    // While actions.needsLines holds, the five status and document buttons stay visible but
    // disabled. Visibility comes separately from the other flags.
    const auto actions = m_viewModel->actions();
    m_markSent->setVisible(actions.markSent);
    m_receive->setVisible(actions.receive);
    for (QPushButton* b : {m_markSent, m_receive, m_exportPDF, m_print, m_emailText})
        b->setEnabled(!actions.needsLines);
    m_closeShort->setVisible(actions.closeShort);
    m_cancel->setVisible(actions.cancel);
    m_delete->setVisible(actions.deleteOrder);
    rebuildDeliveries();
}

// The first pass takes rows whose line is gone off the layout and hides them at once, because
// deleteLater frees them only later. The second pass walks the sorted lines, reuses each matching
// row or creates one, and re-adds it at the end of the layout. The layout order then follows
// sortedLines, and the heading row stays first. Example: rows for A, B and C, with B removed and D
// sorting between A and C, end as A, D, C, with B's row deleted.
void PurchaseOrderDetailView::rebuildLines()
{
    PurchaseOrder& order = m_viewModel->order();
    const std::vector<PurchaseOrderLine*> lines = order.sortedLines();
    m_noLines->setVisible(lines.empty());
    m_linesGrid->setVisible(!lines.empty());
    // Rows of lines still on the order stay, with what is being typed in them.
    std::vector<PurchaseOrderLineRow*> kept;
    for (PurchaseOrderLineRow* row : m_rows) {
        if (std::find(lines.begin(), lines.end(), &row->line()) == lines.end()) {
            m_linesColumn->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
    }
    for (PurchaseOrderLine* line : lines) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [line](PurchaseOrderLineRow* r) { return &r->line() == line; });
        PurchaseOrderLineRow* row = nullptr;
        if (it != m_rows.end()) {
            row = *it;
            row->refresh(order.isEditable());
            m_linesColumn->removeWidget(row);
        } else {
            row = new PurchaseOrderLineRow(*line, *m_viewModel, order.isEditable(), m_linesGrid);
            // Connected only when the row is created, so a reused row is never connected twice.
            connect(row, &PurchaseOrderLineRow::removeRequested, this, [this](PurchaseOrderLine* l) { m_viewModel->removeLine(*l); });
        }
        m_linesColumn->addWidget(row);
        kept.push_back(row);
    }
    // Rows whose line is gone are not in kept, so they drop out of m_rows here.
    m_rows = kept;
    // Runs after every rebuild, because added or changed rows can want wider columns.
    alignLineColumns();
}

// Finds the row whose line id matches the refused record and focuses the named field in it. If no
// row matches, or nothing was refused, focus stays where it was.
void PurchaseOrderDetailView::focusRefusedField()
{
    const auto refused = m_viewModel->refusedField();
    if (!refused)
        return;
    for (PurchaseOrderLineRow* row : m_rows)
        if (row->line().id() == refused->record)
            RefusedFieldFocus::give(row->field(refused->name));
}

// Column 0, the product, is skipped because it stretches. Every other column takes the widest of
// its heading and all rows' wanted widths, and that width is then fixed on the heading and on
// every row. Example: a quantity heading of 60 with rows wanting 48 and 72 gives 72 throughout.
void PurchaseOrderDetailView::alignLineColumns()
{
    PurchaseOrderLineRow::ColumnWidths widths{};
    for (int c = 1; c < PurchaseOrderLineRow::columnCount; ++c)
        widths[c] = m_headerCells[c]->sizeHint().width();
    for (const PurchaseOrderLineRow* row : m_rows) {
        const PurchaseOrderLineRow::ColumnWidths wanted = row->wantedWidths();
        for (int c = 1; c < PurchaseOrderLineRow::columnCount; ++c)
            widths[c] = std::max(widths[c], wanted[c]);
    }
    for (int c = 1; c < PurchaseOrderLineRow::columnCount; ++c)
        m_headerCells[c]->setFixedWidth(widths[c]);
    for (PurchaseOrderLineRow* row : m_rows)
        row->setColumnWidths(widths);
}

// takeAt(0) runs until the layout is empty, taking every old suggestion. Each widget is hidden now
// and deleted later, so an Add button whose click led here is not destroyed while its signal is
// still being delivered.
void PurchaseOrderDetailView::rebuildSuggestions()
{
    while (QLayoutItem* item = m_suggestionsColumn->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (Product* product : m_viewModel->addableProducts()) {
        auto* row = new QWidget(m_suggestions);
        row->setObjectName(QStringLiteral("addableProductRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = new QLabel(product->name(), row);
        // Plain text, so a product name is never read as markup.
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        texts->addWidget(new CaptionLabel(PurchaseOrderDetailViewModel::addableProductDetail(*product), row));
        layout->addLayout(texts, 1);
        auto* add = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("Add"), row);
        add->setObjectName(QStringLiteral("addProductButton"));
        add->setAutoDefault(false);
        // The product name in the accessible name tells the Add buttons apart.
        add->setAccessibleName(QStringLiteral("Add ") + product->name());
        layout->addWidget(add);
        // Each Add button adds the product its row was built for.
        connect(add, &QPushButton::clicked, this, [this, product] { m_viewModel->addProduct(*product); });
        m_suggestionsColumn->addWidget(row);
    }
    // The button shows only for an editable order whose supplier has products running low. Its
    // text is set only while it is shown.
    const bool lowStock = m_viewModel->order().isEditable() && !m_viewModel->supplierLowStock().empty();
    m_addLowStock->setVisible(lowStock);
    if (lowStock)
        m_addLowStock->setText(MnemonicText::literal(m_viewModel->lowStockButtonTitle()));
}

// Rebuilt from nothing on every refresh. The section is hidden when the view model reports no
// deliveries.
void PurchaseOrderDetailView::rebuildDeliveries()
{
    while (QLayoutItem* item = m_deliveriesColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const auto rows = m_viewModel->deliveries();
    m_deliveriesSection->setVisible(!rows.empty());
    for (const auto& delivery : rows) {
        auto* row = new QWidget(m_deliveriesSection);
        row->setObjectName(QStringLiteral("deliveryRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* left = new QVBoxLayout;
        left->setSpacing(1);
        auto* title = new QLabel(delivery.title, row);
        title->setObjectName(QStringLiteral("deliveryTitle"));
        title->setTextFormat(Qt::PlainText);
        // A long product name or cost line wraps rather than widening the detail past the smallest window.
        title->setWordWrap(true);
        left->addWidget(title);
        // The cost line is optional and appears in the accent colour only when the delivery
        // carries one.
        if (delivery.costLine) {
            auto* cost = new QLabel(*delivery.costLine, row);
            cost->setObjectName(QStringLiteral("deliveryCostLine"));
            cost->setWordWrap(true);
            cost->setStyleSheet(Palette::textStyle(Palette::accent()));
            left->addWidget(cost);
        }
        layout->addLayout(left, 1);
        auto* detail = new CaptionLabel(delivery.detail, row);
        // The detail caption does not wrap. It sits at the top beside the title column, which
        // wraps instead.
        detail->setWordWrap(false);
        layout->addWidget(detail, 0, Qt::AlignTop);
        m_deliveriesColumn->addWidget(row);
    }
}

// Uses the environment's message presenter, or passes null when there is no environment.
bool PurchaseOrderDetailView::confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive,
                                      const QString& cancelLabel)
{
    return QuestionFirst::confirm(m_environment ? m_environment->messagePresenter() : nullptr, title, message, confirmLabel, destructive,
                                  cancelLabel);
}

// Returns silently when there is no environment, no file dialogs, or no chosen file. The suggested
// name is the document name plus ".pdf". A message appears only when the export returned true and
// a presenter exists, and it names just the file: choosing PO-1042.pdf shows "Saved PO-1042.pdf."
void PurchaseOrderDetailView::exportPDF()
{
    FileDialogs* dialogs = m_environment ? m_environment->fileDialogs() : nullptr;
    if (!dialogs)
        return;
    const std::optional<QString> path = dialogs->chooseFileToSave(QStringLiteral("Export PDF"), m_viewModel->documentName() + QStringLiteral(".pdf"),
                                                                  {QStringLiteral("PDF files (*.pdf)")});
    if (!path)
        return;
    if (m_viewModel->exportPDF(*path) && m_environment->messagePresenter())
        m_environment->messagePresenter()->showMessage(QStringLiteral("Export PDF"),
                                                       QStringLiteral("Saved ") + QFileInfo(*path).fileName() + QLatin1Char('.'));
}

void PurchaseOrderDetailView::printOrder()
{
    // Progress and the result come back through printStatusChanged into the print status label.
    m_viewModel->printOrder();
}

// Only one receive sheet at a time: a second click while it is open does nothing. The sheet
// deletes itself on close, and its finished signal schedules a refresh so the received figures
// show. open() returns at once.
void PurchaseOrderDetailView::showReceiveSheet()
{
    if (m_receiveSheet)
        return;
    m_receiveSheet = new ReceivePurchaseOrderSheet(m_viewModel->order(), m_environment, m_session, this);
    m_receiveSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_receiveSheet, &QDialog::finished, this, [this] { scheduleRefresh(); });
    m_receiveSheet->open();
}

// Only one email sheet at a time, and the email text is taken from the view model when the sheet
// opens. Unlike the receive sheet, it schedules no refresh when it closes.
void PurchaseOrderDetailView::showEmailSheet()
{
    if (m_emailSheet)
        return;
    m_emailSheet = new PurchaseOrderEmailSheet(m_viewModel->order(), m_viewModel->emailText(), m_environment, this);
    m_emailSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_emailSheet->open();
}
