/*
 * Builds and owns the app's services over one ModelContext. It also hands out device and system
 * seams (printer directory, print transport, cash drawer, receipt printer, task runner, file
 * access, documents folder), each giving the injected object when one is set and a built-in
 * default otherwise. The cash drawer gets forwarding wrappers, so at each call it reaches whatever
 * directory and transport the environment holds at that moment. Printing a receipt is a chain:
 * look up the printer queue through the device runner, prepare the print on this thread, run the
 * job, and report an outcome. The outcome goes to the caller, or to device notices if the caller
 * is gone.
 */
#include "Services/AppEnvironment.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Persistence/ModelContext.h"
#include "Services/AccountsService.h"
#include "Services/ApprovalService.h"
#include "Services/AuthService.h"
#include "Services/BackupProgress.h"
#include "Services/EditsInPlace.h"
#include "Services/CUPSRawPrintTransport.h"
#include "Services/ConfigurableCashDrawer.h"
#include "Services/DeviceNotices.h"
#include "Services/InventoryService.h"
#include "Services/LoyaltyService.h"
#include "Services/MarketRegistry.h"
#include "Services/PrintJobError.h"
#include "Services/PrinterDirectory.h"
#include "Services/PurchaseOrderService.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptPrinting.h"
#include "Services/SalesService.h"
#include "Services/ServicesLog.h"
#include "Services/StaffService.h"
#include "Services/StoreMaintenance.h"
#include "Services/SystemReceiptPrinter.h"
#include "Services/TaskRunner.h"
#include "Services/TillService.h"

#include <algorithm>

namespace {

// No printing system was handed over: no printer is installed.
class NoPrinterDirectory : public PrinterDirectory {
public:
    std::vector<InstalledPrinter> installedPrinters() override { return {}; }
    Lookup lookup() override
    {
        // Calling the returned function gives an empty list every time.
        return [] { return std::vector<InstalledPrinter>(); };
    }
};

// The drawer asks the environment at each opening, so a list or transport set later is used.
class EnvironmentPrinterDirectory : public PrinterDirectory {
public:
    explicit EnvironmentPrinterDirectory(const AppEnvironment& e) : m_env(e) {}
    std::vector<InstalledPrinter> installedPrinters() override { return m_env.printerDirectory().installedPrinters(); }
    Lookup lookup() override { return m_env.printerDirectory().lookup(); }

private:
    const AppEnvironment& m_env;
};

// Like the directory wrapper: both kinds of send go to whichever transport rawPrintTransport()
// gives at the moment of the call.
class EnvironmentRawTransport : public RawPrintTransport {
public:
    explicit EnvironmentRawTransport(const AppEnvironment& e) : m_env(e) {}
    void send(const QByteArray& bytes, const QString& queue) override { m_env.rawPrintTransport().send(bytes, queue); }
    DeviceJob sendJob(const QByteArray& bytes, const QString& queue) override { return m_env.rawPrintTransport().sendJob(bytes, queue); }

private:
    const AppEnvironment& m_env;
};

} // namespace
#include "Utilities/FileIO.h"

#include <QPointer>
#include <QStandardPaths>

AppEnvironment::AppEnvironment(ModelContext& modelContext, std::unique_ptr<AuthServicing> authService,
                               std::unique_ptr<InventoryServicing> inventoryService)
    : m_modelContext(modelContext)
{
    // Built in a fixed order; no service does anything while it is built.
    m_inventoryService = inventoryService ? std::move(inventoryService) : std::make_unique<InventoryService>(modelContext);
    m_authService = authService ? std::move(authService) : std::make_unique<AuthService>(modelContext);
    m_backupProgress = std::make_unique<BackupProgress>();
    m_editsInPlace = std::make_unique<EditsInPlace>();
    m_noPrinters = std::make_unique<NoPrinterDirectory>();
    m_standardTransport = std::make_unique<CUPSRawPrintTransport>();
    // These wrappers keep a reference to this environment, so they forward to it for as long as
    // they live.
    m_directoryForDrawer = std::make_unique<EnvironmentPrinterDirectory>(*this);
    m_transportForDrawer = std::make_unique<EnvironmentRawTransport>(*this);
    // The settings are read at each opening, not once here; a store error gives the drawer null
    // and is logged.
    m_standardDrawer = std::make_unique<ConfigurableCashDrawer>(
        [&context = m_modelContext]() -> AppSettings* {
            try {
                return context.first<AppSettings>();
            } catch (const StoreError& e) {
                // The drawer then acts as without settings; the error is not lost.
                qCWarning(lcServices).noquote() << "The cash drawer could not read the settings:" << e.message();
                return nullptr;
            }
        },
        *m_directoryForDrawer, *m_transportForDrawer);
    // m_inventoryService is already set at this point, so the pointer passed is never one still
    // waiting to be filled.
    m_purchaseOrderService = std::make_unique<PurchaseOrderService>(modelContext, m_inventoryService.get());
    // m_documentPrinter is read each time the receipt printer asks, so a printer set later is
    // used.
    m_standardReceiptPrinter = std::make_unique<SystemReceiptPrinter>([this] { return m_documentPrinter; });
    m_inlineRunner = std::make_unique<InlineTaskRunner>();
    m_printCalls = std::make_unique<QObject>();
    m_deviceNotices = std::make_unique<DeviceNotices>();
    // Uses the inventory service built first, by reference.
    m_salesService = std::make_unique<SalesService>(modelContext, *m_inventoryService);
    m_tillService = std::make_unique<TillService>(modelContext);
    // Needs the auth service chosen above, injected or default.
    m_approvalService = std::make_unique<ApprovalService>(modelContext, *m_authService);
    m_accountsService = std::make_unique<AccountsService>(modelContext);
    m_loyaltyService = std::make_unique<LoyaltyService>(modelContext);
    m_staffService = std::make_unique<StaffService>(modelContext);
}

