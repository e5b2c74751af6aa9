#pragma once

#include <QFrame>

class CustomerPickerModel;
class QLineEdit;
class QListView;
class QPushButton;

// The customer button's popover: find a customer by name and put them on the sale, or take the
// customer off. It stays open until the user clicks elsewhere. Return in the search chooses the
// customer it finds when it finds only one.
class CustomerPickerPopover : public QFrame {
    Q_OBJECT
public:
    CustomerPickerPopover(CustomerPickerModel& model, QWidget* parent = nullptr);

    // Opens under `anchor` with an empty search.
    void popUp(QWidget* anchor);

private:
    CustomerPickerModel& m_model;
    QLineEdit* m_query;
    QPushButton* m_clear;
    QListView* m_list;
};
