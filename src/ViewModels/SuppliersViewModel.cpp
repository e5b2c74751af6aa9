/*
 * Runs the suppliers list and detail on the shared list-detail base, plus a count of the products
 * naming each supplier. Beside the suppliers it keeps a table of every product in catalogue order
 * and a filter over it that accepts products whose supplier text equals one chosen name ignoring
 * case. productCount changes that name only when a different supplier is asked about, so repeated
 * asks for one supplier cost no refilter. The watch covers both suppliers and products, so a
 * change of either reaches readMore.
 */
#include "ViewModels/SuppliersViewModel.h"

#include "Models/Product.h"
#include "Models/Supplier.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Utilities/LocalizedOrder.h"
#include "Utilities/TextCase.h"
#include "ViewModels/CatalogueReading.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"

#include <algorithm>

namespace {

const QString kNewSupplierName = QStringLiteral("New Supplier");

} // namespace

// Explicit instantiations matching the header's extern declarations, so these templates are
// compiled here.
template class ListDetailOf<Supplier>;
template class ListDetailWithEmail<Supplier>;

SuppliersViewModel::SuppliersViewModel(AppEnvironment* environment, QObject* parent)
    : ListDetailWithEmail<Supplier>(environment, {Supplier::entityDescriptor().name, Product::entityDescriptor().name}, parent)
{
    // Every product by name, shared with the other lists over the catalogue, and those naming the
    // supplier counted: a save places again only the products it changed.
    m_products = new RecordTableModel(RecordTableModel::cells<Product>([](const Product&, int, int) { return QVariant(); }), this);
    m_products->setComparedRoles({});
    // Without an environment the table follows no reading and every count is zero.
    if (environment)
        m_products->followReading<Product>(CatalogueReading::byName(environment->modelContext()), environment->modelContext());
    m_naming = new RecordFilterModel(m_products, this);
    m_naming->setAccepts([this](const Record& r) {
        // An empty name accepts nothing, matching productCount's guard.
        return !m_namingName.isEmpty() && LocalizedOrder::sameIgnoringCase(static_cast<const Product&>(r).supplier(), m_namingName);
    });
    // Called last, once the product table and the filter exist for readMore to use.
    refresh();
}

std::vector<Supplier*> SuppliersViewModel::fetch(ModelContext& context)
{
    return context.fetch<Supplier>(FetchDescriptor<Supplier>{}.sortedBy(SortField::asc(QStringLiteral("name"))));
}

void SuppliersViewModel::readMore(ModelContext&, const QStringList&)
{
    // The followed products are reread on every refresh, whichever type changed.
    m_products->readFollowed();
}

bool SuppliersViewModel::matches(const Supplier& s, const QString& search) const
{
    // An empty search matches every supplier; the phone test keeps letter case.
    return search.isEmpty() || TextCase::containsIgnoringCase(s.name(), search) || TextCase::contains(s.phone(), search)
        || TextCase::containsIgnoringCase(s.email(), search);
}

QVariant SuppliersViewModel::cell(const Supplier& s, int, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    // Screen readers get the same name as the display.
    case Qt::AccessibleTextRole: return s.name();
    case RecordTableModel::DetailRole: return rowDetail(s);
    default: return {};
    }
}

int SuppliersViewModel::productCount(const Supplier& supplier) const
{
    // An unnamed supplier would otherwise claim every product that names none.
    if (supplier.name().isEmpty())
        return 0;
    // Filtered again only for another name; the products edited since are tested by themselves.
    if (m_namingName != supplier.name()) {
        // The name is mutable because this const method only moves a cached filter to another
        // supplier.
        m_namingName = supplier.name();
        m_naming->refilter();
    }
    return m_naming->rowCount();
}

QString SuppliersViewModel::productCountText(const Supplier& supplier) const
{
    return QString::number(productCount(supplier)) + QStringLiteral(" product(s) currently list this supplier.");
}

QString SuppliersViewModel::deleteMessage(const Supplier& supplier) const
{
    const int count = productCount(supplier);
    // Zero products, including an unnamed supplier, gives the short warning.
    if (count < 1)
        return QStringLiteral("This cannot be undone.");
    return QString::number(count)
        + QStringLiteral(" product(s) currently list this supplier by name — they'll keep that text, it just won't point at a registered "
                         "supplier anymore.");
}

QString SuppliersViewModel::deleteMessage()
{
    const Supplier* s = selected();
    // With no selection the message is empty.
    return s ? QStringLiteral("Delete “") + s->name() + QStringLiteral("”?\n\n") + deleteMessage(*s) : QString();
}

QString SuppliersViewModel::rowDetail(const Supplier& supplier)
{
    // The phone wins when both are set; with neither the line is empty.
    return supplier.phone().isEmpty() ? supplier.email() : supplier.phone();
}

std::function<void()> SuppliersViewModel::keepFields(Supplier& s) const
{
    // The values are copied now and the supplier is held by reference, so calling the result
    // writes them back into the same object.
    return [&s, name = s.name(), phone = s.phone(), email = s.email(), address = s.address(), notes = s.notes(), active = s.isActive()] {
        s.setName(name);
        s.setPhone(phone);
        s.setEmail(email);
        s.setAddress(address);
        s.setNotes(notes);
        s.setIsActive(active);
    };
}

void SuppliersViewModel::setName(const QString& text)
{
    // True saves at once, as for Active; the false of the other fields leaves them for Return,
    // Save or leaving.
    edit([&](Supplier& s) { s.setName(text); }, true);
}

void SuppliersViewModel::setPhone(const QString& text)
{
    edit([&](Supplier& s) { s.setPhone(text); }, false);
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

QUuid SuppliersViewModel::createRecord(ModelContext& context)
{
    // The placeholder name, empty phone, e-mail, address and notes, and active: exactly what
    // isBlank treats as blank.
    return context.create<Supplier>(kNewSupplierName, QString(), QString(), QString(), QString(), true)->id();
}

bool SuppliersViewModel::isBlank(const Supplier& s) const
{
    const QString name = s.name().trimmed();
    // Trimmed, so fields holding only spaces count as blank; an inactive supplier is never blank.
    return (name.isEmpty() || name == kNewSupplierName) && s.phone().trimmed().isEmpty() && s.email().trimmed().isEmpty()
        && s.address().trimmed().isEmpty() && s.notes().trimmed().isEmpty() && s.isActive();
}

QString SuppliersViewModel::recordTitle() const
{
    const Supplier* s = selected();
    return EditsInPlace::recordTitle(QStringLiteral("supplier"), s ? s->name() : QString());
}

QString SuppliersViewModel::fieldTitle(const QString& field) const
{
    // Only the e-mail field is titled here; the base titles every other field.
    return field == emailField ? emailTitle : ListDetailWithEmail<Supplier>::fieldTitle(field);
}
