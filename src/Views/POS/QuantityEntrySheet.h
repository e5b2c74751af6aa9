#pragma once

#include <QDialog>
#include <optional>

class MessageLabel;
class NumericKeypad;
class Product;
class QLabel;
class QLineEdit;
class QPushButton;
class QuantityEntryModel;

// The small sheet that asks how much of one product goes on the sale: a new product sold by
// measure (no initial quantity) or a cart line being changed (its present quantity). Confirming
// (the button or Return) sends `confirmed` with a valid amount and closes the sheet with Accepted
// unless the host has already closed it; Cancel and Escape close it with Rejected. It changes
// nothing itself.
class QuantityEntrySheet : public QDialog {
    Q_OBJECT
public:
    QuantityEntrySheet(Product& product, std::optional<double> initialQuantity, const QString& currencySymbol, QWidget* parent);

    QuantityEntryModel& model() const { return *m_model; }

signals:
    void confirmed(double quantity);

private:
    void confirm();
    void refresh();

    QuantityEntryModel* m_model;
    QLineEdit* m_field;
    QLabel* m_lineTotal;
    MessageLabel* m_message;
    QPushButton* m_confirm;
};
