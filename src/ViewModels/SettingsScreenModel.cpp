/*
 * Builds the settings screen over the store's single settings record. appear() makes the eight
 * section models once, all sharing that record, and refreshes taxes and printers on each showing.
 * leave() and dropRefused() combine the sections' answers and are registered with the
 * environment's EditsInPlace for the screen's lifetime. A StoreWatch turns store changes to
 * AppSettings into settingsChanged.
 */
#include "ViewModels/SettingsScreenModel.h"

#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/CashDrawerOpening.h"
#include "Services/DeviceJob.h"
#include "Services/DeviceNotices.h"
#include "Services/EditsInPlace.h"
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
#include "ViewModels/SettingsSectionModel.h"
#include "ViewModels/SettingsViewModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/TaxesSettingsModel.h"

namespace {

// Bundles what the receipt section needs from outside: printer listing, test printing and logo
// normalising, each routed through the environment. The lambdas keep a reference to the
// environment, so it must outlive the section model.
ReceiptSettingsModel::Hardware receiptHardware(AppEnvironment& environment)
{
    ReceiptSettingsModel::Hardware hardware;
    // Both ask the printing system on the device runner, never on the window's thread.
    hardware.listPrinters = [&environment](QObject* receiver, ReceiptSettingsModel::Hardware::Listed listed) {
        PrinterLookups::list(environment.deviceJobRunner(), receiver, environment.printerDirectory().lookup(), std::move(listed));
    };
    hardware.printReceipt = [&environment](QObject* receiver, const ReceiptData& receipt, bool useThermalWidth, const QString& queue,
                                           std::function<void(const ReceiptPrintOutcome&)> finished) {
        environment.printReceipt(receiver, receipt, useThermalWidth, queue, std::move(finished));
    };
    hardware.normalizeLogo = [](const QByteArray& imageFile) { return LogoImage::normalize(imageFile); };
    return hardware;
}

} // namespace

// The watch emits settingsChanged for any store change to AppSettings records. The hold
// registration passes leave() for both asking callbacks, with dropRefused() as the third.
SettingsScreenModel::SettingsScreenModel(AppEnvironment& environment, SessionStore& session, POSActionBus* actionBus, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session), m_actionBus(actionBus),
      m_accounts(new SettingsViewModel(&environment, &session, this)),
      m_watch(new StoreWatch(&environment.modelContext(), {AppSettings::entityDescriptor().name},
                             [this](const QStringList&) { emit settingsChanged(); }, this))
{
    // Every change is saved as it is made: only a field's refused text keeps the person here.
    m_environment.editsInPlace().hold(this, [this] { return leave(); }, [this] { return leave(); }, [this] { return dropRefused(); });
}

// Releases the constructor's registration, so EditsInPlace no longer calls into a destroyed
// screen.
SettingsScreenModel::~SettingsScreenModel() { m_environment.editsInPlace().release(this); }

std::vector<SettingsSectionModel*> SettingsScreenModel::sections() const
{
    // Before appear() has made the models, the list is empty, so leave() returns true and
    // dropRefused() returns nothing.
    if (!hasSections())
        return {};
    return {m_business, m_taxes, m_receipt, m_drawer, m_products, m_loyalty, m_approvals, m_services};
}

bool SettingsScreenModel::leave()
{
    // Stops at the first section that refuses; the sections after it are not asked.
    for (SettingsSectionModel* section : sections())
        if (!section->leave())
            return false;
    return true;
}

std::vector<EditsInPlace::Dropped> SettingsScreenModel::dropRefused()
{
    std::vector<EditsInPlace::Dropped> dropped;
    // Each section's dropped values are appended in the screen's order.
    for (SettingsSectionModel* section : sections()) {
        std::vector<EditsInPlace::Dropped> put = section->dropRefused();
        dropped.insert(dropped.end(), put.begin(), put.end());
    }
    return dropped;
}

// Looked up on each call rather than kept, so a record made later is found.
AppSettings* SettingsScreenModel::settings() const { return m_environment.modelContext().first<AppSettings>(); }

bool SettingsScreenModel::appear()
{
    AppSettings* record = settings();
    // With no record yet, no section model is made.
    if (!record)
        return false;
    // All the models are made together in this block, with m_business, the one hasSections()
    // tests, set first. Each is parented to this screen and shares the one record.
    if (!hasSections()) {
        ModelContext& context = m_environment.modelContext();
        AppEnvironment& environment = m_environment;
        m_business = new BusinessSettingsModel(context, *record, this);
        m_taxes = new TaxesSettingsModel(context, *record, this);
        m_receipt = new ReceiptSettingsModel(context, *record, receiptHardware(environment), this);
        // The drawer's test prepares its opening job on the device runner; toOwnerOrPosted
        // delivers the outcome, with the "Test Drawer" title and failure prefix, to the receiver
        // or posts it as a notice.
        m_drawer = new CashDrawerSettingsModel(
            context, *record,
            [&environment](QObject* receiver, CashDrawerSettingsModel::Finished finished) {
                // Told on the settings while they are shown; once left, in the workspace's notice.
                DeviceNotices& notices = environment.deviceNotices();
                DeviceJobs::start(
                    environment.deviceJobRunner(), &notices,
                    [&environment]() -> std::optional<DeviceJob> { return environment.cashDrawer().prepareOpening(); },
                    notices.toOwnerOrPosted(receiver, QStringLiteral("Test Drawer"), QStringLiteral("The cash drawer didn't open: "),
                                            std::move(finished)));
            },
            this);
        m_products = new ProductDefaultsSettingsModel(context, *record, this);
        m_loyalty = new LoyaltySettingsModel(context, *record, this);
        m_approvals = new ApprovalsSettingsModel(context, *record, m_actionBus, this);
        m_services = new ServicesSettingsModel(context, *record, m_actionBus, this);
    }
    // These two run on every showing, not only the first.
    m_taxes->appear();
    m_receipt->reloadPrinters();
    return true;
}

QString SettingsScreenModel::signedInName() const
{
    const User* user = m_session.currentUser();
    // Empty when nobody is signed in.
    return user ? user->name() : QString();
}
