#pragma once

#include "ViewModels/TypedEmail.h"
#include "ViewModels/UnsavedEdits.h"

#include "Services/AccountEntry.h"
#include "Services/PDFTableDocument.h"

#include <QObject>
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

// The customers screen and the selected customer's detail: every customer by name, a search, a
// new customer with one click, the detail's contact and credit fields edited in place, the
// account's balance and history, the statement, the points and the purchases, and deleting.
// Edits are saved on Return, on a change of Allow Credit and with Save; a failed save, new
// customer or delete is shown and undoes only this screen's own changes.
class CustomersViewModel : public QObject {
    Q_OBJECT
public:
    CustomersViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);
    ~CustomersViewModel() override;

    // Reads the customers again (by name).
    void refresh();
    const std::vector<Customer*>& customers() const { return m_customers; }

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // Name or e-mail containing the search ignoring case, or the phone containing it as typed;
    // the search is not trimmed.
    std::vector<Customer*> filtered() const;

    const QUuid& selectedCustomerID() const { return m_selectedCustomerID; }
    void select(const QUuid& id);
    // Looked up among all customers, so a search does not hide it; none when gone.
    Customer* selected() const;

    // What the customer owes on account (0 without the environment, or when it cannot be read).
    double balance(const Customer& customer);
    // "Owes ₵1,234.50" when the balance is above half a cent, else empty.
    QString owesBadge(const Customer& customer);
    // The row's second line: the phone, else the e-mail.
    static QString rowDetail(const Customer& customer);

    // A saved customer named "New Customer", selected.
    void newCustomer();

    // The detail's fields write into the selected customer; Allow Credit saves at once, the
    // others with the next save.
    void setName(const QString& text);
    void setPhone(const QString& text);
    // The address goes into the record with the next save, and only when it is nothing or a plain
    // address; until other text is corrected, saves are refused with TypedEmail::message().
    void setEmail(const QString& text);
    // What the e-mail field shows: text refused as an address, else the stored address.
    QString emailFieldText() const;
    void setAddress(const QString& text);
    void setAllowCredit(bool allow);
    // The limit as the field shows it: two decimals in the user's locale.
    QString creditLimitText() const;
    // Reads the typed limit; text that is not a number of money (or is negative) leaves the limit
    // as it was. Returns whether it was taken.
    bool commitCreditLimitText(const QString& text);
    // Saves the pending edits; true when saved.
    bool save();
    // Save, then close the detail when it was saved.
    void saveAndClose();
    void closeDetail();
    // Detaches the selected customer's account payments and loyalty entries (read by owner),
    // deletes the customer (its sales lose it) and closes the detail.
    void deleteSelected();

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
    QString deleteMessage();

    // The statement of the whole account as a PDF table with the store's heading.
    PDFTableDocument statementDocument();
    // "Statement <name> <yyyy-MM-dd>", safe as a file name.
    QString statementFileName() const;
    // Writes the statement; false with the message shown when it could not be written.
    bool exportStatement(const QString& path);

    // Texts of one row of the histories.
    static QString accountMovementText(const AccountEntry& entry);
    static QString pointsText(const LoyaltyEntry& entry);

    // The last failure's message; empty otherwise.
    const QString& errorMessage() const { return m_errorMessage; }

signals:
    void listChanged();
    void selectionChanged();
    void errorChanged();

private:
    void setError(const QString& message);
    template <class F> void edit(F&& change, bool saveNow);
    // Puts a fit typed address into the selected record, as an unsaved edit.
    void takeTypedEmail();

    AppEnvironment* m_environment;
    SessionStore* m_session;
    // What the rows and the detail read of the customers' history (sales, payments, points),
    // given back when another customer is chosen; the rows read theirs again as they are drawn.
    std::unique_ptr<ReadScope> m_reads;
    std::vector<Customer*> m_customers;
    QString m_searchText;
    QUuid m_selectedCustomerID;
    UnsavedEdits m_edits;
    TypedEmail m_typedEmail;
    QString m_errorMessage;
};
