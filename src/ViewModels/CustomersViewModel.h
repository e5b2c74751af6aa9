#pragma once

#include "ViewModels/ListDetailWithEmail.h"

#include "Services/AccountEntry.h"
#include "Services/PDFTableDocument.h"

#include <QString>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class Customer;
class LoyaltyEntry;
class ReadScope;
class Sale;
class SessionStore;

extern template class ListDetailOf<Customer>;
extern template class ListDetailWithEmail<Customer>;

// The customers screen and the selected customer's detail: every customer by name, a search, a
// new customer with one click, the detail's contact and credit fields edited in place, the
// account's balance and history, the statement, the points and the purchases, and deleting.
// Edits are saved on Return, on a change of Allow Credit, with Save and on leaving the customer; a
// failed save, new customer or delete is shown and undoes only this screen's own changes.
// What the selected customer's detail shows of the account and the points, read once.
struct CustomerFigures {
    QString balanceText;
    bool balanceIsOwed = false;
    bool canReceivePayment = false;
    bool canExportStatement = false;
    // Newest first, at most 30 each.
    std::vector<AccountEntry> accountHistory;
    std::vector<LoyaltyEntry*> pointsHistory;
};

class CustomersViewModel : public ListDetailWithEmail<Customer> {
    Q_OBJECT
public:
    CustomersViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);
    ~CustomersViewModel() override;

    // By name.
    const std::vector<Customer*>& customers() const { return records(); }
    // Null when none is selected.
    QUuid selectedCustomerID() const { return selectedID().value_or(QUuid()); }

    // What the customer owes on account (0 without the environment, or when it cannot be read).
    double balance(const Customer& customer);
    // "Owes ₵1,234.50" when the balance is above half a cent, else empty.
    QString owesBadge(const Customer& customer);
    // The row's second line: the phone, else the e-mail.
    static QString rowDetail(const Customer& customer);

    // A saved customer named "New Customer", selected.
    void newCustomer() { addNew(); }

    // The detail's fields write into the selected customer; Allow Credit saves at once, the
    // others on Return, with Save or on leaving the customer.
    void setName(const QString& text);
    void setPhone(const QString& text);
    // setEmail() and emailFieldText(): see ListDetailWithEmail.
    void setAddress(const QString& text);
    void setAllowCredit(bool allow);
    static inline const QString creditLimitField = QStringLiteral("creditLimit");
    // The credit limit field's label.
    static inline const QString creditLimitTitle = QStringLiteral("Credit Limit");
    // The limit as the field shows it: two decimals in the user's locale; the text typed while
    // refused.
    QString creditLimitText() const;
    // Reads the typed limit. Text that is not a number of money, or is negative, is refused: the
    // limit stays as stored (a refused limit never turns into "no limit") and the field keeps
    // the text with its message until a limit is typed or the field is emptied (it then shows
    // the stored limit). Returns whether it was taken.
    bool commitCreditLimitText(const QString& text);

    // The selected customer's balance, ledger and points, each read once: what the detail draws.
    CustomerFigures figures();
    // The selected customer's detail, worked out afresh on each call.
    QString pointsBalanceText() const;
    // "(₵6.00)" with a settings record, else empty.
    QString pointsValueText() const;
    bool showsNoPointsNote();
    QString balanceText();
    bool balanceIsOwed();
    bool canReceivePayment();
    bool canExportStatement();
    // Newest first, at most 30.
    std::vector<AccountEntry> accountHistory();
    std::vector<LoyaltyEntry*> pointsHistory();
    std::vector<Sale*> purchaseHistory();
    QString deleteQuestion() override { return QStringLiteral("Delete this customer?"); }
    QString deleteMessage() override;

    // The statement of the whole account as a PDF table with the store's heading.
    PDFTableDocument statementDocument();
    // "Statement <name> <yyyy-MM-dd>", safe as a file name.
    QString statementFileName() const;
    // Writes the statement; false with the message shown when it could not be written.
    bool exportStatement(const QString& path);

    // Texts of one row of the histories.
    static QString accountMovementText(const AccountEntry& entry);
    static QString pointsText(const LoyaltyEntry& entry);

protected:
    std::vector<Customer*> fetch(ModelContext& context) override;
    // Name or e-mail containing the search ignoring case, or the phone containing it as typed;
    // the search is not trimmed.
    bool matches(const Customer& customer, const QString& search) const override;
    // The owes badge is read only for the rows drawn.
    QVariant cell(const Customer& customer, int column, int role) override;
    std::function<void()> keepFields(Customer& customer) const override;
    QUuid createRecord(ModelContext& context) override;
    // Named "New Customer" (or nothing) with no contact, credit or points.
    bool isBlank(const Customer& customer) const override;
    // Detaches the customer's account payments and loyalty entries (read by owner); its sales
    // lose it.
    void deleteRecord(ModelContext& context, Record& customer) override;
    void selectionMoved() override;
    QString recordTitle() const override;
    QString fieldTitle(const QString& field) const override;

private:
    // The whole ledger; empty with the failure shown when it cannot be read.
    std::vector<AccountEntry> readLedger(const Customer& customer);

    SessionStore* m_session;
    // What the rows and the detail read of the customers' history (sales, payments, points),
    // given back when another customer is chosen; the rows read theirs again as they are drawn.
    std::unique_ptr<ReadScope> m_reads;
};
