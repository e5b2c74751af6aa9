/*
 * Keeps a row model of the store's customers sorted by name, with a filter over it driven by the
 * typed query; a StoreWatch rereads the rows whenever customers change. Choosing a customer copies
 * the view model's cart, sets or clears its customer and hands the copy back through setCart. A
 * listener on cartChanged emits saleCustomerChanged only when the sale goes from having a customer
 * to having none, or the other way round.
 */
#include "ViewModels/CustomerPickerModel.h"

#include "Models/Customer.h"
#include "Persistence/ModelContext.h"
#include "Utilities/TextCase.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

CustomerPickerModel::CustomerPickerModel(POSViewModel& viewModel, ModelContext* context, QObject* parent)
    : QObject(parent), m_viewModel(viewModel), m_context(context),
      m_rows(new RecordTableModel(RecordTableModel::cells<Customer>([](const Customer& c, int, int role) -> QVariant {
                                      // The name is both the shown text and the accessible text;
                                      // every other role is empty.
                                      if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
                                          return c.name();
                                      return {};
                                  }),
                                  this)),
      m_shown(new RecordFilterModel(m_rows, this)),
      m_watch(new StoreWatch(context, {Customer::entityDescriptor().name}, [this](const QStringList&) { reread(); }, this)),
      m_hadCustomer(viewModel.cart().customer() != nullptr)
{
    m_rows->setComparedRoles({Qt::DisplayRole});
    // The filter reads m_query on each call, so setQuery only needs to refilter.
    m_shown->setAccepts([this](const Record& r) { return matches(static_cast<const Customer&>(r), m_query); });
    connect(&m_viewModel, &POSViewModel::cartChanged, this, [this] {
        const bool has = saleHasCustomer();
        if (has == m_hadCustomer)
            return;
        m_hadCustomer = has;
        emit saleCustomerChanged();
    });
    reread();
}

CustomerPickerModel::~CustomerPickerModel() = default;

void CustomerPickerModel::reread()
{
    // Without a store the rows are never filled, so the picker lists nobody.
    if (!m_context)
        return;
    try {
        m_rows->setRecords(
            m_context->fetch<Customer>(FetchDescriptor<Customer>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized))));
    } catch (const StoreError& e) {
        // The list stays as it was; the next change tries again.
        qCWarning(lcViewModels) << "The customers could not be read for the picker:" << e.message();
    }
}

bool CustomerPickerModel::matches(const Customer& customer, const QString& query)
{
    return query.isEmpty() || TextCase::containsIgnoringCase(customer.name(), query);
}

void CustomerPickerModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_shown->refilter();
}

void CustomerPickerModel::choose(const QUuid& id)
{
    if (auto* customer = m_rows->at<Customer>(m_rows->rowOf(id)))
        putOnSale(customer);
}

bool CustomerPickerModel::chooseSole()
{
    // Counts the rows left after filtering. For example, the query "ann" matching both "Ann" and
    // "Joanna" gives 2 rows and returns false.
    if (m_shown->rowCount() != 1)
        return false;
    putOnSale(static_cast<Customer*>(m_shown->recordAt(0)));
    return true;
}

void CustomerPickerModel::clearCustomer() { putOnSale(nullptr); }

bool CustomerPickerModel::saleHasCustomer() const { return m_viewModel.cart().customer() != nullptr; }

void CustomerPickerModel::putOnSale(Customer* customer)
{
    // The customer is set on a copy, and the whole cart is written back through the view model's
    // setter rather than changed in place.
    Cart cart = m_viewModel.cart();
    cart.setCustomer(customer);
    m_viewModel.setCart(cart);
}
