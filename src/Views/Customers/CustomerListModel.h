#pragma once

#include <QAbstractListModel>
#include <vector>

class Customer;
class CustomersViewModel;

// The customers the list shows, one row each. The owes badge is worked out when a row asks for
// it, so only the rows on screen read their accounts.
class CustomerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Qt::DisplayRole is the name.
    enum Role { IdRole = Qt::UserRole + 1, DetailRole, BadgeRole };

    explicit CustomerListModel(CustomersViewModel& viewModel, QObject* parent = nullptr);

    void setCustomers(std::vector<Customer*> customers);
    Customer* customerAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CustomersViewModel& m_viewModel;
    std::vector<Customer*> m_customers;
};
