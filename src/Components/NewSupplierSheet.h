#pragma once

#include "Components/NewNamedRecordSheet.h"
#include "Models/Supplier.h"

class ModelContext;
class NewSupplierViewModel;

// A small modal sheet that creates a supplier from a name alone; phone, e-mail and address are
// added later on the suppliers screen. It never closes itself: the presenting screen closes it
// when it reports `created` or `cancelled`.
class NewSupplierSheet : public NewNamedRecordSheet {
    Q_OBJECT
public:
    explicit NewSupplierSheet(ModelContext& context, QWidget* parent = nullptr);

    NewSupplierViewModel& viewModel() const;

signals:
    void created(Supplier* supplier);

protected:
    void createRecord() override;
};
