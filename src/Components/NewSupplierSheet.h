#pragma once

#include "Models/Supplier.h"

#include <QDialog>

class ModelContext;
class NewSupplierViewModel;
class QLabel;
class QLineEdit;

// A small modal sheet that creates a supplier from a name alone; phone, e-mail and address are
// added later on the suppliers screen. It never closes itself: the presenting screen closes it
// when it reports `created` or `cancelled`.
class NewSupplierSheet : public QDialog {
    Q_OBJECT
public:
    explicit NewSupplierSheet(ModelContext& context, QWidget* parent = nullptr);

    NewSupplierViewModel& viewModel() const { return *m_viewModel; }

    // Creates the supplier (the Create Supplier button and Return in the name field).
    void create();

    // Escape and the window's close button report a cancel instead of closing.
    void reject() override;

signals:
    void created(Supplier* supplier);
    void cancelled();

private:
    void showError(const QString& message);

    NewSupplierViewModel* m_viewModel;
    QLineEdit* m_name;
    QLabel* m_error;
};
