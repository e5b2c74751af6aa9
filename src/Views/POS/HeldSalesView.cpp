/*
 * Builds a fixed-size dialog that lists POSWorkspaceModel::heldSales, with a stack that switches
 * between an empty state and a scrolling list of rows. On every heldSalesChanged, updateRows
 * brings the row widgets, keyed by each held sale's id, in line with the model. Row buttons
 * capture only the id and look the sale up when clicked. eventFilter and moveChoice move the
 * keyboard between rows. The sheet emits recallRequested, cancelRequested or closeRequested and
 * never changes the model itself.
 */
#include "Views/POS/HeldSalesView.h"

#include "Components/EmptyStateView.h"
#include "Components/SubmitOnReturn.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Makes a smaller, plain-text caption label. Plain text means a note or detail is never read as
// markup.
QLabel* heldSalesCaption(const QString& text, const QString& name, QPalette::ColorRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(role);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    return label;
}

} // namespace

HeldSalesView::HeldSalesView(POSWorkspaceModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("heldSalesSheet"));
    setWindowTitle(QStringLiteral("Held Sales"));
    setFixedSize(580, 440);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    auto* title = new QLabel(QStringLiteral("Held Sales"), this);
    title->setObjectName(QStringLiteral("heldSalesTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeHeldSalesButton"));
    close->setAutoDefault(false);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(close);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    m_stack = new QStackedWidget(this);
    m_empty = new EmptyStateView(QStringLiteral("pause.circle"), QStringLiteral("No held sales"),
                                 QStringLiteral("Sales you hold from the POS workspace appear here to recall later."), m_stack);
    m_empty->setObjectName(QStringLiteral("heldSalesEmptyState"));
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("heldSalesList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(list);
    m_rowsLayout->setContentsMargins(16, 0, 16, 0);
    m_rowsLayout->setSpacing(0);
    // This stretch keeps the rows at the top. Rows are inserted at their model index, which is
    // always before it, so the stretch stays last.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(list);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_scroll);
    column->addWidget(m_stack, 1);

    connect(close, &QPushButton::clicked, this, &HeldSalesView::closeRequested);
    connect(&m_model, &POSWorkspaceModel::heldSalesChanged, this, &HeldSalesView::updateRows);
    // The rows must exist before the code below looks for the first Recall button.
    updateRows();
    // The newest held sale is chosen when the sheet opens, so Return recalls it at once.
    if (QLayoutItem* first = m_rowsLayout->itemAt(0); first && first->widget())
        if (auto* recall = first->widget()->findChild<QPushButton*>(QStringLiteral("recallHeldSaleButton")))
            recall->setFocus(Qt::OtherFocusReason);
}

// QDialog::reject is not called, so Escape does not hide the dialog on its own. It stays open
// until whoever handles closeRequested closes it.
void HeldSalesView::reject() { emit closeRequested(); }

void HeldSalesView::updateRows()
{
    const RecordTableModel& held = m_model.heldSales();
    const int count = held.rowCount();
    // The cast gives both branches of the conditional one pointer type.
    m_stack->setCurrentWidget(count == 0 ? static_cast<QWidget*>(m_empty) : m_scroll);
    // Every existing row starts in gone, and each listed id takes its row back. For example, rows
    // A and B with the model now at C, A: C is made and inserted at 0, A is already at 1 and stays
    // put, and B is left in gone and removed.
    QHash<QUuid, QWidget*> gone = std::move(m_rows);
    // The moved-from hash is in a valid but unspecified state, so it is cleared before it is
    // filled again.
    m_rows.clear();
    for (int r = 0; r < count; ++r) {
        const QUuid id = held.idAt(r);
        QWidget* row = gone.take(id);
        if (!row)
            row = makeRow(id);
        m_rows.insert(id, row);
        const QModelIndex index = held.index(r, 0);
        // These lookups rely on the object names given in makeRow.
        row->findChild<QLabel*>(QStringLiteral("heldSaleLabel"))->setText(index.data().toString());
        row->findChild<QLabel*>(QStringLiteral("heldSaleDetail"))->setText(index.data(RecordTableModel::DetailRole).toString());
        const QString note = index.data(POSWorkspaceModel::HeldSaleNoteRole).toString();
        auto* noteLabel = row->findChild<QLabel*>(QStringLiteral("heldSaleNote"));
        noteLabel->setText(note);
        // An empty note is hidden so the row does not keep a blank line.
        noteLabel->setVisible(!note.isEmpty());
        row->findChild<QLabel*>(QStringLiteral("heldSaleAmount"))->setText(index.data(POSWorkspaceModel::HeldSaleAmountRole).toString());
        // In the model's order, before the closing stretch; rows already in place stay put.
        if (m_rowsLayout->indexOf(row) != r) {
            // The row is removed first so the layout holds it only once.
            m_rowsLayout->removeWidget(row);
            m_rowsLayout->insertWidget(r, row);
        }
    }
    // A row that went may hold the button that started this: it is taken out now, deleted later.
    for (QWidget* row : std::as_const(gone)) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        // Unparenting takes the row out of the list straight away, not only once deleteLater runs.
        row->setParent(nullptr);
        row->deleteLater();
    }
}

