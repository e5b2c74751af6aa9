/*
 * Builds customer account ledgers from two sources. The first is the on-account tenders of sales
 * that are not voided: each is a charge, or a credit when it is negative. The second is the
 * CustomerPayment records, which are credits. runLedger sorts the entries by date and fills in a
 * running balance. balance, availableCredit, checkCredit, receivePayment and statement all derive
 * from ledger(). ledgers() builds many ledgers from two fetches for agedBalances and totalOwed.
 * receivePayment is the only writer, and it writes inside a unit of work.
 */
#include "Services/AccountsService.h"

#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/TillShift.h"
#include "Persistence/ModelContext.h"
#include "Services/AccountError.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Rounding.h"

#include <QLocale>
#include <algorithm>
#include <unordered_map>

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
    // Sorted by timestamp here; runLedger still sorts the combined entries again, stably.
    return m_modelContext.fetch<CustomerPayment>(FetchDescriptor<CustomerPayment>{}
                                                     .where(QStringLiteral("customer"), Value(const_cast<Customer*>(&customer)))
                                                     .sortedBy(SortField::asc(QStringLiteral("timestamp"))));
}

namespace {

bool isAccountTender(const Payment& p) { return p.methodRaw() == QLatin1String("onAccount"); }

bool isVoided(const Sale& sale) { return sale.statusRaw() == QLatin1String("voided"); }

AccountEntry accountTenderEntry(const Sale& sale, const Payment& p)
{
    AccountEntry e;
    e.id = p.id();
    e.date = sale.timestamp();
    e.reference = sale.invoiceNumber();
    // A zero or positive tender is a charge. A negative tender, a refund onto the account, becomes
    // a credit of its size: -20 gives a credit of 20.
    if (p.amount() >= 0) {
        e.kind = AccountEntry::Kind::creditSale;
        e.charge = p.amount();
    } else {
        e.kind = AccountEntry::Kind::refundToAccount;
        e.credit = -p.amount();
    }
    return e;
}

AccountEntry accountPaymentEntry(const CustomerPayment& p)
{
    AccountEntry e;
    e.id = p.id();
    e.date = p.timestamp();
    e.kind = AccountEntry::Kind::payment;
    e.credit = p.amount();
    // The reference is the method's title, followed by the payment's own reference when there is
    // one. Unknown method texts take cash's title.
    QStringList parts;
    parts << PaymentMethodTypes::title(Enums::fromRaw(p.methodRaw(), PaymentMethodType::cash));
    if (!p.reference().isEmpty())
        parts << p.reference();
    e.reference = parts.join(QLatin1Char(' '));
    return e;
}

// Oldest first, each with the balance after it.
void runLedger(std::vector<AccountEntry>& entries)
{
    // A stable sort keeps entries with equal timestamps in the order they were pushed. The running
    // sum stays unrounded, and only each stored balance is rounded. For example, a charge of 100
    // then a credit of 30 gives balances of 100 and 70.
    std::stable_sort(entries.begin(), entries.end(), [](const AccountEntry& a, const AccountEntry& b) { return a.date < b.date; });
    double running = 0;
    for (AccountEntry& e : entries) {
        running += e.charge - e.credit;
        e.balance = Rounding::money(running);
    }
}

} // namespace

std::vector<AccountEntry> AccountsService::ledger(const Customer& customer)
{
    std::vector<AccountEntry> entries;
    for (Sale* sale : customer.sales()) {
        // A voided sale contributes nothing, not even a refund onto the account.
        if (isVoided(*sale))
            continue;
        for (Payment* p : sale->payments())
            if (isAccountTender(*p))
                entries.push_back(accountTenderEntry(*sale, *p));
    }
    for (CustomerPayment* p : payments(customer))
        entries.push_back(accountPaymentEntry(*p));
    runLedger(entries);
    return entries;
}

