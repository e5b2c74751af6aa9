#pragma once

#include <QDate>
#include <QStringList>
#include <vector>

class AppSettings;
class Customer;
class LoyaltyEntry;

namespace LoyaltyReport {

// The Loyalty Points report: what the period's entries (local days `from` through `to`) did,
// what the customers hold now and at today's value (0 without settings), and the twenty
// highest balances (equal ones in the customers' order). Rows of Section, Metric, Value.
std::vector<QStringList> reportRows(const std::vector<LoyaltyEntry*>& entries, const std::vector<Customer*>& customers,
                                   const AppSettings* settings, const QDate& from, const QDate& to);

} // namespace LoyaltyReport
