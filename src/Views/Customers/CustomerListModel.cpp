/*
 * List model over a vector of Customer pointers that setCustomers replaces as a whole; data()
 * gives each row's name, id and detail text and asks the CustomersViewModel for the owes badge.
 */
#include "Views/Customers/CustomerListModel.h"

#include "Models/Customer.h"
#include "ViewModels/CustomersViewModel.h"

CustomerListModel::CustomerListModel(CustomersViewModel& viewModel, QObject* parent) : QAbstractListModel(parent), m_viewModel(viewModel) {}

void CustomerListModel::setCustomers(std::vector<Customer*> customers)
{
    // A full reset, so views drop every old row and index before the new vector is read.
    beginResetModel();
    m_customers = std::move(customers);
    endResetModel();
}

Customer* CustomerListModel::customerAt(int row) const
{
    // A row outside the vector gives nullptr, which data() turns into an empty QVariant.
    return row >= 0 && row < int(m_customers.size()) ? m_customers[std::size_t(row)] : nullptr;
}

// A flat list: only the root has rows.
int CustomerListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_customers.size()); }

QVariant CustomerListModel::data(const QModelIndex& index, int role) const
{
    const Customer* c = customerAt(index.row());
    if (!c)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return c->name();
    case IdRole: return c->id();
    case DetailRole: return CustomersViewModel::rowDetail(*c);
    case BadgeRole: return m_viewModel.owesBadge(*c);
    default: return {};
    }
}