std::unordered_map<const Customer*, std::vector<AccountEntry>> AccountsService::ledgers(const std::vector<Customer*>& customers)
{
    std::unordered_map<const Customer*, std::vector<AccountEntry>> out;
    out.reserve(customers.size());
    for (const Customer* c : customers)
        out[c];
    // Every customer at once from the on-account tenders (read through the method's index) and
    // the account payments, instead of every customer's sales one by one.
    for (Payment* p : m_modelContext.fetch<Payment>(FetchDescriptor<Payment>{}.where(QStringLiteral("methodRaw"), Value(QStringLiteral("onAccount"))))) {
        const Sale* sale = p->sale();
        // A tender with no sale, a voided sale, or a customer not in the list is skipped.
        if (!sale || isVoided(*sale))
            continue;
        const auto it = out.find(sale->customer());
        if (it != out.end())
            it->second.push_back(accountTenderEntry(*sale, *p));
    }
    // All account payments are read, and those of customers who were not asked for are dropped by
    // the map lookup.
    for (CustomerPayment* p : m_modelContext.fetch<CustomerPayment>(FetchDescriptor<CustomerPayment>{}.sortedBy(SortField::asc(QStringLiteral("timestamp"))))) {
        const auto it = out.find(p->customer());
        if (it != out.end())
            it->second.push_back(accountPaymentEntry(*p));
    }
    for (auto& [customer, entries] : out)
        runLedger(entries);
    return out;
}

double AccountsService::balance(const Customer& customer)
{
    const auto entries = ledger(customer);
    // The balance is the running balance after the last entry; an empty ledger gives 0.
    return entries.empty() ? 0 : Rounding::money(entries.back().balance);
}

std::optional<double> AccountsService::availableCredit(const Customer& customer)
{
    // A limit of zero, a negative limit or NaN all fail this test, meaning no limit.
    if (!(customer.creditLimit() > 0))
        return std::nullopt;
    // The result can be negative when the customer is over the limit: a limit of 500 with a
    // balance of 620 gives -120.
    return Rounding::money(customer.creditLimit() - balance(customer));
}

void AccountsService::checkCredit(const Customer* customer, double amount)
{
    // Amounts up to half a cent, negatives included, need no customer and no check.
    if (amount <= 0.005)
        return;
    if (!customer)
        throw AccountError(AccountError::Kind::needsCustomer);
    if (!customer->allowCredit())
        throw AccountError::creditNotAllowed(customer->name());
    const auto available = availableCredit(*customer);
    // A customer who is allowed credit but has no limit may take any amount.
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
    // An amount that rounds to zero, such as 0.004, is refused like a negative one.
    if (rounded <= 0)
        throw AccountError(AccountError::Kind::invalidAmount);
    // An account cannot be paid with credit on the same kind of account.
    if (method == PaymentMethodType::onAccount)
        throw AccountError(AccountError::Kind::notATender);
    const double owed = balance(customer);
    // Overpayment is refused beyond half a cent, so a customer who owes nothing cannot pay
    // anything.
    if (rounded > owed + 0.005)
        throw AccountError::moreThanOwed(owed);

    // The record is created and committed in one unit; validation above has already happened, so a
    // refusal writes nothing.
    UnitOfWork unit(m_modelContext);
    auto* payment = m_modelContext.create<CustomerPayment>(&customer, rounded, method, reference, note, by, tillShift);
    unit.commit();
    return payment;
}

double AccountsService::cashReceived(const TillShift& shift)
{
    double sum = 0;
    const auto received = m_modelContext.fetch<CustomerPayment>(
        FetchDescriptor<CustomerPayment>{}.where(QStringLiteral("tillShift"), Value(const_cast<TillShift*>(&shift))));
    for (CustomerPayment* p : received)
        if (isCashMethod(p->methodRaw()))
            sum += p->amount();
    return Rounding::money(sum);
}

