#pragma once

#include "Services/AuthServicing.h"
#include "Services/DeviceJob.h"
#include "Services/InstalledPrinter.h"
#include "Services/InventoryServicing.h"
#include "Services/MarketInfo.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AccountsService;
class AlertPresenter;
class AppRelauncher;
class FileIO;
class AppSettings;
class BackupProgress;
class CashDrawerOpening;
class DeviceNotices;
class DocumentPrinting;
class EditsInPlace;
class ApprovalService;
class LoyaltyService;
class SalesService;
class StaffService;
class TillService;
class FileDialogs;
class MarketRegistry;
class MessageHandOver;
class MessagePresenter;
class ModelContext;
class POSActionBus;
class QObject;
class PrinterDirectory;
class PurchaseOrderService;
class RawPrintTransport;
class ReceiptPrinting;
struct ReceiptData;
struct ReceiptPrintOutcome;
class Sale;
class SessionStore;
class TaskRunner;
class UrlOpener;

// The service container of the open store: every service works on the one context. The
// outside-effect interfaces, the session and the action bus are set by the application (or a
// test) and are not owned here; each may be absent.
class AppEnvironment {
public:
    // An absent substitute means the standard implementation.
    explicit AppEnvironment(ModelContext& modelContext, std::unique_ptr<AuthServicing> authService = nullptr,
                            std::unique_ptr<InventoryServicing> inventoryService = nullptr);
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    ModelContext& modelContext() const { return m_modelContext; }
    AuthServicing& authService() const { return *m_authService; }
    InventoryServicing& inventoryService() const { return *m_inventoryService; }
    // Works through the environment's stock service.
    PurchaseOrderService& purchaseOrderService() const { return *m_purchaseOrderService; }
    SalesService& salesService() const { return *m_salesService; }
    TillService& tillService() const { return *m_tillService; }
    ApprovalService& approvalService() const { return *m_approvalService; }
    AccountsService& accountsService() const { return *m_accountsService; }
    LoyaltyService& loyaltyService() const { return *m_loyaltyService; }
    StaffService& staffService() const { return *m_staffService; }

    // The settings record: the first one, or a new one with the defaults, made and saved with
    // the default taxes (StoreMaintenance::createSettings). Throws StoreError when the settings
    // cannot be read or the new record cannot be saved; nothing is then left pending.
    AppSettings* loadOrCreateSettings();

    // The store registry; a standard one unless one was set.
    MarketRegistry& marketRegistry();
    void setMarketRegistry(std::shared_ptr<MarketRegistry> registry);

    FileDialogs* fileDialogs() const { return m_fileDialogs; }
    void setFileDialogs(FileDialogs* d) { m_fileDialogs = d; }
    MessagePresenter* messagePresenter() const { return m_messagePresenter; }
    void setMessagePresenter(MessagePresenter* p) { m_messagePresenter = p; }
    UrlOpener* urlOpener() const { return m_urlOpener; }
    void setUrlOpener(UrlOpener* o) { m_urlOpener = o; }
    AppRelauncher* relauncher() const { return m_relauncher; }
    void setRelauncher(AppRelauncher* r) { m_relauncher = r; }
    AlertPresenter* alertPresenter() const { return m_alertPresenter; }
    void setAlertPresenter(AlertPresenter* p) { m_alertPresenter = p; }

    // The open store: its registry entry (none when it is not known) and its database file.
    const std::optional<MarketInfo>& openMarket() const { return m_openMarket; }
    const QString& storeFile() const { return m_storeFile; }
    void setOpenStore(std::optional<MarketInfo> market, QString storeFile);
    // File operations of backups and restores; the system's unless one was set.
    FileIO& fileIO() const;
    void setFileIO(FileIO* io) { m_fileIO = io; }
    // The user's documents folder, where the default backup folder lives.
    QString documentsFolder() const;
    void setDocumentsFolder(QString folder) { m_documentsFolder = std::move(folder); }

    // Printing and the cash drawer. The printer list and the raw transport are set by the
    // application (tests set fakes); without a list no printer is installed, without a transport
    // raw jobs go to the print client. The drawer is the one the settings describe unless another
    // is set. Set ones are not owned.
    PrinterDirectory& printerDirectory() const;
    void setPrinterDirectory(PrinterDirectory* d) { m_printerDirectory = d; }
    RawPrintTransport& rawPrintTransport() const;
    void setRawPrintTransport(RawPrintTransport* t) { m_rawPrintTransport = t; }
    CashDrawerOpening& cashDrawer() const;
    void setCashDrawer(CashDrawerOpening* d) { m_cashDrawer = d; }
    // Printing and exporting receipts: through the document printer unless another is set.
    ReceiptPrinting& receiptPrinter() const;
    void setReceiptPrinter(ReceiptPrinting* p) { m_receiptPrinter = p; }
    // Printing finished PDF files, and handing messages to mail or messaging; may be absent.
    DocumentPrinting* documentPrinter() const { return m_documentPrinter; }
    void setDocumentPrinter(DocumentPrinting* p) { m_documentPrinter = p; }
    MessageHandOver* messageHandOver() const { return m_messageHandOver; }
    void setMessageHandOver(MessageHandOver* h) { m_messageHandOver = h; }

