#pragma once

#include "Services/EditsInPlace.h"

#include <QObject>
#include <memory>
#include <vector>

class AppEnvironment;
class AppSettings;
class ApprovalsSettingsModel;
class BusinessSettingsModel;
class CashDrawerSettingsModel;
class LoyaltySettingsModel;
class POSActionBus;
class ProductDefaultsSettingsModel;
class ReceiptSettingsModel;
class ServicesSettingsModel;
class SessionStore;
class SettingsSectionModel;
class SettingsViewModel;
class StoreWatch;
class TaxesSettingsModel;

// The settings screen as a whole: finds the store's settings record, makes one model per section
// over it with the services they use, and does what the screen does each time it is shown.
// Each change is saved as it is made; text a field refused keeps the person on the settings.
class SettingsScreenModel : public QObject {
    Q_OBJECT
public:
    SettingsScreenModel(AppEnvironment& environment, SessionStore& session, POSActionBus* actionBus, QObject* parent = nullptr);
    ~SettingsScreenModel() override;

    AppEnvironment& environment() const { return m_environment; }
    SessionStore& session() const { return m_session; }
    POSActionBus* actionBus() const { return m_actionBus; }

    // The store's settings record (the first one); none until the application has made it, and
    // the screen then only says it is loading.
    AppSettings* settings() const;

    // Each time the screen is shown, and when the record appears: makes the section models once,
    // gives a store that never had taxes its defaults and reads the printer list. False while
    // there is no settings record.
    bool appear();
    bool hasSections() const { return m_business != nullptr; }
    // Before the settings are left (another section, signing out, switching store, quitting, a
    // backup; held in the environment's EditsInPlace while the screen lives): false while a
    // section's field holds text it refused, which that section then names.
    bool leave();
    // For an end nobody can be asked about: what each section's fields refused is put back, each
    // value told in the list (see SettingsSectionModel::dropRefused()).
    std::vector<EditsInPlace::Dropped> dropRefused();

    BusinessSettingsModel* business() const { return m_business; }
    TaxesSettingsModel* taxes() const { return m_taxes; }
    ReceiptSettingsModel* receipt() const { return m_receipt; }
    CashDrawerSettingsModel* drawer() const { return m_drawer; }
    ProductDefaultsSettingsModel* products() const { return m_products; }
    LoyaltySettingsModel* loyalty() const { return m_loyalty; }
    ApprovalsSettingsModel* approvals() const { return m_approvals; }
    ServicesSettingsModel* services() const { return m_services; }
    SettingsViewModel& accounts() const { return *m_accounts; }

    // The test receipt's cashier: the signed-in user's name.
    QString signedInName() const;

signals:
    // The settings record changed in the store (it appears when the application makes it).
    void settingsChanged();

private:
    // The sections, in the screen's order; none before they are made.
    std::vector<SettingsSectionModel*> sections() const;

    AppEnvironment& m_environment;
    SessionStore& m_session;
    POSActionBus* m_actionBus;
    BusinessSettingsModel* m_business = nullptr;
    TaxesSettingsModel* m_taxes = nullptr;
    ReceiptSettingsModel* m_receipt = nullptr;
    CashDrawerSettingsModel* m_drawer = nullptr;
    ProductDefaultsSettingsModel* m_products = nullptr;
    LoyaltySettingsModel* m_loyalty = nullptr;
    ApprovalsSettingsModel* m_approvals = nullptr;
    ServicesSettingsModel* m_services = nullptr;
    SettingsViewModel* m_accounts;
    StoreWatch* m_watch;
};
