#include "Services/AccountsService.h"

#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/TillShift.h"
#include "Persistence/ModelContext.h"
#include "Services/AccountError.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Rounding.h"

#include <algorithm>

namespace {

// Unknown method texts read as cash, like the ledger's titles.
bool isCashMethod(const QString& methodRaw)
{
    const auto method = Enums::fromRaw<PaymentMethodType>(methodRaw);
    return !method || *method == PaymentMethodType::cash;
}

} // namespace

AccountsService::AccountsService(ModelContext& modelContext) : m_modelContext(modelContext) {}

std::vector<CustomerPayment*> AccountsService::payments(const Customer& customer)
{
    return m_modelContext.fetch<CustomerPayment>(FetchDescriptor<CustomerPayment>{}
                                                     .where(QStringLiteral("customer"), Value(const_cast<Customer*>(&customer)))
                                                     .sortedBy(SortField::asc(QStringLiteral("timestamp"))));
}

std::vector<AccountEntry> AccountsService::ledger(const Customer& customer)
{
    std::vector<AccountEntry> entries;
    for (Sale* sale : customer.sales()) {
        if (sale->statusRaw() == QLatin1String("voided"))
            continue;
        for (Payment* p : sale->payments()) {
            if (p->methodRaw() != QLatin1String("onAccount"))
                continue;
            AccountEntry e;
            e.id = p->id();
            e.date = sale->timestamp();
            e.reference = sale->invoiceNumber();
            if (p->amount() >= 0) {
                e.kind = AccountEntry::Kind::creditSale;
                e.charge = p->amount();
            } else {
                e.kind = AccountEntry::Kind::refundToAccount;
                e.credit = -p->amount();
            }
            entries.push_back(e);
        }
    }
    for (CustomerPayment* p : payments(customer)) {
        AccountEntry e;
        e.id = p->id();
        e.date = p->timestamp();
        e.kind = AccountEntry::Kind::payment;
        e.credit = p->amount();
        QStringList parts;
        parts << PaymentMethodTypes::title(Enums::fromRaw(p->methodRaw(), PaymentMethodType::cash));
        if (!p->reference().isEmpty())
            parts << p->reference();
        e.reference = parts.join(QLatin1Char(' '));
        entries.push_back(e);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const AccountEntry& a, const AccountEntry& b) { return a.date < b.date; });
    double running = 0;
    for (AccountEntry& e : entries) {
        running += e.charge - e.credit;
        e.balance = Rounding::money(running);
    }
    return entries;
}

double AccountsService::balance(const Customer& customer)
{
    const auto entries = ledger(customer);
    return entries.empty() ? 0 : Rounding::money(entries.back().balance);
}

std::optional<double> AccountsService::availableCredit(const Customer& customer)
{
    if (!(customer.creditLimit() > 0))
        return std::nullopt;
    return Rounding::money(customer.creditLimit() - balance(customer));
}

void AccountsService::checkCredit(const Customer* customer, double amount)
{
    if (amount <= 0.005)
        return;
    if (!customer)
        throw AccountError(AccountError::Kind::needsCustomer);
    if (!customer->allowCredit())
        throw AccountError::creditNotAllowed(customer->name());
    const auto available = availableCredit(*customer);
    if (!available)
        return;
    // Also refuses an amount that is not a number.
    if (!(amount <= *available + 0.005))
        throw AccountError::creditLimitExceeded(customer->name(), *available);
}

CustomerPayment* AccountsService::receivePayment(Customer& customer, double amount, PaymentMethodType method, const QString& reference,
                                                 const QString& note, User* by, TillShift* tillShift)
{
    // Not a number would pass every comparison below and be stored.
    if (!AmountLimits::isMoney(amount))
        throw AccountError(AccountError::Kind::invalidAmount);
    const double rounded = Rounding::money(amount);
    if (rounded <= 0)
        throw AccountError(AccountError::Kind::invalidAmount);
    if (method == PaymentMethodType::onAccount)
        throw AccountError(AccountError::Kind::notATender);
    const double owed = balance(customer);
    if (rounded > owed + 0.005)
        throw AccountError::moreThanOwed(owed);

    UnitOfWork unit(m_modelContext);
    auto* payment = m_modelContext.create<CustomerPayment>(&customer, rounded, method, reference, note, by, tillShift);
    unit.commit();
    return payment;
}

double AccountsService::cashReceived(const TillShift& shift)
{
    double sum = 0;
    try {
        const auto received = m_modelContext.fetch<CustomerPayment>(
            FetchDescriptor<CustomerPayment>{}.where(QStringLiteral("tillShift"), Value(const_cast<TillShift*>(&shift))));
        for (CustomerPayment* p : received)
            if (isCashMethod(p->methodRaw()))
                sum += p->amount();
    } catch (const StoreError&) {
        return 0;
    }
    return Rounding::money(sum);
}
