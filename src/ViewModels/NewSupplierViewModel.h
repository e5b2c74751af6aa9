#pragma once

#include "ViewModels/NewNamedRecordViewModel.h"

class Supplier;

// The state and the one action of the new-supplier sheet.
class NewSupplierViewModel : public NewNamedRecordViewModel {
    Q_OBJECT
public:
    explicit NewSupplierViewModel(ModelContext& context, QObject* parent = nullptr);

    // Creates and saves an active supplier with the trimmed name and no contact details. Returns
    // none with errorMessage set when the name is blank or the save fails; a failed save leaves
    // nothing behind.
    Supplier* create();
};
