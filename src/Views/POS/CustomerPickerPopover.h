#pragma once

#include <QFrame>
#include <vector>

class Customer;
class POSViewModel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The customer button's popover: find a customer by name and put them on the sale, or take the
// customer off. It writes the cart's customer and stays open until the user clicks elsewhere.
// Return in the search chooses the customer it finds when it finds only one.
class CustomerPickerPopover : public QFrame {
    Q_OBJECT
public:
    CustomerPickerPopover(POSViewModel& viewModel, QWidget* parent = nullptr);

    // Opens under `anchor` with an empty search over these customers.
    void popUp(const std::vector<Customer*>& customers, QWidget* anchor);

private:
    void refresh();
    void choose(Customer* customer);

    POSViewModel& m_viewModel;
    std::vector<Customer*> m_customers;
    QLineEdit* m_query;
    QPushButton* m_clear;
    QListWidget* m_list;
};
