#pragma once

#include <QFrame>

class CustomerPickerModel;
class QLineEdit;
class QListView;
class QPushButton;

// The customer button's popover: find a customer by name and put them on the sale, or take the
// customer off. A click on a customer chooses them and closes it; Clear Customer leaves it open
// until the user clicks elsewhere or presses Escape; Return in the search chooses the customer it
// finds when it finds only one and closes it. Nothing in it moves as the sale's customer comes
// and goes. However it closes, the cashier goes on scanning.
class CustomerPickerPopover : public QFrame {
    Q_OBJECT
public:
    CustomerPickerPopover(CustomerPickerModel& model, QWidget* parent = nullptr);

    // Opens under `anchor` with an empty search.
    void popUp(QWidget* anchor);

signals:
    // The popover has closed, whichever way: the keyboard goes back to where the sale is rung up.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    CustomerPickerModel& m_model;
    QLineEdit* m_query;
    QPushButton* m_clear;
    QListView* m_list;
};
