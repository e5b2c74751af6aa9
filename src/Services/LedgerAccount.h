#pragma once

#include <QString>
#include <optional>
#include <vector>

// The ten accounts the daily journals post to, in the order the settings list them and the
// journals sort their lines. Stored (in the account map) by raw value, the case name.
enum class LedgerAccount { cash, card, mobileMoney, otherPayments, receivable, inventory, tax, sales, discounts, costOfGoods };

namespace LedgerAccounts {

const std::vector<LedgerAccount>& allCases();
QString rawValue(LedgerAccount account);
// Exactly a case name, letter case included.
std::optional<LedgerAccount> fromRaw(const QString& raw);
// The settings row's label.
QString title(LedgerAccount account);
// The account name QuickBooks reads when the store sets none.
QString defaultName(LedgerAccount account);
// The account code Xero reads when the store sets none.
QString defaultCode(LedgerAccount account);

} // namespace LedgerAccounts
