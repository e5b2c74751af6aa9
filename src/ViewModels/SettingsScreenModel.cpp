#include "ViewModels/SettingsScreenModel.h"

#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/CashDrawerOpening.h"
#include "Services/DeviceJob.h"
#include "Services/LogoImage.h"
#include "Services/PrinterDirectory.h"
#include "Services/ReceiptPrinting.h"
#include "Services/SessionStore.h"
#include "ViewModels/ApprovalsSettingsModel.h"
#include "ViewModels/BusinessSettingsModel.h"
#include "ViewModels/CashDrawerSettingsModel.h"
#include "ViewModels/LoyaltySettingsModel.h"
#include "ViewModels/ProductDefaultsSettingsModel.h"
#include "ViewModels/ReceiptSettingsModel.h"
#include "ViewModels/ServicesSettingsModel.h"
#include "ViewModels/SettingsViewModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/TaxesSettingsModel.h"

namespace {

ReceiptSettingsModel::Hardware receiptHardware(AppEnvironment& environment, const AppSettings& settings)
{
    ReceiptSettingsModel::Hardware hardware;
    hardware.installedPrinters = [&environment] { return environment.printerDirectory().installedPrinters(); };
    hardware.chosenPrinter = [&environment, &settings] { return environment.chosenReceiptPrinter(&settings); };
    // The print dialog here; the print client off the window's thread.
    hardware.printReceipt = [&environment](QObject* receiver, const ReceiptData& receipt, bool useThermalWidth,
                                           const std::optional<InstalledPrinter>& printer,
                                           std::function<void(const std::optional<QString>&)> finished) {
        DeviceJobs::start(
            environment.deviceJobRunner(), receiver, [&] { return environment.receiptPrinter().preparePrint(receipt, useThermalWidth, printer); },
            std::move(finished));
    };
    hardware.normalizeLogo = [](const QByteArray& imageFile) { return LogoImage::normalize(imageFile); };
    return hardware;
}

} // namespace

SettingsScreenModel::SettingsScreenModel(AppEnvironment& environment, SessionStore& session, POSActionBus* actionBus, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session), m_actionBus(actionBus),
      m_accounts(new SettingsViewModel(&environment, &session, this)),
      m_watch(new StoreWatch(&environment.modelContext(), {AppSettings::entityDescriptor().name},
                             [this](const QStringList&) { emit settingsChanged(); }, this))
{
}

SettingsScreenModel::~SettingsScreenModel() = default;

AppSettings* SettingsScreenModel::settings() const { return m_environment.modelContext().first<AppSettings>(); }

bool SettingsScreenModel::appear()
{
    AppSettings* record = settings();
    if (!record)
        return false;
    if (!hasSections()) {
        ModelContext& context = m_environment.modelContext();
        AppEnvironment& environment = m_environment;
        m_business = new BusinessSettingsModel(context, *record, this);
        m_taxes = new TaxesSettingsModel(context, *record, this);
        m_receipt = new ReceiptSettingsModel(context, *record, receiptHardware(environment, *record), this);
        m_drawer = new CashDrawerSettingsModel(
            context, *record,
            [&environment](QObject* receiver, CashDrawerSettingsModel::Finished finished) {
                DeviceJobs::start(
                    environment.deviceJobRunner(), receiver,
                    [&environment]() -> std::optional<DeviceJob> { return environment.cashDrawer().prepareOpening(); }, std::move(finished));
            },
            this);
        m_products = new ProductDefaultsSettingsModel(context, *record, this);
        m_loyalty = new LoyaltySettingsModel(context, *record, this);
        m_approvals = new ApprovalsSettingsModel(context, *record, m_actionBus, this);
        m_services = new ServicesSettingsModel(context, *record, m_actionBus, this);
    }
    m_taxes->appear();
    m_receipt->reloadPrinters();
    return true;
}

QString SettingsScreenModel::signedInName() const
{
    const User* user = m_session.currentUser();
    return user ? user->name() : QString();
}
