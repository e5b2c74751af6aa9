#pragma once

#include "Persistence/FetchDescriptor.h"
#include "Utilities/DateHelpers.h"

#include <vector>

class AuditEntry;
class Customer;
class CustomerPayment;
class InventoryMovement;
class LoyaltyEntry;
class ModelContext;
class Product;
class PurchaseOrder;
class ReadScope;
class Sale;
class TillShift;

// What the reports and the dashboard read of the store: history by period (a half-open span of
// local days), reference data whole. The one place that knows how a period is read.
class ReportRecords {
public:
    // History read goes to `scope` when one is given, so its memory is given back with it.
    explicit ReportRecords(ModelContext& context, ReadScope* scope = nullptr);

    // Sales rung up in the period, of any status.
    std::vector<Sale*> sales(const DateHelpers::DayRange& period) const;
    // Sales voided in the period, whenever they were rung up (a void without a time counts at the
    // sale's own time).
    std::vector<Sale*> salesVoided(const DateHelpers::DayRange& period) const;
    std::vector<TillShift*> shiftsOpened(const DateHelpers::DayRange& period) const;
    std::vector<TillShift*> openShifts() const;
    std::vector<CustomerPayment*> accountPayments(const DateHelpers::DayRange& period) const;
    std::vector<LoyaltyEntry*> loyaltyEntries(const DateHelpers::DayRange& period) const;
    std::vector<InventoryMovement*> movements(const DateHelpers::DayRange& period) const;
    std::vector<AuditEntry*> auditEntries(const DateHelpers::DayRange& period) const;

    std::vector<Product*> products() const;
    std::vector<Customer*> customers() const;
    std::vector<PurchaseOrder*> purchaseOrders() const;

private:
    template <class T> std::vector<T*> read(const FetchDescriptor<T>& d) const;
    template <class T> std::vector<T*> readPeriod(const char* field, const DateHelpers::DayRange& period) const;

    ModelContext& m_context;
    ReadScope* m_scope;
};
