#pragma once

#include "Models/Enums.h"
#include "Services/AccountEntry.h"

#include <QString>
#include <optional>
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
    double cashReceived(const TillShift& shift);

private:
    std::vector<CustomerPayment*> payments(const Customer& customer);

    ModelContext& m_modelContext;
};
