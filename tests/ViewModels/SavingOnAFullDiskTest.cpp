/*
 * Checks screens that write a file the person chose, or a temporary file, against a disk that runs
 * out of room. The first test builds each screen's fixture through a factory and writes an earlier
 * file at the chosen path. It then saves over that file under a FileSizeLimit, expects a message,
 * the earlier bytes intact and no stray files, and saves again with room. The second test prepares
 * each case with room and runs it under the limit. It compares the message with text built from
 * the temporary folder and the limit's reason, and rejects wording about files in use, internal
 * type names or the mail app.
 */
#include "Models/AuditEntry.h"
#include "Models/ModelTestStore.h"
#include "Models/PurchaseOrder.h"
#include "Services/AppEnvironment.h"
#include "Services/AppStartup.h"
#include "Services/BackupActionsHarness.h"
#include "Services/CUPSRawPrintTransport.h"
#include "Services/CheckoutTestStore.h"
#include "Services/ProductCSVService.h"
#include "Services/FileWriteError.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptTestStore.h"
#include "Services/ReportKind.h"
#include "ViewModels/AccountingExportHarness.h"
#include "ViewModels/AccountingExportViewModel.h"
#include "ViewModels/AuditLogViewModel.h"
#include "ViewModels/CatalogueTestStore.h"
#include "ViewModels/CustomersViewModel.h"
#include "ViewModels/ProductsScreenModel.h"
#include "ViewModels/PurchaseOrderDetailViewModel.h"
#include "ViewModels/PurchasingScreenStore.h"
#include "ViewModels/ReceiptViewModel.h"
#include "ViewModels/ReportsViewModel.h"
#include "ViewModels/SendReceiptViewModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The file the person chose in the save dialog.
class ChosenFileDialogs : public FileDialogs {
public:
    // Only the save dialog answers; opening a file or choosing a folder always returns nothing.
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(const QString&, const QString&, const QStringList&) override { return answer; }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    // Set by a test to the path the save should use.
    std::optional<QString> answer;
};

// A screen that saves a file: saves to `path` as the person would and returns what the screen
// then tells them went wrong, empty when it says the file was saved.
struct SavingScreen {
    // Screens are held through unique_ptr to this base, so the destructor must be virtual for the
    // fixture inside to be destroyed.
    virtual ~SavingScreen() = default;
    virtual QString save(const QString& path) = 0;
};

// Owns a fixture and a plain function that runs the save on it. The function-pointer type admits
// only lambdas without captures, so each case's state lives in its fixture.
template <class Fixture>
struct SavingThrough : SavingScreen {
    using Save = QString (*)(Fixture&, const QString&);
    explicit SavingThrough(Save s) : saveTo(s) {}
    QString save(const QString& path) override { return saveTo(fixture, path); }
    Fixture fixture;
    Save saveTo;
};

// Returns a factory, so the fixture is built only when its case runs inside the loop.
template <class Fixture>
std::function<std::unique_ptr<SavingScreen>()> savingThrough(QString (*save)(Fixture&, const QString&))
{
    return [save] { return std::make_unique<SavingThrough<Fixture>>(save); };
}

struct SavingCatalogue : CheckoutTestStore {
    // One product is enough to give the export a row.
    SavingCatalogue() { product(QStringLiteral("Rice 5kg"), 120); }
};

// Thousands of products: a file far larger than any buffer.
struct LargeSavingCatalogue : CheckoutTestStore {
    LargeSavingCatalogue()
    {
        // 4000 products with long names make the CSV far larger than the 64 KiB room given to this
        // case, so the limit is reached only after many writes.
        for (int i = 0; i < 4000; ++i)
            ctx.create<Product>(QStringLiteral("SKU-%1").arg(i), QString(), QStringLiteral("Product number %1 with a long name").arg(i), nullptr,
                                2.5, 5.0, 0.15, 10.0, 5.0, QString(), true, ProductType::inventory, SellingUnit::each);
        ctx.save();
    }
};

struct SavingAuditLog : CheckoutTestStore {
    SavingAuditLog()
    {
        // A single saved audit entry gives both audit exports something to write.
        ctx.create<AuditEntry>(AuditAction::noSale, QStringLiteral("Kofi"), QStringLiteral("Ama"), std::nullopt, QString(), QStringLiteral("Change"),
                               QString());
        ctx.save();
    }
};