std::array<double, 4> AccountsService::age(const std::vector<AccountEntry>& ledger, const QDateTime& asOf)
{
    double pool = 0;
    // The pool is every credit in the ledger, whatever its date, to be spent on the oldest
    // charges.
    for (const AccountEntry& e : ledger)
        pool += e.credit;
    // The ledger is copied and sorted, so the caller's order does not matter.
    std::vector<AccountEntry> ordered = ledger;
    std::stable_sort(ordered.begin(), ordered.end(), [](const AccountEntry& a, const AccountEntry& b) { return a.date < b.date; });
    // Calendar days between local dates: the time of day and a daylight-saving change don't count.
    const QDate today = asOf.toLocalTime().date();
    std::array<double, 4> buckets{};
    for (const AccountEntry& e : ordered) {
        // Only positive charges are aged; credits have already gone into the pool.
        if (!(e.charge > 0))
            continue;
        // Example: charges of 100 (60 days old) and 50 (10 days old) with 120 of credits. The
        // first charge is paid, leaving 20 in the pool, so 30 of the second charge remains in the
        // 0-30 bucket.
        const double applied = std::min(e.charge, pool);
        pool -= applied;
        const double remainder = e.charge - applied;
        // A remainder of half a cent or less counts as paid.
        if (remainder <= 0.005)
            continue;
        const QDate day = e.date.toLocalTime().date();
        // An invalid date counts as 0 days old. Future dates give negative days; both land in
        // bucket 0.
        const qint64 days = day.isValid() && today.isValid() ? day.daysTo(today) : 0;
        // 30 days goes to bucket 0, 31 and 60 to bucket 1, 61 and 90 to bucket 2, and 91 to bucket
        // 3.
        const std::size_t bucket = days <= 30 ? 0 : days <= 60 ? 1 : days <= 90 ? 2 : 3;
        buckets[bucket] += remainder;
    }
    for (double& b : buckets)
        b = Rounding::money(b);
    return buckets;
}

std::vector<AgedBalance> AccountsService::agedBalances(const std::vector<Customer*>& customers, const QDateTime& asOf)
{
    std::vector<AgedBalance> rows;
    // One ledgers() call serves every customer; at() cannot miss because every customer given has
    // a key.
    const auto all = ledgers(customers);
    for (const Customer* c : customers) {
        const auto buckets = age(all.at(c), asOf);
        AgedBalance row{c->id(), c->name(), c->phone(), c->creditLimit(), buckets[0], buckets[1], buckets[2], buckets[3]};
        // Settled customers, customers in credit, and balances of half a cent or less are left
        // out.
        if (row.balance() > 0.005)
            rows.push_back(row);
    }
    // Because the sort is stable, equal balances keep the order of the customer list.
    std::stable_sort(rows.begin(), rows.end(), [](const AgedBalance& a, const AgedBalance& b) { return a.balance() > b.balance(); });
    return rows;
}

AccountStatement AccountsService::statement(const Customer& customer, const std::optional<QDate>& from)
{
    auto money = [](double amount) { return Currency::format(amount); };
    auto positive = [&money](double amount) { return amount > 0 ? money(amount) : QString(); };
    // Dates with ASCII digits in every locale: the statement is a file others read.
    auto dayText = [](const QDateTime& at) { return QLocale::c().toString(at.toLocalTime().date(), QStringLiteral("yyyy-MM-dd")); };

    AccountStatement out;
    out.title = QStringLiteral("Statement — ") + customer.name();
    out.headers = {QStringLiteral("Date"), QStringLiteral("Details"), QStringLiteral("Charges"), QStringLiteral("Payments"),
                   QStringLiteral("Balance")};
    const std::vector<AccountEntry> entries = ledger(customer);
    // Stays null when no `from` is given, and is then never compared.
    QDateTime start;
    if (from) {
        start = DateHelpers::startOfDay(*from);
        double broughtForward = 0;
        // Entries are in date order, so the last one before the start carries the balance brought
        // forward; with no earlier entry it stays 0.
        for (const AccountEntry& e : entries)
            if (e.date < start)
                broughtForward = e.balance;
        out.rows.push_back({QLocale::c().toString(*from, QStringLiteral("yyyy-MM-dd")), QStringLiteral("Balance brought forward"), QString(),
                            QString(), money(broughtForward)});
    }
    for (const AccountEntry& e : entries) {
        // Entries before the start are already included in the brought-forward row.
        if (from && e.date < start)
            continue;
        out.rows.push_back({dayText(e.date), e.description(), positive(e.charge), positive(e.credit), money(e.balance)});
    }
    // The closing balance comes from the whole ledger, so it agrees with the brought-forward row
    // plus the rows shown.
    const double closing = entries.empty() ? 0 : Rounding::money(entries.back().balance);
    out.rows.push_back({QString(), QStringLiteral("Balance owed"), QString(), QString(), money(closing)});
    return out;
}

double AccountsService::totalOwed(const std::vector<Customer*>& customers)
{
    double total = 0;
    const auto all = ledgers(customers);
    for (const Customer* c : customers)
        if (const auto& entries = all.at(c); !entries.empty())
            total += entries.back().balance;
    return Rounding::money(total);
}
