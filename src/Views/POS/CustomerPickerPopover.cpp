#include "Views/POS/CustomerPickerPopover.h"

#include "Components/SubmitOnReturn.h"
#include "Models/Customer.h"
#include "ViewModels/CartPanelModel.h"
#include "ViewModels/POSViewModel.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CustomerPickerPopover::CustomerPickerPopover(POSViewModel& viewModel, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_viewModel(viewModel), m_query(new QLineEdit(this)),
      m_clear(new QPushButton(QStringLiteral("Clear Customer"), this)), m_list(new QListWidget(this))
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
    column->addWidget(m_query);
    column->addWidget(m_clear, 0, Qt::AlignLeft);
    column->addWidget(m_list);

    connect(m_query, &QLineEdit::textChanged, this, &CustomerPickerPopover::refresh);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        Cart cart = m_viewModel.cart();
        cart.setCustomer(nullptr);
        m_viewModel.setCart(cart);
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int index = item->data(Qt::UserRole).toInt();
        const std::vector<Customer*> shown = CartPanelModel::filterCustomers(m_customers, m_query->text());
        if (index < 0 || index >= int(shown.size()))
            return;
        choose(shown[size_t(index)]);
    });
    // Return in the search chooses the customer when the list holds only one.
    new SubmitOnReturn(m_query, [this] {
        if (Customer* customer = CartPanelModel::soleCustomer(m_customers, m_query->text()))
            choose(customer);
    });
    connect(&m_viewModel, &POSViewModel::cartChanged, this, [this] { m_clear->setVisible(m_viewModel.cart().customer() != nullptr); });
}

void CustomerPickerPopover::popUp(const std::vector<Customer*>& customers, QWidget* anchor)
{
    m_customers = customers;
    m_query->clear();
    refresh();
    m_clear->setVisible(m_viewModel.cart().customer() != nullptr);
    adjustSize();
    if (anchor)
        move(anchor->mapToGlobal(QPoint(anchor->width() - sizeHint().width(), anchor->height())));
    show();
    m_query->setFocus();
}

void CustomerPickerPopover::choose(Customer* customer)
{
    Cart cart = m_viewModel.cart();
    cart.setCustomer(customer);
    m_viewModel.setCart(cart);
}

void CustomerPickerPopover::refresh()
{
    m_list->clear();
    const std::vector<Customer*> shown = CartPanelModel::filterCustomers(m_customers, m_query->text());
    for (size_t i = 0; i < shown.size(); ++i) {
        auto* item = new QListWidgetItem(shown[i]->name(), m_list);
        item->setData(Qt::UserRole, int(i));
    }
}
