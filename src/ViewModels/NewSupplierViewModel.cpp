#include "ViewModels/NewSupplierViewModel.h"

#include "Models/Supplier.h"
#include "Persistence/ModelContext.h"

NewSupplierViewModel::NewSupplierViewModel(ModelContext& context, QObject* parent) : QObject(parent), m_context(context) {}

void NewSupplierViewModel::setName(const QString& name)
{
    m_name = name;
}

void NewSupplierViewModel::setErrorMessage(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged(m_errorMessage);
}

Supplier* NewSupplierViewModel::create()
{
    const QString trimmed = m_name.trimmed();
    if (trimmed.isEmpty()) {
        setErrorMessage(QStringLiteral("Enter a supplier name."));
        return nullptr;
    }
    UnitOfWork unit(m_context);
    auto* supplier = m_context.create<Supplier>(trimmed, QString(), QString(), QString(), QString(), true);
    try {
        unit.commit();
    } catch (const StoreError& e) {
        setErrorMessage(e.message());
        return nullptr;
    }
    return supplier;
}
