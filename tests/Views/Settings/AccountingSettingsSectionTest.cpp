/*
 * Checks the accounting export section on its own and inside the full settings screen. Each ledger
 * account's name and code fields start empty, with the default name and code as placeholders, and
 * every keystroke is written into the settings' account map JSON and saved at once. A change
 * stored elsewhere redraws the fields after the store saves. A failed save leaves the section's
 * message showing and the field showing what is stored.
 */
#include "Services/AccountMap.h"
#include "Views/Navigation/BuiltSections.h"
#include "Views/Navigation/SectionScreens.h"
#include "Views/Settings/AccountingSettingsSection.h"
#include "Views/Settings/SettingsScreenFixture.h"
#include "Views/Settings/SettingsView.h"

#include <QLabel>
#include <QTest>

namespace {

// Uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros only work in functions
// returning void. The field's name is streamed into the failure so a missing field can be told
// apart.
QLineEdit* accountingEdit(QWidget& w, const QString& name)
{
    auto* edit = w.findChild<QLineEdit*>(name);
    EXPECT_NE(edit, nullptr) << name.toStdString();
    return edit;
}

} // namespace

TEST(AccountingSettingsSection, ShowsTheTenAccountsWithTheirDefaultsAndStoresEveryKeystroke)
{
    // The default fixture makes the settings record, gives it its default taxes and saves, so the
    // section opens on a clean store.
    SettingsScreenFixture f;
    AccountingSettingsSection section(f.env, *f.settings);
    section.show();
    EXPECT_EQ(section.title(), QStringLiteral("Accounting Export"));
    auto* help = section.findChild<QLabel*>(QStringLiteral("accountingHelpText"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->text().contains(QStringLiteral("<b>Accounting Export…</b>")));
    // The row count comes from allCases(), so each row's title label and fields are found by the
    // account's raw value appended to a fixed prefix.
    for (LedgerAccount a : LedgerAccounts::allCases()) {
        const QString raw = LedgerAccounts::rawValue(a);
        auto* title = section.findChild<QLabel*>(QStringLiteral("accountTitle_") + raw);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), LedgerAccounts::title(a));
        QLineEdit* name = accountingEdit(section, QStringLiteral("accountNameField_") + raw);
        QLineEdit* code = accountingEdit(section, QStringLiteral("accountCodeField_") + raw);
        EXPECT_TRUE(name->text().isEmpty());
        EXPECT_EQ(name->placeholderText(), LedgerAccounts::defaultName(a));
        EXPECT_TRUE(code->text().isEmpty());
        EXPECT_EQ(code->placeholderText(), LedgerAccounts::defaultCode(a));
    }
    EXPECT_EQ(section.findChild<QLabel*>(QStringLiteral("accountTitle_tax"))->text(), QStringLiteral("Tax Payable (VAT, NHIL, GETFund)"));
    QLineEdit* rate = accountingEdit(section, QStringLiteral("xeroTaxRateField"));
    // The tax rate field starts filled with its default, unlike the account fields, and its
    // placeholder holds the same text. That is why clearing it later still shows the words.
    EXPECT_EQ(rate->text(), QStringLiteral("Tax Exempt"));
    EXPECT_EQ(rate->placeholderText(), QStringLiteral("Tax Exempt"));

    QLineEdit* cashCode = accountingEdit(section, QStringLiteral("accountCodeField_cash"));
    cashCode->setFocus();
    QTest::keyClicks(cashCode, QStringLiteral("10"));
    // Checked after only two keys: the code is already "10" in the stored JSON, so storing happens
    // per keystroke and not when editing ends.
    EXPECT_EQ(AccountMap::decode(f.settings->accountingAccountsJSON()).codes.value(QStringLiteral("cash")), QStringLiteral("10"));
    // Appended to the "10" already typed, giving the "1001" checked below.
    QTest::keyClicks(cashCode, QStringLiteral("01"));
    QLineEdit* salesName = accountingEdit(section, QStringLiteral("accountNameField_sales"));
    salesName->setFocus();
    QTest::keyClicks(salesName, QStringLiteral("Revenue"));
    const AccountMap stored = AccountMap::decode(f.settings->accountingAccountsJSON());
    EXPECT_EQ(stored.code(LedgerAccount::cash), QStringLiteral("1001"));
    EXPECT_EQ(stored.name(LedgerAccount::sales), QStringLiteral("Revenue"));
    // No pending changes after typing shows each keystroke was saved as well as stored.
    EXPECT_FALSE(f.ctx.hasChanges());

    rate->setFocus();
    rate->selectAll();
    QTest::keyClick(rate, Qt::Key_Backspace);
    // An emptied rate field stores an empty string rather than falling back to the default.
    EXPECT_EQ(f.settings->xeroTaxRate(), QString());
    EXPECT_EQ(rate->placeholderText(), QStringLiteral("Tax Exempt"));

    // A change made elsewhere shows at once.
    f.settings->setAccountingAccountsJSON(QStringLiteral("not json"));
    // The section follows the stored value only once the store saves and the fixture settles. A
    // value that does not decode as JSON then shows as empty fields.
    f.ctx.save();
    f.settle();
    EXPECT_TRUE(cashCode->text().isEmpty());
    EXPECT_TRUE(salesName->text().isEmpty());
}

TEST(AccountingSettingsSection, StandsInTheSettingsScreenAndShowsAFailedSave)
{
    SettingsScreenFixture f;
    // The application's registrations, taken back afterwards so other tests see none.
    struct Registrations {
        Registrations() { registerBuiltSections(); }
        // The destructor also runs when an ASSERT below returns early, so the registrations are
        // undone on every path out of the test.
        ~Registrations()
        {
            SectionScreens::clear();
            for (auto slot : {SettingsView::Slot::accounting, SettingsView::Slot::backup, SettingsView::Slot::stores})
                SettingsView::registerSection(slot, {});
        }
    } registrations;
    SettingsView view(f.env, f.session, &f.bus);
    view.show();
    // Found by object name, which shows the registered factory built the real section inside the
    // view.
    auto* section = view.findChild<AccountingSettingsSection*>(QStringLiteral("accountingSettingsSection"));
    ASSERT_NE(section, nullptr);
    QLineEdit* code = accountingEdit(*section, QStringLiteral("accountCodeField_card"));
    // Makes the store's next save fail, so the single keystroke below is what meets the failure.
    f.ctx.failNextSaveAtStatement(1);
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("7"));
    auto* message = section->findChild<QLabel*>(QStringLiteral("accountingMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("The store could not be saved")));
    EXPECT_TRUE(code->text().isEmpty()) << "the field shows what is stored";
    // The failed edit is not left pending in the store either.
    EXPECT_FALSE(f.ctx.hasChanges());
}
