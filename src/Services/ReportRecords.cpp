/*
 * Gathers the record lists that reports read. Dated history is fetched with a between-filter on
 * one timestamp field of the given period, while products, customers and purchase orders are
 * fetched whole. Each history read goes through read(), which sends the fetch to the optional
 * ReadScope or else to the context. The three reference reads always go straight to the context.
 */
#include "Services/ReportRecords.h"

#include "Models/AuditEntry.h"
#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/InventoryMovement.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/TillShift.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReadScope.h"

// The context is held by reference and the scope by raw pointer, so both must outlive this object;
// a null scope is allowed.
ReportRecords::ReportRecords(ModelContext& context, ReadScope* scope) : m_context(context), m_scope(scope) {}

template <class T> std::vector<T*> ReportRecords::read(const FetchDescriptor<T>& d) const
{
    // With no scope, the same descriptor is fetched from the context instead.
    return m_scope ? m_scope->fetch(d) : m_context.fetch(d);
}

template <class T> std::vector<T*> ReportRecords::readPeriod(const char* field, const DateHelpers::DayRange& period) const
{
    // Filters the named field to lie between the period's start and end. No sort order is set, so
    // rows come back in whatever order the fetch gives.
    FetchDescriptor<T> d;
    d.between(QString::fromLatin1(field), period.start, period.end);
    return read(d);
}

std::vector<Sale*> ReportRecords::sales(const DateHelpers::DayRange& period) const
{
    FetchDescriptor<Sale> d;
    d.between(QStringLiteral("timestamp"), period.start, period.end);
    // Unlike the readPeriod lists, sales are returned oldest first by timestamp.
    d.sortedBy(SortField::asc(QStringLiteral("timestamp")));
    return read(d);
}

std::vector<Sale*> ReportRecords::salesVoided(const DateHelpers::DayRange& period) const
{
    // A void is recorded with its time; one kept without it counts at the sale's own time, and
    // such a sale is among the period's sales.
    std::vector<Sale*> out;
    // First pass: sales whose void time falls in the period, keeping only those whose status is
    // voided. The second pass adds only voided sales with no void time, taken from the sales rung
    // up in the period.
    for (Sale* s : readPeriod<Sale>("voidedAt", period))
        if (s->isVoided())
            out.push_back(s);
    for (Sale* s : sales(period))
        if (s->isVoided() && !s->voidedAt())
            out.push_back(s);
    return out;
}

std::vector<TillShift*> ReportRecords::shiftsOpened(const DateHelpers::DayRange& period) const
{
    FetchDescriptor<TillShift> d;
    d.between(QStringLiteral("openedAt"), period.start, period.end);
    return read(d);
}

std::vector<TillShift*> ReportRecords::openShifts() const
{
    FetchDescriptor<TillShift> d;
    // Filters on the raw status text rather than a date, so a shift opened on an earlier day and
    // still open is included.
    d.where(QStringLiteral("statusRaw"), QStringLiteral("open"));
    return read(d);
}

std::vector<CustomerPayment*> ReportRecords::accountPayments(const DateHelpers::DayRange& period) const
{
    return readPeriod<CustomerPayment>("timestamp", period);
}

std::vector<LoyaltyEntry*> ReportRecords::loyaltyEntries(const DateHelpers::DayRange& period) const
{
    return readPeriod<LoyaltyEntry>("timestamp", period);
}

std::vector<InventoryMovement*> ReportRecords::movements(const DateHelpers::DayRange& period) const
{
    return readPeriod<InventoryMovement>("timestamp", period);
}

std::vector<AuditEntry*> ReportRecords::auditEntries(const DateHelpers::DayRange& period) const
{
    return readPeriod<AuditEntry>("timestamp", period);
}

// Reference reads bypass the scope, carry no filter or sort, and return every stored record of the
// type.
std::vector<Product*> ReportRecords::products() const { return m_context.fetch(FetchDescriptor<Product>{}); }

std::vector<Customer*> ReportRecords::customers() const { return m_context.fetch(FetchDescriptor<Customer>{}); }

std::vector<PurchaseOrder*> ReportRecords::purchaseOrders() const { return m_context.fetch(FetchDescriptor<PurchaseOrder>{}); }