QWidget* HeldSalesView::makeRow(const QUuid& id)
{
    // The row's parent is the list widget inside the scroll area.
    auto* row = new QWidget(m_rowsLayout->parentWidget());
    row->setObjectName(QStringLiteral("heldSaleRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 10, 0, 10);
    h->setSpacing(10);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* label = new QLabel(row);
    label->setObjectName(QStringLiteral("heldSaleLabel"));
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    text->addWidget(label);
    text->addWidget(heldSalesCaption(QString(), QStringLiteral("heldSaleDetail"), QPalette::PlaceholderText, row));
    text->addWidget(heldSalesCaption(QString(), QStringLiteral("heldSaleNote"), QPalette::PlaceholderText, row));
    h->addLayout(text, 1);
    auto* amount = new QLabel(row);
    amount->setObjectName(QStringLiteral("heldSaleAmount"));
    h->addWidget(amount);
    auto* recall = new QPushButton(QStringLiteral("Recall"), row);
    recall->setObjectName(QStringLiteral("recallHeldSaleButton"));
    // With autoDefault off, the dialog's default-button handling leaves Return to the row's
    // SubmitOnReturn.
    recall->setAutoDefault(false);
    QFont prominent = recall->font();
    prominent.setBold(true);
    recall->setFont(prominent);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), row);
    cancel->setObjectName(QStringLiteral("cancelHeldSaleButton"));
    cancel->setAutoDefault(false);
    h->addWidget(recall);
    h->addWidget(cancel);
    // The record is looked up when clicked: the row outlives refreshes.
    connect(recall, &QPushButton::clicked, this, [this, id] { this->recall(id); });
    // The row holding the keyboard is the chosen one: Return recalls it, also from its Cancel.
    for (QPushButton* button : {recall, cancel}) {
        // Both buttons are filtered, so Up and Down work from either one.
        new SubmitOnReturn(button, [this, id] { this->recall(id); });
        button->installEventFilter(this);
    }
    connect(cancel, &QPushButton::clicked, this, [this, id] {
        // If the sale is no longer listed, the lookup fails and nothing is emitted.
        if (HeldSale* held = m_model.heldSale(id))
            emit cancelRequested(held);
    });
    return row;
}

void HeldSalesView::recall(const QUuid& id)
{
    // As with Cancel, a sale that has gone is passed over silently.
    if (HeldSale* held = m_model.heldSale(id))
        emit recallRequested(held);
}

bool HeldSalesView::moveChoice(QWidget* from, int step)
{
    // The button's parent is its row, and its index in the layout is the row's position. Anything
    // else gives -1.
    const int at = m_rowsLayout->indexOf(from->parentWidget());
    if (at < 0)
        return false;
    // Out of range, itemAt returns null, and the closing stretch has no widget. For example, with
    // 3 rows, Down from row 2 reaches the stretch at index 3 and returns false, and Up from row 0
    // asks for index -1.
    QLayoutItem* item = m_rowsLayout->itemAt(at + step);
    QWidget* row = item ? item->widget() : nullptr;
    // Matching the object name moves Recall to Recall and Cancel to Cancel.
    auto* target = row ? row->findChild<QPushButton*>(from->objectName()) : nullptr;
    if (!target)
        return false;
    target->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    m_scroll->ensureWidgetVisible(row, 0, 0);
    return true;
}

bool HeldSalesView::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down go from row to row (and stop at either end) instead of scrolling the list by a line.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The key is consumed even when moveChoice returns false, so at either end the list
            // neither scrolls nor passes the key on.
            moveChoice(static_cast<QWidget*>(watched), key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    // Every other event takes its usual path.
    return QDialog::eventFilter(watched, event);
}