struct SavingStatement : CheckoutTestStore {
    // The statement export needs a selected customer.
    Customer* esi = customer(QStringLiteral("Esi Owusu"));
};

struct SavingJournals : AccountingExportHarness {
    // One cash sale on 4 March gives the journals a line to export.
    SavingJournals() { cashSale(QDate(2025, 3, 4), 20, 20); }
};

// The receipt screen asks the file dialog for its path and reports through the message presenter,
// so this fixture wires fakes for both into its environment.
struct SavingReceipt {
    ReceiptTestStore store;
    AppEnvironment env{store.ctx};
    ChosenFileDialogs dialogs;
    FakeMessagePresenter messages;
    // The sale is made during member initialisation, before the constructor body saves the
    // context.
    Sale* sale = store.addWorkedSale(nullptr, nullptr);
    SavingReceipt()
    {
        store.ctx.save();
        env.setFileDialogs(&dialogs);
        env.setMessagePresenter(&messages);
    }
};

struct SavingOrder : PurchasingScreenStore {
    // The purchase order PDF is built for this supplier and order.
    Supplier* acme = supplier("Acme", "0244 000 111", "orders@acme.example");
    PurchaseOrder* po = order("PO-0007");
};

} // namespace

// Every screen that saves a file the person chose, over an earlier file, on a disk that fills
// up part-way through the new one: the screen says it was not saved and why, the earlier file is
// whole and nothing is left beside it. With room, the same save goes through.
TEST(SavingOnAFullDisk, EveryScreenThatSavesAFileSaysWhyItCouldNotAndKeepsTheEarlierFile)
{
    struct Case {
        const char* screen;
        QString fileName;
        std::function<std::unique_ptr<SavingScreen>()> open;
        // room is the size in bytes a file may reach during the failing save. toldBefore is any
        // text the screen puts before the common "couldn’t be saved" sentence.
        qint64 room = 64;
        QString toldBefore = QString();
    };
    const Case cases[] = {
        {"Products: Export", QStringLiteral("Products.csv"), savingThrough<SavingCatalogue>([](SavingCatalogue& s, const QString& path) {
             ProductsScreenModel screen(s.env, [&s] { return s.admin; });
             // Each save returns an empty string on success and the screen's error message
             // otherwise.
             return screen.exportTo(path) ? QString() : screen.errorMessage();
         })},
        {"Products: Export of a large catalogue", QStringLiteral("Products.csv"),
         savingThrough<LargeSavingCatalogue>([](LargeSavingCatalogue& s, const QString& path) {
             ProductsScreenModel screen(s.env, [&s] { return s.admin; });
             return screen.exportTo(path) ? QString() : screen.errorMessage();
         }),
         64 * 1024},
        {"Reports: End of Day CSV", QStringLiteral("End of Day.csv"), savingThrough<CheckoutTestStore>([](CheckoutTestStore& s, const QString& path) {
             ReportsViewModel vm(&s.env, &s.session);
             vm.setSelectedKind(ReportKind::endOfDay);
             return vm.exportCSV(path) ? QString() : vm.errorMessage();
         })},
        {"Reports: Export PDF", QStringLiteral("Payment Totals.pdf"), savingThrough<CheckoutTestStore>([](CheckoutTestStore& s, const QString& path) {
             ReportsViewModel vm(&s.env, &s.session);
             vm.setSelectedKind(ReportKind::paymentMethods);
             return vm.exportPDF(path) ? QString() : vm.errorMessage();
         })},
        {"Audit Log: Export CSV", QStringLiteral("Audit Log.csv"), savingThrough<SavingAuditLog>([](SavingAuditLog& s, const QString& path) {
             AuditLogViewModel vm(QDate(2026, 3, 2));
             vm.reload(s.ctx);
             // The audit screen reports a failure by throwing; the thrown error's message is what
             // the person would read.
             try {
                 vm.exportCSV(s.env, path);
             } catch (const DravikError& e) {
                 return e.message();
             }
             return QString();
         })},
        {"Audit Log: Export PDF", QStringLiteral("Audit Log.pdf"), savingThrough<SavingAuditLog>([](SavingAuditLog& s, const QString& path) {
             AuditLogViewModel vm(QDate(2026, 3, 2));
             vm.reload(s.ctx);
             try {
                 vm.exportPDF(s.env, path);
             } catch (const DravikError& e) {
                 return e.message();
             }
             return QString();
         })},
        {"Customers: Statement", QStringLiteral("Statement Esi Owusu.pdf"), savingThrough<SavingStatement>([](SavingStatement& s, const QString& path) {
             CustomersViewModel vm(&s.env, &s.session);
             vm.refresh();
             vm.select(s.esi->id());
             return vm.exportStatement(path) ? QString() : vm.errorMessage();
         })},
        {"Accounting export", QStringLiteral("QuickBooks journals.csv"), savingThrough<SavingJournals>([](SavingJournals& h, const QString& path) {
             AccountingExportViewModel vm(h.environment);
             // This screen takes its path from the harness's dialogs and reports there, so the old
             // messages are cleared to keep only this save's.
             h.dialogs.savePath = path;
             h.dialogs.messages.clear();
             return vm.exportCSV() ? QString() : h.dialogs.messages.join(QLatin1Char('\n'));
         }),
         64, QStringLiteral("The Journals Couldn’t Be Exported: ")},
        {"Receipt: Export PDF", QStringLiteral("INV-20250314-0042.pdf"), savingThrough<SavingReceipt>([](SavingReceipt& r, const QString& path) {
             ReceiptViewModel vm(*r.sale, *r.store.settings, &r.env);
             // The receipt screen asks the dialog for a path, so the answer must be set before
             // exportPDF.
             r.dialogs.answer = path;
             vm.exportPDF();
             return vm.errorMessage();
         })},
        {"Purchase order: Export PDF", QStringLiteral("Purchase Order PO-0007.pdf"), savingThrough<SavingOrder>([](SavingOrder& p, const QString& path) {
             PurchaseOrderDetailViewModel vm(*p.po, nullptr, p.ctx.fetch<Supplier>(), &p.env, &p.session);
             return vm.exportPDF(path) ? QString() : vm.errorMessage();
         })},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<SavingScreen> screen = c.open();
        QTemporaryDir folder;
        const QString path = folder.filePath(c.fileName);
        // The failed save must leave this earlier file exactly as it was.
        const QByteArray earlier("The file saved earlier, which must stay whole.\n");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        QString told;
        {
            // The limit lasts only for this block, so the second save below runs with room.
            FileSizeLimit limit(c.room);
            told = screen->save(path);
        }
        EXPECT_EQ(told, c.toldBefore + QStringLiteral("The file “%1” couldn’t be saved: %2.").arg(c.fileName, FileSizeLimit::reason()))
            << c.screen;
        EXPECT_EQ(fileBytes(path), earlier) << c.screen;
        // Only the earlier file remains, so no partial or temporary file was left beside it.
        EXPECT_EQ(folderEntries(folder.path()), QStringList{c.fileName}) << c.screen;

        // The same screen and fixture save again without a limit and must replace the earlier
        // bytes.
        EXPECT_EQ(screen->save(path), QString()) << c.screen << ": with room";
        EXPECT_NE(fileBytes(path), earlier) << c.screen << ": with room";
        EXPECT_EQ(folderEntries(folder.path()), QStringList{c.fileName}) << c.screen << ": with room";
    }
}

