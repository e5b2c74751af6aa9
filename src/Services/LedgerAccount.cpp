/*
 * Keeps each ledger account's stored name, settings label, default account name and default code
 * in one table indexed by the enum's value. Every lookup reads that table.
 */
#include "Services/LedgerAccount.h"

#include <array>

namespace {

struct LedgerAccountTexts {
    const char* raw;
    const char* title;
    const char* name;
    const char* code;
};

// Rows must follow the enum's declaration order and cover its ten cases, because ledgerTexts
// indexes the table by the enum's integer value.
constexpr std::array<LedgerAccountTexts, 10> kLedgerAccounts{{
    {"cash", "Cash", "Cash on Hand", "1000"},
    {"card", "Card", "Card Clearing", "1010"},
    {"mobileMoney", "Mobile Money", "Mobile Money", "1020"},
    {"otherPayments", "Other Payments", "Other Receipts", "1030"},
    {"receivable", "Accounts Receivable", "Accounts Receivable", "1100"},
    {"inventory", "Inventory", "Inventory Asset", "1200"},
    {"tax", "Tax Payable (VAT, NHIL, GETFund)", "VAT and Levies Payable", "2200"},
    {"sales", "Sales", "Sales", "4000"},
    {"discounts", "Discounts", "Discounts Given", "4900"},
    {"costOfGoods", "Cost of Goods Sold", "Cost of Goods Sold", "5000"},
}};

const LedgerAccountTexts& ledgerTexts(LedgerAccount account) { return kLedgerAccounts[std::size_t(account)]; }

} // namespace

namespace LedgerAccounts {

const std::vector<LedgerAccount>& allCases()
{
    // Built once from the table, in table order, so it lists the cases as they are declared.
    static const std::vector<LedgerAccount> all = [] {
        std::vector<LedgerAccount> v;
        for (std::size_t i = 0; i < kLedgerAccounts.size(); ++i)
            v.push_back(LedgerAccount(int(i)));
        return v;
    }();
    return all;
}

QString rawValue(LedgerAccount account) { return QString::fromLatin1(ledgerTexts(account).raw); }

std::optional<LedgerAccount> fromRaw(const QString& raw)
{
    // A linear, case-sensitive match on the stored names; text that matches none gives nullopt.
    for (std::size_t i = 0; i < kLedgerAccounts.size(); ++i)
        if (raw == QLatin1String(kLedgerAccounts[i].raw))
            return LedgerAccount(int(i));
    return std::nullopt;
}

// Titles and default names are read as UTF-8; stored names and codes are read as Latin-1.
QString title(LedgerAccount account) { return QString::fromUtf8(ledgerTexts(account).title); }
QString defaultName(LedgerAccount account) { return QString::fromUtf8(ledgerTexts(account).name); }
QString defaultCode(LedgerAccount account) { return QString::fromLatin1(ledgerTexts(account).code); }

} // namespace LedgerAccounts