    // The receipt of a recorded sale with the customer's account balance (on-account sales) and
    // points balance as they stand now.
    ReceiptData receiptData(const Sale& sale, const AppSettings& settings) const;
    // The chosen receipt printer as a function for another thread (deviceJobRunner()): it asks
    // the printer directory, waiting up to its time-out, for the installed printer whose queue
    // the settings name; none when none is chosen or it is gone. Throws the directory's error.
    std::function<std::optional<InstalledPrinter>()> receiptPrinterLookup(const AppSettings* settings) const;
    // Prints a receipt on the printer of `queue`, or through the print dialog (offering `queue`)
    // when no queue is given or the printing system no longer has it. Nothing here waits for the
    // printing system: the queue is looked up on deviceJobRunner() and the job runs there; the
    // receipt is laid out and the dialog shown here. The print goes on when the receiver goes (a
    // receipt screen closed meanwhile), except that a queue found gone by then shows no dialog;
    // `finished` then tells on the receiver's thread what came of it, and a failure that comes when
    // the receiver is gone by then is posted to deviceNotices() under the receipt's number. A
    // failure of the printing system's program is told in its plain words (DeviceJobs::plainProblem).
    void printReceipt(QObject* receiver, const ReceiptData& receipt, bool useThermalWidth, const QString& queue,
                      std::function<void(const ReceiptPrintOutcome&)> finished);

    // Where work that must stay off the window's thread runs (sign-in hashing, imports). Without
    // one set, work runs at once on the calling thread (tests); the application sets a pool.
    TaskRunner& taskRunner() const;
    void setTaskRunner(TaskRunner* r) { m_taskRunner = r; }
    // Where print jobs, drawer kicks and the questions to the printing system (its printers, a
    // queue's state) run, one after the other (a SerialTaskRunner in the application);
    // taskRunner() when none is set.
    TaskRunner& deviceJobRunner() const { return m_deviceJobRunner ? *m_deviceJobRunner : taskRunner(); }
    void setDeviceJobRunner(TaskRunner* r) { m_deviceJobRunner = r; }

    // Print and drawer failures known after their screens have moved on, for the workspace to show.
    DeviceNotices& deviceNotices() const { return *m_deviceNotices; }

    // The backup under way, if any: screens show it, and closing the application waits for it.
    BackupProgress& backupProgress() const { return *m_backupProgress; }
    // What the screens on show have typed into records in place: asked to save it before the
    // person leaves them (another section, signing out, switching store, quitting).
    EditsInPlace& editsInPlace() const { return *m_editsInPlace; }

    SessionStore* session() const { return m_session; }
    void setSession(SessionStore* s) { m_session = s; }
    POSActionBus* actionBus() const { return m_actionBus; }
    void setActionBus(POSActionBus* b) { m_actionBus = b; }

private:
    ModelContext& m_modelContext;
    std::unique_ptr<InventoryServicing> m_inventoryService;
    std::unique_ptr<AuthServicing> m_authService;
    std::unique_ptr<PurchaseOrderService> m_purchaseOrderService;
    std::unique_ptr<SalesService> m_salesService;
    std::unique_ptr<TillService> m_tillService;
    std::unique_ptr<ApprovalService> m_approvalService;
    std::unique_ptr<AccountsService> m_accountsService;
    std::unique_ptr<LoyaltyService> m_loyaltyService;
    std::unique_ptr<StaffService> m_staffService;
    std::shared_ptr<MarketRegistry> m_marketRegistry;
    std::unique_ptr<PrinterDirectory> m_noPrinters;
    std::unique_ptr<RawPrintTransport> m_standardTransport;
    std::unique_ptr<PrinterDirectory> m_directoryForDrawer;
    std::unique_ptr<RawPrintTransport> m_transportForDrawer;
    std::unique_ptr<CashDrawerOpening> m_standardDrawer;
    std::unique_ptr<ReceiptPrinting> m_standardReceiptPrinter;
    std::unique_ptr<TaskRunner> m_inlineRunner;
    // Where the steps of a print come back to, for as long as the environment is there.
    std::unique_ptr<QObject> m_printCalls;
    std::unique_ptr<DeviceNotices> m_deviceNotices;
    std::unique_ptr<BackupProgress> m_backupProgress;
    std::unique_ptr<EditsInPlace> m_editsInPlace;

    FileDialogs* m_fileDialogs = nullptr;
    MessagePresenter* m_messagePresenter = nullptr;
    UrlOpener* m_urlOpener = nullptr;
    AppRelauncher* m_relauncher = nullptr;
    PrinterDirectory* m_printerDirectory = nullptr;
    RawPrintTransport* m_rawPrintTransport = nullptr;
    CashDrawerOpening* m_cashDrawer = nullptr;
    ReceiptPrinting* m_receiptPrinter = nullptr;
    DocumentPrinting* m_documentPrinter = nullptr;
    MessageHandOver* m_messageHandOver = nullptr;
    AlertPresenter* m_alertPresenter = nullptr;
    std::optional<MarketInfo> m_openMarket;
    QString m_storeFile;
    FileIO* m_fileIO = nullptr;
    QString m_documentsFolder;
    TaskRunner* m_taskRunner = nullptr;
    TaskRunner* m_deviceJobRunner = nullptr;
    SessionStore* m_session = nullptr;
    POSActionBus* m_actionBus = nullptr;
};
