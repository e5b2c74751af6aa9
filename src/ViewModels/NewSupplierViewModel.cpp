/*
 * Makes suppliers through the shared named-record flow, filling in only the name and leaving the
 * other text fields empty.
 */
#include "ViewModels/NewSupplierViewModel.h"

#include "Models/FieldLengths.h"
#include "Models/Supplier.h"
#include "Persistence/ModelContext.h"

NewSupplierViewModel::NewSupplierViewModel(ModelContext& context, QObject* parent)
    : NewNamedRecordViewModel(context, QStringLiteral("Enter a supplier name."), FieldLengths::supplierName, parent)
{
}

Supplier* NewSupplierViewModel::create()
{
    // The cast holds because make returns the Supplier it created, and createNamed returns null on
    // any failure.
    return static_cast<Supplier*>(createNamed([](ModelContext& context, const QString& name) -> Record* {
        return context.create<Supplier>(name, QString(), QString(), QString(), QString(), true);
    }));
}
