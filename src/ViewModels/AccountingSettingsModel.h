#pragma once

#include "Services/LedgerAccount.h"
#include "ViewModels/SettingsSectionModel.h"

// The "Accounting Export" section: the store's own name (QuickBooks) and code (Xero) for each
// ledger account, and the tax-rate name Xero journal lines carry. Every keystroke is stored as
// typed; a blank entry means the account's default, which the fields show as their placeholder.
class AccountingSettingsModel : public SettingsSectionModel {
    Q_OBJECT
public:
    AccountingSettingsModel(ModelContext& context, AppSettings& settings, QObject* parent = nullptr);

    static QString helpText();

    // The stored override as typed, empty when there is none (or the stored map is unreadable).
    QString nameText(LedgerAccount account) const;
    QString codeText(LedgerAccount account) const;
    // Each reads the stored map again and changes only its own entry, so edits of different rows
    // never undo each other.
    void setNameText(LedgerAccount account, const QString& text);
    void setCodeText(LedgerAccount account, const QString& text);

    QString xeroTaxRate() const;
    void setXeroTaxRate(const QString& text);
};
