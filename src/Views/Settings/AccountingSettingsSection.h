#pragma once

#include <QGroupBox>

class AccountingSettingsModel;
class AppEnvironment;
class AppSettings;

// The settings' "Accounting Export" box: a name and a code for each ledger account of the daily
// journals, with the defaults as placeholders, and the tax-rate name of Xero journal lines.
class AccountingSettingsSection : public QGroupBox {
    Q_OBJECT
public:
    AccountingSettingsSection(AppEnvironment& environment, AppSettings& settings, QWidget* parent = nullptr);

    AccountingSettingsModel& model() const { return *m_model; }

private:
    AccountingSettingsModel* m_model;
};