AppEnvironment::~AppEnvironment() = default;

AppSettings* AppEnvironment::loadOrCreateSettings()
{
    // An unreadable settings table throws: taken for "none" it would make a second record.
    if (AppSettings* existing = m_modelContext.first<AppSettings>())
        return existing;
    return StoreMaintenance::createSettings(m_modelContext);
}

MarketRegistry& AppEnvironment::marketRegistry()
{
    // Created on first use; a registry set later replaces it.
    if (!m_marketRegistry)
        m_marketRegistry = std::make_shared<MarketRegistry>();
    return *m_marketRegistry;
}

void AppEnvironment::setMarketRegistry(std::shared_ptr<MarketRegistry> registry)
{
    // A null registry makes the next marketRegistry() call create a fresh one.
    m_marketRegistry = std::move(registry);
}

PrinterDirectory& AppEnvironment::printerDirectory() const
{
    // Each accessor below gives the injected object when it is set, and the built-in default
    // otherwise.
    return m_printerDirectory ? *m_printerDirectory : *m_noPrinters;
}

TaskRunner& AppEnvironment::taskRunner() const
{
    return m_taskRunner ? *m_taskRunner : *m_inlineRunner;
}

RawPrintTransport& AppEnvironment::rawPrintTransport() const
{
    return m_rawPrintTransport ? *m_rawPrintTransport : *m_standardTransport;
}

CashDrawerOpening& AppEnvironment::cashDrawer() const
{
    return m_cashDrawer ? *m_cashDrawer : *m_standardDrawer;
}

ReceiptPrinting& AppEnvironment::receiptPrinter() const
{
    return m_receiptPrinter ? *m_receiptPrinter : *m_standardReceiptPrinter;
}


ReceiptData AppEnvironment::receiptData(const Sale& sale, const AppSettings& settings) const
{
    // The base receipt comes from the sale and settings; the balances are added only for a sale
    // with a customer.
    ReceiptData receipt = ReceiptData::from(sale, settings);
    const Customer* customer = sale.customer();
    if (!customer)
        return receipt;
    const auto payments = sale.payments();
    // Only a sale with an on-account tender shows the account balance. That balance is the whole
    // account's, not just this sale's.
    if (std::any_of(payments.begin(), payments.end(), [](const Payment* p) { return p->methodRaw() == QLatin1String("onAccount"); }))
        receipt.accountBalance = m_accountsService->balance(*customer);
    // Points are shown when loyalty is on, or when this sale earned or redeemed points even with
    // loyalty off.
    if (settings.loyaltyEnabled() || sale.pointsEarned() != 0 || sale.pointsRedeemed() != 0)
        receipt.pointsBalance = customer->loyaltyPoints();
    return receipt;
}

std::function<std::optional<InstalledPrinter>()> AppEnvironment::receiptPrinterLookup(const AppSettings* settings) const
{
    const QString queue = settings ? settings->receiptPrinterQueue() : QString();
    if (queue.isEmpty())
        return [] { return std::optional<InstalledPrinter>(); };
    // The directory's lookup is taken now, so a directory set after this call is not seen by the
    // returned function.
    return [lookup = printerDirectory().lookup(), queue] { return PrinterLookups::find(PrinterLookups::shared(lookup), queue); };
}

