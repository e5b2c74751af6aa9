/*
 * Tests the accounting settings model, which edits account name and code overrides and the Xero
 * tax rate kept in the store's settings. Each setter writes the typed text straight into settings
 * and saves the context at once, so no edit is left pending. The overrides are kept as one JSON
 * text, which AccountMap::decode turns back into name and code maps. The export reads those maps
 * through AccountMap, trimming entries and using default names and codes where an entry is empty
 * or missing. A save that fails reverts only the edit that caused it and sets an error message on
 * the model.
 */
#include "Services/AccountMap.h"
#include "ViewModels/AccountingSettingsModel.h"
#include "ViewModels/SettingsTestStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(AccountingSettingsModel, AFreshStoreHasNoOverridesAndTheDefaultXeroRate)
{
    SettingsTestStore s;
    AccountingSettingsModel m(s.ctx, *s.settings);
    // With no overrides, every ledger account's name and code fields are empty rather than filled
    // with the defaults.
    for (LedgerAccount a : LedgerAccounts::allCases()) {
        EXPECT_TRUE(m.nameText(a).isEmpty());
        EXPECT_TRUE(m.codeText(a).isEmpty());
    }
    EXPECT_EQ(m.xeroTaxRate(), QStringLiteral("Tax Exempt"));
    EXPECT_TRUE(AccountingSettingsModel::helpText().contains(QStringLiteral("QuickBooks uses the **name**, Xero the **code**")));
}

TEST(AccountingSettingsModel, EditsAreStoredAsTypedAndTheExportReadsThemTrimmedOrAsDefaults)
{
    // One typed change: code true edits the code field, and false edits the name field.
    struct Edit {
        bool code;
        LedgerAccount account;
        const char* typed;
    };
    // storedBefore is the settings JSON before editing, and expectedMap is what it decodes to
    // after all edits. cashName, cashCode and cardCode are what the export reads from that map.
    struct Case {
        const char* what;
        const char* storedBefore;
        std::vector<Edit> edits;
        AccountMap expectedMap;
        QString cashName, cashCode, cardCode;
    };
    const QMap<QString, QString> none;
    // In the deleted-code case, typing 1 and then nothing leaves a cash entry with empty text, and
    // the export reads the default 1000 for it.
    const Case cases[] = {
        {"a code for Cash on a fresh store", "", {{true, LedgerAccount::cash, "1001"}}, {none, {{"cash", "1001"}}}, "Cash on Hand", "1001", "1010"},
        {"spaces are kept, the export trims them", "", {{true, LedgerAccount::cash, "  1001\t"}}, {none, {{"cash", "  1001\t"}}},
         "Cash on Hand", "1001", "1010"},
        {"a code deleted to nothing stays as an empty entry and means the default", "", {{true, LedgerAccount::cash, "1"}, {true, LedgerAccount::cash, ""}},
         {none, {{"cash", ""}}}, "Cash on Hand", "1000", "1010"},
        {"stored text that is not JSON is replaced by a map of the one edit", "word", {{false, LedgerAccount::cash, "Till"}},
         {{{"cash", "Till"}}, none}, "Till", "1000", "1010"},
        {"edits of different rows keep each other",
         R"({"names":{"sales":"Revenue"},"codes":{}})",
         {{false, LedgerAccount::cash, "Till"}, {true, LedgerAccount::card, "1011"}},
         {{{"cash", "Till"}, {"sales", "Revenue"}}, {{"card", "1011"}}}, "Till", "1000", "1011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsTestStore s;
        // Stores the starting text and saves it, so the model opens on a store with no pending
        // changes.
        s.settings->setAccountingAccountsJSON(QString::fromUtf8(c.storedBefore));
        s.ctx.save();
        AccountingSettingsModel m(s.ctx, *s.settings);
        for (const Edit& e : c.edits) {
            if (e.code)
                m.setCodeText(e.account, QString::fromUtf8(e.typed));
            else
                m.setNameText(e.account, QString::fromUtf8(e.typed));
        }
        // Each edit was saved as it was made.
        EXPECT_FALSE(s.ctx.hasChanges());
        const AccountMap stored = AccountMap::decode(s.settings->accountingAccountsJSON());
        EXPECT_EQ(stored, c.expectedMap) << s.settings->accountingAccountsJSON().toStdString();
        EXPECT_EQ(stored.name(LedgerAccount::cash), c.cashName);
        EXPECT_EQ(stored.code(LedgerAccount::cash), c.cashCode);
        EXPECT_EQ(stored.code(LedgerAccount::card), c.cardCode);
        // The fields show the stored entries as typed.
        for (const auto& [raw, text] : c.expectedMap.codes.asKeyValueRange())
            EXPECT_EQ(m.codeText(*LedgerAccounts::fromRaw(raw)), text);
        for (const auto& [raw, text] : c.expectedMap.names.asKeyValueRange())
            EXPECT_EQ(m.nameText(*LedgerAccounts::fromRaw(raw)), text);
        // No case edits cost of goods, so its name field stays empty.
        EXPECT_TRUE(m.nameText(LedgerAccount::costOfGoods).isEmpty());
        EXPECT_FALSE(m.errorMessage());
    }
}

TEST(AccountingSettingsModel, TheXeroRateIsStoredAsTypedAndMayBeEmptied)
{
    SettingsTestStore s;
    AccountingSettingsModel m(s.ctx, *s.settings);
    // The rate keeps its spaces. Emptying it stores empty text rather than bringing back Tax
    // Exempt.
    m.setXeroTaxRate(QStringLiteral(" Zero Rated "));
    EXPECT_EQ(s.settings->xeroTaxRate(), QStringLiteral(" Zero Rated "));
    m.setXeroTaxRate(QString());
    EXPECT_EQ(s.settings->xeroTaxRate(), QString());
    EXPECT_FALSE(s.ctx.hasChanges());
}

// A failed save is shown and undoes only this edit, instead of being ignored with the text left
// pending for some later save.
TEST(AccountingSettingsModel, AFailedSaveIsShownAndTheEditUndone)
{
    SettingsTestStore s;
    AccountingSettingsModel m(s.ctx, *s.settings);
    m.setCodeText(LedgerAccount::cash, QStringLiteral("1001"));
    QSignalSpy changed(&m, &SettingsSectionModel::changed);
    // Makes the next save fail, so the card edit below is rejected while the earlier cash edit
    // stays saved.
    s.ctx.failNextSaveAtStatement(1);
    m.setCodeText(LedgerAccount::card, QStringLiteral("1011"));
    ASSERT_TRUE(m.errorMessage());
    EXPECT_TRUE(m.errorMessage()->startsWith(QStringLiteral("The store could not be saved")));
    EXPECT_EQ(m.codeText(LedgerAccount::cash), QStringLiteral("1001"));
    EXPECT_TRUE(m.codeText(LedgerAccount::card).isEmpty());
    EXPECT_FALSE(s.ctx.hasChanges());
    // changed is emitted so the view can show the message and the reverted field.
    EXPECT_GE(changed.count(), 1);
    // The next edit that is saved takes the message away.
    m.setCodeText(LedgerAccount::card, QStringLiteral("1011"));
    EXPECT_FALSE(m.errorMessage());
    EXPECT_EQ(m.codeText(LedgerAccount::card), QStringLiteral("1011"));
}
