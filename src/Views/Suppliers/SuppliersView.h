#pragma once

#include "Components/ListDetailView.h"

class AppEnvironment;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class SuppliersViewModel;

// The register of suppliers: a searchable list with New Supplier on the left, the selected
// supplier's contact details, notes, product count and deletion on the right.
class SuppliersView : public ListDetailView {
    Q_OBJECT
public:
    explicit SuppliersView(AppEnvironment* environment, QWidget* parent = nullptr);

    SuppliersViewModel& viewModel() const;

protected:
    void showDetail() override;

private:
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_address;
    QCheckBox* m_active;
    QPlainTextEdit* m_notes;
    QLabel* m_productCount;
};
