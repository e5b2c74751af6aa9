#pragma once

#include "Services/AccountingFormat.h"
#include "Services/Journal.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class CustomerPayment;
class Sale;
struct AccountMap;

// The accounting export: one balanced journal per day from the sales and the payments received on
// customer accounts, and the files and preview made of them. Pure functions over records the
// caller has read; nothing is written.
namespace AccountingExportService {

// The journals of the days from `from` through `to` (local days, half-open at the end: nothing in
// the last second of `to` is lost), one per day that has a counted sale or an account payment,
// days ascending. Records outside the days and voided sales are left out.
std::vector<Journal> journals(const std::vector<Sale*>& sales, const std::vector<CustomerPayment*>& accountPayments, const QDate& from,
                              const QDate& to);
// The journal of `day` from every record given (nothing is filtered): takings by method, credit
// sales, discounts, each tax label, cost of goods, account payments, and the Sales line that
// balances them.
Journal journal(const QDate& day, const std::vector<Sale*>& sales, const std::vector<CustomerPayment*>& accountPayments);

// The journal file for QuickBooks (journal entries): account names, debit and credit columns.
QByteArray quickBooksCSV(const std::vector<Journal>& journals, const AccountMap& accounts);
// The journal file for Xero (manual journals): account codes, one signed amount, `taxRate` on
// every row.
QByteArray xeroCSV(const std::vector<Journal>& journals, const AccountMap& accounts, const QString& taxRate);

// The preview table: "Date", "Journal", "Account", "Debit", "Credit", "Description".
QStringList previewHeaders();
// Every line of every journal, then the journal's total row (balanced or not, and the rounding
// folded into Sales or the payments that do not match the sale lines).
std::vector<QStringList> previewRows(const std::vector<Journal>& journals, const AccountMap& accounts, AccountingFormat format);
// "Payments differ from the sale lines by ₵5.00": the total row's note for a mismatched day.
QString mismatchNote(const Journal& journal);

} // namespace AccountingExportService
