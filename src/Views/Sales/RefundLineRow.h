#pragma once

#include <QWidget>

class QDoubleSpinBox;
class MessageLabel;
class QLineEdit;
class RefundViewModel;
class SaleItem;

// One line of the sale being refunded: its name, what was bought and what is left, and the
// quantity to return: a typed amount for goods sold by weight, volume, length or time, a stepper
// of whole units otherwise; beside it, why what was typed is refused.
class RefundLineRow : public QWidget {
    Q_OBJECT
public:
    RefundLineRow(SaleItem& item, RefundViewModel& viewModel, QWidget* parent = nullptr);

    // The typed amount's field, or none for a stepper.
    QLineEdit* amountField() const { return m_amountField; }
    QDoubleSpinBox* stepper() const { return m_stepper; }
    // The message beside the field, shown while what was typed is refused.
    MessageLabel* message() const { return m_message; }

private:
    QLineEdit* m_amountField = nullptr;
    QDoubleSpinBox* m_stepper = nullptr;
    MessageLabel* m_message = nullptr;
};
