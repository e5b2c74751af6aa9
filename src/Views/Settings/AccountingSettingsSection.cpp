/*
 * Builds the "Accounting Export" group box over an AccountingSettingsModel that it owns. A grid
 * has a header row and then one row per LedgerAccounts case: the account's title, a name field and
 * a code field, with the account's defaults as placeholders. Below it are a Xero tax-rate field
 * and a message line. Every field is bound through a SettingsBinder whose getters and setters call
 * the model. The model's changed signal runs the binder's refresh, so all fields read the model
 * again after any change.
 */
#include "Views/Settings/AccountingSettingsSection.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Services/AppEnvironment.h"
#include "Services/LedgerAccount.h"
#include "ViewModels/AccountingSettingsModel.h"
#include "Views/Settings/SettingsBinder.h"
#include "Views/Settings/SettingsWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A bold, unwrapped caption for a grid column header.
QLabel* accountingHeader(const QString& text, QWidget* parent)
{
    auto* label = new CaptionLabel(text, parent);
    label->setWordWrap(false);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A fixed width keeps each column the same width in every row.
QLineEdit* accountingField(QWidget* parent, const QString& objectName, const QString& placeholder, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setFixedWidth(width);
    return edit;
}

} // namespace

AccountingSettingsSection::AccountingSettingsSection(AppEnvironment& environment, AppSettings& settings, QWidget* parent)
    : QGroupBox(QStringLiteral("Accounting Export"), parent), m_model(new AccountingSettingsModel(environment.modelContext(), settings, this))
{
    setObjectName(QStringLiteral("accountingSettingsSection"));
    // A plain pointer for the binding lambdas to copy.
    AccountingSettingsModel* m = m_model;
    auto* binder = new SettingsBinder(this);
    // refresh runs every binding registered up to that moment, so connecting before the bindings
    // are added is enough.
    connect(m, &SettingsSectionModel::changed, binder, &SettingsBinder::refresh);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(10);
    column->addWidget(SettingsWidgets::helpText(AccountingSettingsModel::helpText(), this, QStringLiteral("accountingHelpText")));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(accountingHeader(QStringLiteral("Posts"), this), 0, 0);
    grid->addWidget(accountingHeader(QStringLiteral("Account Name (QuickBooks)"), this), 0, 1);
    grid->addWidget(accountingHeader(QStringLiteral("Code (Xero)"), this), 0, 2);
    int row = 1;
    // Object names take the account's raw value: an account whose raw value is X gets
    // accountTitle_X, accountNameField_X and accountCodeField_X.
    for (LedgerAccount account : LedgerAccounts::allCases()) {
        const QString raw = LedgerAccounts::rawValue(account);
        auto* title = new QLabel(LedgerAccounts::title(account), this);
        title->setObjectName(QStringLiteral("accountTitle_") + raw);
        QLineEdit* name = accountingField(this, QStringLiteral("accountNameField_") + raw, LedgerAccounts::defaultName(account), 230);
        QLineEdit* code = accountingField(this, QStringLiteral("accountCodeField_") + raw, LedgerAccounts::defaultCode(account), 90);
        grid->addWidget(title, row, 0);
        grid->addWidget(name, row, 1);
        grid->addWidget(code, row, 2);
        // Each lambda copies its own account, so every row reads and writes only its own account.
        // Text bindings send each keystroke to the model.
        binder->text(name, [m, account] { return m->nameText(account); }, [m, account](const QString& t) { m->setNameText(account, t); });
        binder->text(code, [m, account] { return m->codeText(account); }, [m, account](const QString& t) { m->setCodeText(account, t); });
        ++row;
    }
    // The empty fourth column takes the extra width, so the three columns keep their fixed sizes
    // on the left.
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);

    auto* taxRow = new QHBoxLayout;
    taxRow->addWidget(new QLabel(QStringLiteral("Xero Tax Rate for Journal Lines"), this));
    QLineEdit* taxRate = accountingField(this, QStringLiteral("xeroTaxRateField"), QStringLiteral("Tax Exempt"), 180);
    taxRow->addWidget(taxRate);
    taxRow->addWidget(new CaptionLabel(QStringLiteral("(the name of a 0% rate in your Xero)"), this));
    taxRow->addStretch(1);
    column->addLayout(taxRow);
    binder->text(taxRate, [m] { return m->xeroTaxRate(); }, [m](const QString& t) { m->setXeroTaxRate(t); });

    // A failed save is shown, and the fields show what is stored again.
    auto* message = new MessageLabel(this);
    message->setObjectName(QStringLiteral("accountingMessage"));
    message->holdLines(2);
    column->addWidget(message);
    // Shows the model's error, or nothing when there is none.
    binder->message(message, [m] { return m->errorMessage().value_or(QString()); });
    // This first refresh fills every field from the model; the changed signal only fires later.
    binder->refresh();
}
