/*
 * Reads and writes the accounting-export settings. The per-account names and codes live together
 * in one JSON map, stored as a single setting beside the Xero tax-rate text. Every read decodes
 * that map afresh. Every write decodes it, changes one entry and stores the whole map again
 * through writeField, so the stored JSON is the section's only state.
 */
#include "ViewModels/AccountingSettingsModel.h"

#include "Models/AppSettings.h"
#include "Services/AccountMap.h"

AccountingSettingsModel::AccountingSettingsModel(ModelContext& context, AppSettings& settings, QObject* parent)
    : SettingsSectionModel(context, settings, {}, parent)
{
}

QString AccountingSettingsModel::helpText()
{
    return QStringLiteral("Reports → **Accounting Export…** makes one journal per day for QuickBooks or Xero. Set each line to the matching "
                          "account in your chart of accounts: QuickBooks uses the **name**, Xero the **code**. Blank uses the default shown.");
}

QString AccountingSettingsModel::nameText(LedgerAccount account) const
{
    return AccountMap::decode(settings().accountingAccountsJSON()).names.value(LedgerAccounts::rawValue(account));
}

QString AccountingSettingsModel::codeText(LedgerAccount account) const
{
    return AccountMap::decode(settings().accountingAccountsJSON()).codes.value(LedgerAccounts::rawValue(account));
}

void AccountingSettingsModel::setNameText(LedgerAccount account, const QString& text)
{
    AccountMap map = AccountMap::decode(settings().accountingAccountsJSON());
    map.setName(account, text);
    // The whole map is written back, so the other accounts' names and codes go out with it
    // unchanged. A blank text is handed to setName as typed.
    writeField(&AppSettings::accountingAccountsJSON, &AppSettings::setAccountingAccountsJSON, map.json());
}

void AccountingSettingsModel::setCodeText(LedgerAccount account, const QString& text)
{
    AccountMap map = AccountMap::decode(settings().accountingAccountsJSON());
    map.setCode(account, text);
    // As with names, one code changes and the rest of the decoded map is stored with it.
    writeField(&AppSettings::accountingAccountsJSON, &AppSettings::setAccountingAccountsJSON, map.json());
}

QString AccountingSettingsModel::xeroTaxRate() const
{
    return settings().xeroTaxRate();
}

void AccountingSettingsModel::setXeroTaxRate(const QString& text)
{
    writeField(&AppSettings::xeroTaxRate, &AppSettings::setXeroTaxRate, text);
}
