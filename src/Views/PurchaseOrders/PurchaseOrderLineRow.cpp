/*
 * Builds one row of the order's lines grid and keeps it in step with its line and the detail's
 * view model. Each user edit in the quantity or cost field goes to the view model as text. Return
 * in either field, or the focus moving to a widget outside both, commits the line, and the row
 * then re-reads the record. The editable flag decides whether figures show as labels or fields,
 * and whether the remove button and message appear. The grid's owner aligns columns by collecting
 * wantedWidths from every row and passing the common widths to setColumnWidths. An event filter on
 * the product cell keeps the message starting at that cell's right edge.
 */
#include "Views/PurchaseOrders/PurchaseOrderLineRow.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/SymbolIcons.h"
#include "Models/PurchaseOrder.h"
#include "Models/Quantity.h"
#include "Utilities/Currency.h"
#include "Utilities/Palette.h"
#include "ViewModels/PurchaseOrderDetailViewModel.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Reads the line's raw unit through Enums::fromRaw, passing each as the fallback value.
SellingUnit lineRowUnit(const PurchaseOrderLine& line) { return Enums::fromRaw(line.sellingUnitRaw(), SellingUnit::each); }

// The figure labels use a monospace face, so digits line up from row to row within a column.
QLabel* lineRowFigure(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setStyleHint(QFont::Monospace);
    f.setFamily(QStringLiteral("DejaVu Sans Mono"));
    label->setFont(f);
    return label;
}

} // namespace

