#pragma once

#include "Services/LedgerAccount.h"

#include <QMap>
#include <QString>

// The store's own names and codes for the ledger accounts, kept as JSON text in
// AppSettings.accountingAccountsJSON: {"names":{"cash":"Till 1"},"codes":{"cash":"1001"}}.
// Values are kept exactly as typed; an empty or blank value means the account's default.
struct AccountMap {
    QMap<QString, QString> names; // by LedgerAccount raw value
    QMap<QString, QString> codes;

    bool operator==(const AccountMap&) const = default;

    // The stored text: one compact JSON object with the members "names" and "codes".
    QString json() const;
    // Reads a stored text back; never fails. Text that is not a JSON object gives no overrides; a
    // member that is missing or not an object, and a value that is not a string, are left out
    // while every other override is kept.
    static AccountMap decode(const QString& text);

    // The override trimmed of spaces and tabs (not line breaks), or the default when that is empty.
    QString name(LedgerAccount account) const;
    QString code(LedgerAccount account) const;

    // Sets one override as typed (an empty text is kept as an empty entry).
    void setName(LedgerAccount account, const QString& text) { names.insert(LedgerAccounts::rawValue(account), text); }
    void setCode(LedgerAccount account, const QString& text) { codes.insert(LedgerAccounts::rawValue(account), text); }
};
