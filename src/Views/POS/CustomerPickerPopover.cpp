#include "Views/POS/CustomerPickerPopover.h"

#include "Components/SheetFit.h"
#include "Components/SubmitOnReturn.h"
#include "ViewModels/CustomerPickerModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

CustomerPickerPopover::CustomerPickerPopover(CustomerPickerModel& model, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_model(model), m_query(new QLineEdit(this)),
      m_clear(new QPushButton(QStringLiteral("Clear Customer"), this)), m_list(new QListView(this))
{
    setObjectName(QStringLiteral("customerPicker"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    m_query->setObjectName(QStringLiteral("customerSearchField"));
    m_query->setPlaceholderText(QStringLiteral("Search customers"));
    m_query->setClearButtonEnabled(true);
    m_clear->setObjectName(QStringLiteral("clearCustomerButton"));
    m_clear->setAutoDefault(false);
    m_list->setObjectName(QStringLiteral("customerList"));
    m_list->setFixedSize(220, 200);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setModel(m_model.shown());
    column->addWidget(m_query);
    column->addWidget(m_clear, 0, Qt::AlignLeft);
    column->addWidget(m_list);

    connect(m_query, &QLineEdit::textChanged, &m_model, &CustomerPickerModel::setQuery);
    connect(m_clear, &QPushButton::clicked, &m_model, &CustomerPickerModel::clearCustomer);
    // Clear Customer comes and goes with the sale's customer; its room stays, so the list never
    // moves under the pointer.
    SheetFit::keepRoom(m_clear);
    // A click on a customer is the choice: the picker closes, so the cashier goes on scanning;
    // the second click of a double-click reaches nothing beneath it (ClickThroughGuard).
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_model.choose(index.data(RecordTableModel::IdRole).toUuid());
        hide();
    });
    // Return in the search chooses the customer when the list holds only one, and closes.
    new SubmitOnReturn(m_query, [this] {
        if (m_model.chooseSole())
            hide();
    });
    connect(&m_model, &CustomerPickerModel::saleCustomerChanged, this, [this] { m_clear->setVisible(m_model.saleHasCustomer()); });
}

void CustomerPickerPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // The button that opened it had the keyboard before; the scan field takes it instead.
    emit closed();
}

void CustomerPickerPopover::popUp(QWidget* anchor)
{
    m_query->clear();
    m_clear->setVisible(m_model.saleHasCustomer());
    adjustSize();
    if (anchor)
        move(anchor->mapToGlobal(QPoint(anchor->width() - sizeHint().width(), anchor->height())));
    show();
    m_query->setFocus();
}