void AppEnvironment::printReceipt(QObject* receiver, const ReceiptData& receipt, bool useThermalWidth, const QString& queue,
                                  std::function<void(const ReceiptPrintOutcome&)> finished)
{
    using Kind = ReceiptPrintOutcome::Kind;
    // The print goes on when the screen that asked for it closes; only the telling needs it. A
    // failure told after it has gone comes in the workspace's notice, never as a modal; either
    // way in the system's own words, however the printing system's program failed.
    const QPointer<QObject> target(receiver);
    const auto tell = [this, target, finished, subject = receipt.invoiceNumber](Kind kind, const std::optional<InstalledPrinter>& printer,
                                                                              const QString& message) {
        // Outcomes with no problem text are dropped once the receiver has gone.
        const ReceiptPrintOutcome outcome{kind, printer, message};
        if (target) {
            if (finished)
                finished(outcome);
        } else if (const QString problem = outcome.problemText(); !problem.isEmpty()) {
            m_deviceNotices->post(subject, problem);
        }
    };
    // The layout and the dialog on this thread; the printing system away from it.
    const auto printOn = [this, receipt, useThermalWidth, tell, offeredQueue = queue](const std::optional<InstalledPrinter>& printer) {
        std::optional<PreparedPrint> prepared;
        // A DravikError while preparing is reported as a failure.
        try {
            prepared = receiptPrinter().preparePrint(receipt, useThermalWidth, printer, offeredQueue);
        } catch (const DravikError& e) {
            tell(Kind::failed, printer, e.message());
            return;
        }
        // When no print is prepared, the outcome is cancelled and no job is run.
        if (!prepared) {
            tell(Kind::cancelled, printer, QString());
            return;
        }
        // Written by the job, read at its end: the runner orders the two.
        auto notice = std::make_shared<QString>();
        DeviceJobs::run(
            deviceJobRunner(), m_printCalls.get(),
            [job = DeviceJobs::inPlainWords(std::move(prepared->job)), notice] {
                // A PrintJobError that says where the job is becomes the notice, and the job
                // counts as finished. Any other error is rethrown to the runner and comes back as
                // `problem`.
                try {
                    job();
                } catch (const PrintJobError& e) {
                    if (!e.saysWhereTheJobIs())
                        throw;
                    *notice = e.message();
                }
            },
            [printer, notice, tell, saved = !prepared->savedFile.isEmpty(),
             done = prepared->doneText()](const std::optional<QString>& problem) {
                // Outcomes are chosen in order: a problem means failed, a notice means queue
                // stopped, a saved file means saved with its done text, and otherwise the job
                // counts as sent.
                if (problem)
                    tell(Kind::failed, printer, *problem);
                else if (!notice->isEmpty())
                    tell(Kind::queueStopped, printer, *notice);
                else if (saved)
                    tell(Kind::saved, printer, done);
                else
                    tell(Kind::sent, printer, QString());
            });
    };
    if (queue.isEmpty()) {
        // With no queue named there is no lookup; the print is prepared with no printer.
        printOn(std::nullopt);
        return;
    }
    // The lookup runs through the device runner. If no printer is found and the receiver has gone,
    // nothing at all is told.
    PrinterLookups::find(deviceJobRunner(), m_printCalls.get(), DeviceJobs::inPlainWords(printerDirectory().lookup()), queue,
                         [printOn, tell, target](const std::optional<InstalledPrinter>& printer, const std::optional<QString>& problem) {
                             // A printing system that cannot say which printers it has would not
                             // fill the dialog either.
                             if (problem)
                                 tell(Kind::failed, std::nullopt, *problem);
                             // The dialog only for a screen still there: once the person has
                             // left it (the next sale) nobody is waiting for one.
                             else if (printer || target)
                                 printOn(printer);
                         });
}

void AppEnvironment::setOpenStore(std::optional<MarketInfo> market, QString storeFile)
{
    m_openMarket = std::move(market);
    // These only store the values; nothing here opens or reads the store.
    m_storeFile = std::move(storeFile);
}

// Uses the injected file access when one is set, and the system's otherwise.
FileIO& AppEnvironment::fileIO() const { return m_fileIO ? *m_fileIO : FileIO::system(); }

QString AppEnvironment::documentsFolder() const
{
    // A folder that was set wins; otherwise the system's documents location is used, which may be
    // empty.
    if (!m_documentsFolder.isEmpty())
        return m_documentsFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