namespace {

// "<what> couldn’t be saved in the temporary folder “…”: File too large."
QString notSavedInTemporaryFolder(const QString& what)
{
    // Builds the message for a temporary file that could not be written: the native form of the
    // temporary folder path and the limit's reason, closed with a full stop.
    return what + QStringLiteral(" couldn’t be saved in the temporary folder “") + QDir::toNativeSeparators(QDir::tempPath())
        + QStringLiteral("”: ") + FileSizeLimit::reason() + QLatin1Char('.');
}

struct PrintingReceipt : SavingReceipt {
    FakeDocumentPrinter printer;
    // Printing writes a temporary file for the print job, so a fake document printer receives it.
    PrintingReceipt() { env.setDocumentPrinter(&printer); }
};

struct PrintingOrder : SavingOrder {
    FakeDocumentPrinter printer;
    PrintingOrder() { env.setDocumentPrinter(&printer); }
};

struct MailingReceipt : SavingReceipt {
    FakeMessageHandOver handOver;
    // A customer with an email address gives the receipt somewhere to be mailed.
    Customer* esi = store.addCustomer(QStringLiteral("Esi"), QStringLiteral("024 123 4567"), QStringLiteral("esi@example.com"));
    MailingReceipt()
    {
        store.ctx.save();
        env.setMessageHandOver(&handOver);
    }
};

} // namespace

