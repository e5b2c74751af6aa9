/*
 * Builds the supplier sheet on the shared named-record sheet, adds a hint under the name field,
 * and reports the supplier that its view model creates.
 */
#include "Components/NewSupplierSheet.h"

#include "Components/CaptionLabel.h"
#include "ViewModels/NewSupplierViewModel.h"

#include <QVBoxLayout>

NewSupplierSheet::NewSupplierSheet(ModelContext& context, QWidget* parent)
    : NewNamedRecordSheet(new NewSupplierViewModel(context),
                          {QStringLiteral("New Supplier"), QStringLiteral("Supplier name"), QStringLiteral("Create Supplier"),
                           QStringLiteral("Supplier")},
                          parent)
{
    auto* hint = new CaptionLabel(QStringLiteral("You can add phone, email, and address later from the Suppliers screen."), this);
    hint->setObjectName(QStringLiteral("supplierHint"));
    extraLines()->addWidget(hint);
}

NewSupplierViewModel& NewSupplierSheet::viewModel() const
{
    // The cast holds because the constructor always hands the base a NewSupplierViewModel.
    return static_cast<NewSupplierViewModel&>(namedViewModel());
}

void NewSupplierSheet::createRecord()
{
    // Emits only when creation succeeded; on a null result the sheet stays open.
    if (Supplier* supplier = viewModel().create())
        emit created(supplier);
}