PurchaseOrderLineRow::PurchaseOrderLineRow(PurchaseOrderLine& line, PurchaseOrderDetailViewModel& viewModel, bool editable, QWidget* parent)
    : QWidget(parent), m_line(line), m_viewModel(viewModel), m_editable(editable)
{
    setObjectName(QStringLiteral("purchaseOrderLineRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row);

    auto* product = new QWidget(this);
    inProductColumn(product);
    auto* productColumn = new QVBoxLayout(product);
    // The right margin of each cell is the column gap, so the gap is counted in the width the cell
    // asks for in wantedWidths.
    productColumn->setContentsMargins(0, 0, columnGap, 0);
    productColumn->setSpacing(1);
    auto* name = new QLabel(line.productName(), product);
    name->setObjectName(QStringLiteral("lineProductName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    auto* sku = new CaptionLabel(line.sku(), product);
    sku->setObjectName(QStringLiteral("lineSku"));
    productColumn->addWidget(name);
    productColumn->addWidget(sku);
    // A stretch of 1 gives the product cell the room the fixed-width figure cells leave, within
    // the bounds set by inProductColumn. Top alignment keeps a wrapped name starting level with
    // the figures.
    row->addWidget(product, 1, Qt::AlignTop);

    auto* ordered = new QWidget(this);
    auto* orderedRow = new QHBoxLayout(ordered);
    orderedRow->setContentsMargins(0, 0, columnGap, 0);
    orderedRow->setSpacing(4);
    // The label and the field share one cell; refresh shows one or the other depending on
    // editability.
    m_ordered = lineRowFigure(ordered, "lineOrderedLabel");
    m_quantityField = new QLineEdit(ordered);
    m_quantityField->setObjectName(QStringLiteral("lineQuantityField"));
    m_quantityField->setFixedWidth(64);
    m_quantityField->setAlignment(Qt::AlignRight);
    m_unit = new CaptionLabel(SellingUnits::shortName(lineRowUnit(line)), ordered);
    m_unit->setObjectName(QStringLiteral("lineUnitLabel"));
    orderedRow->addWidget(m_ordered);
    orderedRow->addWidget(m_quantityField);
    orderedRow->addWidget(m_unit);
    orderedRow->addStretch(1);
    row->addWidget(ordered);

    m_received = lineRowFigure(this, "lineReceivedLabel");
    m_received->setContentsMargins(0, 0, columnGap, 0);
    row->addWidget(m_received);

    auto* cost = new QWidget(this);
    auto* costRow = new QHBoxLayout(cost);
    costRow->setContentsMargins(0, 0, columnGap, 0);
    m_cost = lineRowFigure(cost, "lineCostLabel");
    m_costField = new QLineEdit(cost);
    m_costField->setObjectName(QStringLiteral("lineCostField"));
    m_costField->setFixedWidth(72);
    m_costField->setAlignment(Qt::AlignRight);
    costRow->addWidget(m_cost);
    costRow->addWidget(m_costField);
    costRow->addStretch(1);
    row->addWidget(cost);

    m_amount = lineRowFigure(this, "lineAmountLabel");
    m_amount->setContentsMargins(0, 0, columnGap, 0);
    row->addWidget(m_amount);

    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("removeLineButton"));
    m_remove->setIcon(SymbolIcons::icon(QStringLiteral("minus.circle.fill"), Palette::error()));
    m_remove->setAutoRaise(true);
    m_remove->setToolTip(QStringLiteral("Remove from the order"));
    m_remove->setAccessibleName(QStringLiteral("Remove from the order"));
    row->addWidget(m_remove);
    row->addStretch(0);
    // The order matches the grid's columns, so index 0 is the product cell, which wantedWidths and
    // setColumnWidths skip.
    m_cells = {product, ordered, m_received, cost, m_amount, m_remove};

    // What a figure refused stands right under the figures, in room the line keeps while it may
    // be edited here: its text starts where the product's cell ends (see eventFilter()).
    m_message = MessageLabel::forField(QStringLiteral("orderLineMessage"), this);
    // Decided only when the row is built: refresh never calls holdLines, so a row built read-only
    // keeps no room for a message later.
    if (!editable)
        m_message->holdLines(0);
    column->addWidget(m_message);
    // Watching the product cell's resizes and moves lets eventFilter re-indent the message.
    product->installEventFilter(this);

    // textEdited fires only for user edits, so the setText calls in refresh do not send text back
    // to the view model.
    connect(m_quantityField, &QLineEdit::textEdited, this, [this](const QString& t) { m_viewModel.typeLineQuantity(m_line, t); });
    connect(m_costField, &QLineEdit::textEdited, this, [this](const QString& t) { m_viewModel.typeLineCost(m_line, t); });
    connect(m_quantityField, &QLineEdit::returnPressed, this, &PurchaseOrderLineRow::commit);
    connect(m_costField, &QLineEdit::returnPressed, this, &PurchaseOrderLineRow::commit);
    // The row only reports the request with its line; removing the line is left to whoever handles
    // the signal.
    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(&m_line); });
    // Every row hears every focus change in the application; onFocusChanged filters for this row's
    // own fields.
    connect(qApp, &QApplication::focusChanged, this, &PurchaseOrderLineRow::onFocusChanged);
    refresh(editable);
}

void PurchaseOrderLineRow::inProductColumn(QWidget* cell)
{
    // The product column stays between 88 and 320 pixels wide.
    cell->setMinimumWidth(productMinimumWidth);
    cell->setMaximumWidth(productMaximumWidth);
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PurchaseOrderLineRow::refresh(bool editable)
{
    // Stored so that commit and onFocusChanged know whether the row currently accepts edits.
    m_editable = editable;
    const SellingUnit unit = lineRowUnit(m_line);
    const QString cedi = QStringLiteral("₵");
    m_ordered->setText(Quantity::format(m_line.quantityOrdered(), unit));
    m_received->setText(Quantity::format(m_line.quantityReceived(), unit));
    QColor receivedTone = palette().color(QPalette::PlaceholderText);
    // Received at or above ordered is green, some but less is orange, and none stays placeholder
    // grey. For example, 10 ordered with 4 received gives warning, while 0 ordered with 0 received
    // counts as fully received.
    if (m_line.quantityReceived() >= m_line.quantityOrdered())
        receivedTone = Palette::success();
    else if (m_line.quantityReceived() > 0)
        receivedTone = Palette::warning();
    m_received->setStyleSheet(Palette::textStyle(receivedTone));
    m_cost->setText(Currency::format(m_line.unitCost(), cedi));
    m_amount->setText(Currency::format(m_line.orderedValue(), cedi));
    // What is being typed is the view model's already: only a change from elsewhere is written.
    for (const auto& [field, text] : {std::pair{m_quantityField, m_viewModel.lineQuantityText(m_line)},
                                      std::pair{m_costField, m_viewModel.lineCostText(m_line)}})
        if (field->text() != text)
            field->setText(text);
    // An editable row shows the fields in place of the ordered and cost labels; a read-only row
    // shows only the labels.
    m_ordered->setVisible(!editable);
    m_quantityField->setVisible(editable);
    // A product sold each has no unit text, and no room is kept for one.
    m_unit->setVisible(editable && !m_unit->text().isEmpty());
    m_cost->setVisible(!editable);
    m_costField->setVisible(editable);
    m_remove->setVisible(editable);
    // A read-only row clears the message even if the view model still holds one for this line.
    m_message->setMessage(editable ? m_viewModel.lineMessage(m_line) : QString());
}

PurchaseOrderLineRow::ColumnWidths PurchaseOrderLineRow::wantedWidths() const
{
    ColumnWidths widths{};
    // The loop starts at 1, so the product entry stays 0. A hidden cell, such as remove on a
    // read-only row, also asks for 0.
    for (int c = 1; c < columnCount; ++c)
        widths[c] = m_cells[c]->isHidden() ? 0 : m_cells[c]->sizeHint().width();
    return widths;
}

void PurchaseOrderLineRow::setColumnWidths(const ColumnWidths& widths)
{
    // Column 0 is skipped, so the product cell keeps the bounds and stretch that its row layout
    // gives it.
    for (int c = 1; c < columnCount; ++c)
        m_cells[c]->setFixedWidth(widths[c]);
}

bool PurchaseOrderLineRow::eventFilter(QObject* watched, QEvent* event)
{
    // The product's cell takes what room the figures leave: the message follows where it ends.
    if (watched == m_cells[0] && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        m_message->setContentsMargins(m_cells[0]->geometry().right() + 1, 0, 0, 0);
    return QWidget::eventFilter(watched, event);
}

void PurchaseOrderLineRow::commit()
{
    // A line removed a moment ago has nothing left to change.
    if (!m_editable || m_line.isDeleted())
        return;
    // After commitLine the line is checked again, because it may now be deleted, and in that case
    // there is nothing to refresh.
    m_viewModel.commitLine(m_line);
    // Stored or refused by now: show what the record holds, or the text refused.
    if (!m_line.isDeleted())
        refresh(m_editable);
}

QWidget* PurchaseOrderLineRow::field(const QString& name) const
{
    // Maps the view model's field names to this row's widgets; any other name gives null.
    if (name == PurchaseOrderDetailViewModel::lineQuantityField)
        return m_quantityField;
    if (name == PurchaseOrderDetailViewModel::lineCostField)
        return m_costField;
    return nullptr;
}

void PurchaseOrderLineRow::onFocusChanged(QWidget* old, QWidget* now)
{
    // Moving between the quantity and cost fields of the same row does not commit. Only focus
    // leaving both fields commits, and only in the row that owned the old widget.
    const auto inRow = [this](QWidget* w) { return w == m_quantityField || w == m_costField; };
    if (inRow(old) && !inRow(now))
        commit();
}