// What the person is told when something other than the store cannot be written: what could not
// be done, and why, in plain words; never "in use", never a fault of the mail app, never a
// layer's name.
TEST(SavingOnAFullDisk, MessagesSayWhatCouldNotBeDoneAndWhy)
{
    struct Case {
        const char* what;
        // Set up with room; then, with files limited to `room` bytes, what the person is told.
        std::function<std::function<QString()>()> prepare;
        // prepare runs with room and returns the action to run under the limit. A room equal to
        // the largest qint64 means no limit at all. startsWith compares only the opening text, for
        // cases whose ending comes from the system.
        qint64 room;
        std::function<QString()> expected;
        bool startsWith = false;
    };
    // Holds the fixture the current case made, so the expected text can still read it after the
    // action has run.
    std::shared_ptr<void> keep;
    // Stores the fixture in keep and hands the same pointer back for the action to capture.
    const auto holding = [&keep](auto fixture) {
        keep = fixture;
        return fixture;
    };
    // Shared by the two receipt cases, one with no room at all and one with 256 bytes.
    const auto printingReceipt = [&] {
        auto r = holding(std::make_shared<PrintingReceipt>());
        return std::function<QString()>([r] {
            ReceiptViewModel vm(*r->sale, *r->store.settings, &r->env);
            vm.print();
            return vm.errorMessage();
        });
    };
    const auto backingUp = [&] {
        auto h = holding(std::make_shared<BackupActionsHarness>());
        return std::function<QString()>([h] {
            // The backup must report failure. The message is the last alert the platform fake
            // received, or empty when there was none.
            EXPECT_FALSE(backUpAndWait(*h->environment, false, false));
            return h->platform.alerts.empty() ? QString() : h->platform.alerts.back().text;
        });
    };
    const Case cases[] = {
        {"importing products whose save fails",
         [&] {
             auto f = holding(std::make_shared<CatalogueTestStore>());
             auto screen = std::make_shared<ProductsScreenModel>(f->ctx, [f] { return f->admin; });
             const QString file = f->dir.path(QStringLiteral("products.csv"));
             QFile csv(file);
             EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
             // One header line and one product row, written while there is still room.
             csv.write(ProductCSVService::headers().join(QLatin1Char(',')).toUtf8() + "\nM-1,,Item,Shelf,1,2,0,3,1,,Yes,Inventory,each,None\n");
             csv.close();
             return std::function<QString()>([f, screen, file] {
                 // The store's next save fails at its first statement, so the import cannot save
                 // even with unlimited room.
                 f->ctx.failNextSaveAtStatement(1);
                 screen->importFile(file);
                 // turnWhile keeps the event loop turning until the screen says it is no longer
                 // importing.
                 turnWhile([&screen] { return screen->isImporting(); });
                 return screen->importAlertMessage();
             });
         },
         std::numeric_limits<qint64>::max(), [] { return QStringLiteral("Couldn't import that file: The store could not be saved"); }, true},
        {"printing a receipt when the temporary folder has no room even for a lock",
         printingReceipt,
         0, [] { return QStringLiteral("The receipt didn't print: ") + notSavedInTemporaryFolder(QStringLiteral("The print job")); }},
        {"printing a receipt when its PDF does not fit",
         printingReceipt,
         256, [] { return QStringLiteral("The receipt didn't print: ") + notSavedInTemporaryFolder(QStringLiteral("The print job")); }},
        {"printing a purchase order",
         [&] {
             auto p = holding(std::make_shared<PrintingOrder>());
             return std::function<QString()>([p] {
                 PurchaseOrderDetailViewModel vm(*p->po, nullptr, p->ctx.fetch<Supplier>(), &p->env, &p->session);
                 vm.printOrder();
                 return vm.errorMessage();
             });
         },
         0, [] { return notSavedInTemporaryFolder(QStringLiteral("The print job")); }},
        {"sending a job straight to the receipt printer",
         [] {
             // This case needs no fixture; the transport is built and sent inside the action.
             return std::function<QString()>([] {
                 try {
                     // No print client is reached: the job is never written.
                     CUPSRawPrintTransport(LpPrintClient(QStringLiteral("/nonexistent/lp"))).send(QByteArray(4096, '\x1b'), QStringLiteral("Thermal"));
                 } catch (const DravikError& e) {
                     return e.message();
                 }
                 return QString();
             });
         },
         512, [] { return notSavedInTemporaryFolder(QStringLiteral("The print job")); }},
        {"mailing a receipt",
         [&] {
             auto m = holding(std::make_shared<MailingReceipt>());
             return std::function<QString()>([m] {
                 SendReceiptViewModel vm(m->env, ReceiptChannel::email, m->env.receiptData(*m->sale, *m->store.settings), m->esi,
                                         QStringLiteral("233"));
                 vm.send();
                 // The mail hand-over must not be reached when the receipt's PDF couldn't be
                 // written.
                 EXPECT_TRUE(m->handOver.emails.empty());
                 return vm.errorMessage();
             });
         },
         0, [] { return notSavedInTemporaryFolder(QStringLiteral("The receipt’s PDF for the mail")); }},
        {"backing up when the temporary folder has no room even for a lock",
         backingUp,
         0,
         [&] {
             // The harness is read through keep, which still holds it because the expected text is
             // built before keep is reset.
             const auto* h = static_cast<BackupActionsHarness*>(keep.get());
             return QStringLiteral("Couldn't save the backup to \"") + h->store.backupFolder() + QStringLiteral("\": ")
                 + notSavedInTemporaryFolder(QStringLiteral("the store’s copy"))
                 + QStringLiteral("\n\nMake room on the disk that holds the temporary folder, then use Back Up Now.");
         }},
        {"backing up when the store's copy does not fit",
         backingUp,
         1024,
         [&] {
             const auto* h = static_cast<BackupActionsHarness*>(keep.get());
             return QStringLiteral("Couldn't save the backup to \"") + h->store.backupFolder() + QStringLiteral("\": the store’s copy couldn’t be saved in the temporary folder “")
                 + QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("”: ");
         },
         true},
        {"a first start that cannot list its store",
         [&] {
             auto dir = holding(std::make_shared<QTemporaryDir>());
             return std::function<QString()>([dir] {
                 FaultyFileIO fullDisk;
                 // The file layer reports zero free disk space, so this case uses no byte limit.
                 fullDisk.diskSpace = 0;
                 MarketRegistry registry(dir->filePath(QStringLiteral("Dravik.conf")), dir->filePath(QStringLiteral("Dravik")), fullDisk);
                 try {
                     AppStartup::openActiveStore(registry);
                 } catch (const StartupError& e) {
                     return e.message();
                 }
                 return QString();
             });
         },
         std::numeric_limits<qint64>::max(),
         [] { return QStringLiteral("Merovant couldn’t create the store “Default Market”: The list of stores couldn’t be saved: No space left on device."); }},
        {"a first start that cannot make its store's file",
         [&] {
             auto dir = holding(std::make_shared<QTemporaryDir>());
             auto registry = std::make_shared<MarketRegistry>(dir->filePath(QStringLiteral("Dravik.conf")), dir->filePath(QStringLiteral("Dravik")));
             // The list of stores is written while there is room, so only the store's own file
             // meets the 2048-byte limit.
             registry->bootstrapIfNeeded();
             return std::function<QString()>([registry] {
                 try {
                     AppStartup::openActiveStore(*registry);
                 } catch (const StartupError& e) {
                     return e.message();
                 }
                 return QString();
             });
         },
         2048, [] { return QStringLiteral("Merovant couldn’t create the store “Default Market”: "); }, true},
    };
    // The order matters: prepare, then the action under the limit, then the expected text, then
    // keep.reset. The expected text may read the fixture that keep holds.
    for (const Case& c : cases) {
        const std::function<QString()> tell = c.prepare();
        QString told;
        {
            std::optional<FileSizeLimit> limit;
            // The largest qint64 marks cases that fail in other ways and run without a limit.
            if (c.room != std::numeric_limits<qint64>::max())
                limit.emplace(c.room);
            told = tell();
        }
        const QString expected = c.expected();
        if (c.startsWith)
            EXPECT_TRUE(told.startsWith(expected)) << c.what << ": " << told.toStdString();
        else
            EXPECT_EQ(told, expected) << c.what << ": " << told.toStdString();
        // The message must not blame a file being in use, name an internal type, or blame the mail
        // app for not sending.
        EXPECT_FALSE(told.contains(QStringLiteral("in use"))) << c.what;
        EXPECT_FALSE(told.contains(QStringLiteral("ModelContainer"))) << c.what;
        EXPECT_FALSE(told.contains(QStringLiteral("can't send"))) << c.what;
        // Releasing the fixture here ends its life before the next case builds its own.
        keep.reset();
    }
}
