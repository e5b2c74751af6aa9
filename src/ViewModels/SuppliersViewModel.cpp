#include "ViewModels/SuppliersViewModel.h"

#include "Models/Product.h"
#include "Models/Supplier.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Utilities/LocalizedOrder.h"
#include "Utilities/TextCase.h"

#include <algorithm>

SuppliersViewModel::SuppliersViewModel(AppEnvironment* environment, QObject* parent) : QObject(parent), m_environment(environment)
{
    refresh();
}

void SuppliersViewModel::refresh()
{
    m_suppliers.clear();
    m_products.clear();
    if (m_environment) {
        try {
            m_suppliers = m_environment->modelContext().fetch<Supplier>(
                FetchDescriptor<Supplier>{}.sortedBy(SortField::asc(QStringLiteral("name"))));
            m_products = m_environment->modelContext().fetch<Product>();
        } catch (const StoreError& e) {
            setError(e.message());
        }
    }
    emit listChanged();
    emit selectionChanged();
}

void SuppliersViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit listChanged();
}

std::vector<Supplier*> SuppliersViewModel::filtered() const
{
    if (m_searchText.isEmpty())
        return m_suppliers;
    std::vector<Supplier*> out;
    std::copy_if(m_suppliers.begin(), m_suppliers.end(), std::back_inserter(out), [this](const Supplier* s) {
        return TextCase::containsIgnoringCase(s->name(), m_searchText) || TextCase::contains(s->phone(), m_searchText)
            || TextCase::containsIgnoringCase(s->email(), m_searchText);
    });
    return out;
}

void SuppliersViewModel::select(const QUuid& id)
{
    if (m_selectedSupplierID == id)
        return;
    // A fit address typed into the detail stays with its record, as the other fields' edits do.
    takeTypedEmail();
    m_typedEmail.reset();
    m_selectedSupplierID = id;
    emit selectionChanged();
}

Supplier* SuppliersViewModel::selected() const
{
    if (m_selectedSupplierID.isNull())
        return nullptr;
    auto it = std::find_if(m_suppliers.begin(), m_suppliers.end(), [this](const Supplier* s) { return s->id() == m_selectedSupplierID; });
    return it == m_suppliers.end() ? nullptr : *it;
}

int SuppliersViewModel::productCount(const Supplier& supplier) const
{
    // An unnamed supplier would otherwise claim every product that names none.
    if (supplier.name().isEmpty())
        return 0;
    return int(std::count_if(m_products.begin(), m_products.end(),
                             [&](const Product* p) { return LocalizedOrder::sameIgnoringCase(p->supplier(), supplier.name()); }));
}

QString SuppliersViewModel::productCountText(const Supplier& supplier) const
{
    return QString::number(productCount(supplier)) + QStringLiteral(" product(s) currently list this supplier.");
}

QString SuppliersViewModel::deleteMessage(const Supplier& supplier) const
{
    const int count = productCount(supplier);
    if (count < 1)
        return QStringLiteral("This cannot be undone.");
    return QString::number(count)
        + QStringLiteral(" product(s) currently list this supplier by name — they'll keep that text, it just won't point at a registered "
                         "supplier anymore.");
}

QString SuppliersViewModel::rowDetail(const Supplier& supplier)
{
    return supplier.phone().isEmpty() ? supplier.email() : supplier.phone();
}

void SuppliersViewModel::setError(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorChanged();
}

bool SuppliersViewModel::save()
{
    if (!m_environment)
        return true;
    // A text that is no plain address never reaches the store (nor a mail program later).
    if (m_typedEmail.isRefused()) {
        setError(TypedEmail::message());
        return false;
    }
    takeTypedEmail();
    try {
        m_edits.save(m_environment->modelContext());
    } catch (const StoreError& e) {
        // Only this screen's unsaved edits went; the records show what the store holds again.
        setError(e.message());
        refresh();
        return false;
    }
    m_typedEmail.reset();
    setError(QString());
    return true;
}

template <class F> void SuppliersViewModel::edit(F&& change, bool saveNow)
{
    Supplier* s = selected();
    if (!s)
        return;
    m_edits.remember(s, [s]() -> std::function<void()> {
        return [s, name = s->name(), phone = s->phone(), email = s->email(), address = s->address(), notes = s->notes(),
                active = s->isActive()] {
            s->setName(name);
            s->setPhone(phone);
            s->setEmail(email);
            s->setAddress(address);
            s->setNotes(notes);
            s->setIsActive(active);
        };
    });
    change(*s);
    if (saveNow)
        save();
    emit listChanged();
}

void SuppliersViewModel::setName(const QString& text)
{
    edit([&](Supplier& s) { s.setName(text); }, true);
}

void SuppliersViewModel::setPhone(const QString& text)
{
    edit([&](Supplier& s) { s.setPhone(text); }, false);
}

void SuppliersViewModel::setEmail(const QString& text)
{
    if (!selected())
        return;
    m_typedEmail.type(text);
    if (m_errorMessage == TypedEmail::message() && !m_typedEmail.isRefused())
        setError(QString());
}

void SuppliersViewModel::takeTypedEmail()
{
    if (const std::optional<QString> email = m_typedEmail.accepted())
        edit([&](Supplier& s) { s.setEmail(*email); }, false);
}

QString SuppliersViewModel::emailFieldText() const
{
    const Supplier* s = selected();
    return m_typedEmail.fieldText(s ? s->email() : QString());
}

void SuppliersViewModel::setAddress(const QString& text)
{
    edit([&](Supplier& s) { s.setAddress(text); }, false);
}

void SuppliersViewModel::setNotes(const QString& text)
{
    edit([&](Supplier& s) { s.setNotes(text); }, false);
}

void SuppliersViewModel::setActive(bool active)
{
    edit([&](Supplier& s) { s.setIsActive(active); }, true);
}

void SuppliersViewModel::newSupplier()
{
    if (!m_environment)
        return;
    ModelContext& context = m_environment->modelContext();
    UnitOfWork unit(context);
    Supplier* created = context.create<Supplier>(QStringLiteral("New Supplier"), QString(), QString(), QString(), QString(), true);
    try {
        unit.commit();
    } catch (const StoreError& e) {
        setError(e.message());
        return;
    }
    setError(QString());
    refresh();
    select(created->id());
}

void SuppliersViewModel::saveAndClose()
{
    if (save())
        select(QUuid());
}

void SuppliersViewModel::deleteSelected()
{
    Supplier* s = selected();
    if (!s || !m_environment)
        return;
    ModelContext& context = m_environment->modelContext();
    UnitOfWork unit(context);
    context.remove(s);
    try {
        unit.commit();
    } catch (const StoreError& e) {
        setError(e.message());
        refresh();
        return;
    }
    m_edits.forget(s);
    setError(QString());
    select(QUuid());
    refresh();
}
