#pragma once

#include "Models/Enums.h"
#include "Services/AccountEntry.h"
#include "Services/AccountStatement.h"
#include "Services/AgedBalance.h"

#include <QDateTime>

#include <QString>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

class Customer;
class CustomerPayment;
class ModelContext;
class TillShift;
class User;

// Customer accounts, derived on demand: the on-account tenders of a customer's sales that are
// not voided, less the account payments received. No balance is stored anywhere.
class AccountsService {
public:
    explicit AccountsService(ModelContext& modelContext);

    // Oldest first, each line with its running balance.
    std::vector<AccountEntry> ledger(const Customer& customer);
    double balance(const Customer& customer);
    // Credit left under the limit (may be negative); none when the customer has no limit.
    std::optional<double> availableCredit(const Customer& customer);
    // Throws AccountError when the amount may not go on the customer's account.
    void checkCredit(const Customer* customer, double amount);
    // Records and saves money received on the account. Throws AccountError before writing, or the
    // store's error after rolling back its own change.
    CustomerPayment* receivePayment(Customer& customer, double amount, PaymentMethodType method, const QString& reference,
                                    const QString& note, User* by, TillShift* tillShift);
    // Cash (or an unknown method) taken on account while the shift was open, rounded to cents.
    // Throws StoreError when the payments cannot be read: a till must not count on a guess.
    double cashReceived(const TillShift& shift);

    // The unpaid charges of a ledger by age on `asOf`'s local day: 0-30 days, 31-60, 61-90, over
    // 90, each rounded to cents. Every credit pays the oldest charges first.
    static std::array<double, 4> age(const std::vector<AccountEntry>& ledger, const QDateTime& asOf);
    // The customers who owe more than half a cent, largest balance first (equal ones in the order
    // given).
    std::vector<AgedBalance> agedBalances(const std::vector<Customer*>& customers, const QDateTime& asOf);
    // The whole account, or from the start of `from`'s local day with the balance brought forward;
    // money with the cedi sign.
    AccountStatement statement(const Customer& customer, const std::optional<QDate>& from = std::nullopt);
    // What all the customers owe together: each balance with its sign, rounded to cents.
    double totalOwed(const std::vector<Customer*>& customers);

private:
    std::vector<CustomerPayment*> payments(const Customer& customer);
    // The ledgers of the customers given, each as ledger() gives it.
    std::unordered_map<const Customer*, std::vector<AccountEntry>> ledgers(const std::vector<Customer*>& customers);

    ModelContext& m_modelContext;
};
