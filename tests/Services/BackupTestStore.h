/*
 * Builds a fully populated store for the backup tests and gives them tools to check the result.
 * BackupTestStore makes a private folder and registers a market in a registry kept inside it. It
 * then opens that market's store file and, unless told not to, fills it with one record of each
 * type through fillEveryRecordType. Its PrivateTempPath member redirects TMPDIR for the store's
 * lifetime, so leftover snapshot and print files can be listed. dumpStoreTables reads any store
 * file back table by table as plain text, so a store and its restored copy can be compared, and
 * leaveLockOfKilledProcess fakes a stale lock for recovery tests.
 */
#pragma once

// A registered store with a record of every type (Unicode names, a logo) and the tools the
// backup tests share: a private registry and data folder, a table-by-table dump of a store file,
// and a private temporary folder for the backup's snapshot.

#include "Models/AppSettings.h"
#include "Models/AuditEntry.h"
#include "Models/CashMovement.h"
#include "Models/Category.h"
#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/InventoryMovement.h"
#include "Models/LoyaltyEntry.h"
#include "Models/POSSchema.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Staff.h"
#include "Models/Supplier.h"
#include "Models/Tax.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/MarketRegistry.h"
#include "Services/StoreBackupService.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <gtest/gtest.h>
#include <sqlite3.h>

// A fixed UTC instant used as the loyalty entry's time and the appointment's start, so every
// filled store holds the same timestamps and dumps of two stores can match.
inline const QDateTime kBackupNow(QDate(2026, 3, 5), QTime(14, 7, 30), Qt::UTC);

// A lock file as a killed process leaves it: QLockFile's own format, with a process id that no
// process has.
inline void leaveLockOfKilledProcess(const QString& lockFile)
{
    // The folder is made first so the open below works even when no one has created the lock's
    // folder yet; if the open still fails, nothing is written and no error is raised.
    QDir().mkpath(QFileInfo(lockFile).absolutePath());
    QFile lock(lockFile);
    // Three newline-ended lines: the process id, this application's name and this machine's host
    // name, so the lock reads as one left on this computer by this application.
    if (lock.open(QIODevice::WriteOnly | QIODevice::Truncate))
        lock.write(QByteArray("2147480000\n") + QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

// Points QDir::tempPath() at a private folder, so a test sees only its own snapshots.
class PrivateTempPath {
public:
    // m_dir is declared first, so it is created under the temp folder in force before this object,
    // before TMPDIR is saved and replaced; m_had records whether the variable existed at all,
    // because qgetenv gives the same empty value for an unset and an empty TMPDIR.
    PrivateTempPath() : m_saved(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        // On Unix QDir::tempPath() reads TMPDIR, so from here on whatever code places under
        // QDir::tempPath() lands inside m_dir.
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    ~PrivateTempPath()
    {
        // Restores the environment as it was found; m_dir is destroyed after this body runs and
        // takes the folder and anything left in it.
        if (m_had)
            qputenv("TMPDIR", m_saved);
        else
            qunsetenv("TMPDIR");
    }
    QString path() const { return m_dir.path(); }
    // What backups and print jobs left behind here.
    QStringList leftovers() const
    {
        // Only the two name patterns are matched, hidden entries included, so an empty list means
        // neither backups nor print jobs left a file or folder here.
        return QDir(m_dir.path()).entryList({QStringLiteral("dravik-backup-*"), QStringLiteral("dravik-print-*")},
                                            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_had;
};

// Every table of a store file, each row's values as text in row order.
inline std::map<QString, std::vector<QStringList>> dumpStoreTables(const QString& storeFile)
{
    // std::map keeps tables sorted by name, so two dumps compare with == whatever order their
    // tables were created in.
    std::map<QString, std::vector<QStringList>> tables;
    sqlite3* db = nullptr;
    // Opened read-only, so dumping a store cannot change it.
    sqlite3_open_v2(QFile::encodeName(storeFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList names;
    sqlite3_stmt* s = nullptr;
    // Every table is listed, including sqlite's own tables such as sqlite_sequence when the file
    // has them.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    // All names are read and the statement finalized before the per-table queries reuse s.
    for (const QString& name : names) {
        std::vector<QStringList>& rows = tables[name];
        // The name is double-quoted so a table named with a keyword or a space still parses; rows
        // come in rowid order, so a file and its copy line up row by row.
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            // Each value becomes one string: NULL as the word NULL, a blob as lowercase hex, a
            // float with 17 significant digits so doubles that differ print differently (0.1 shows
            // as 0.10000000000000001), and integers and text through sqlite's text form.
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_NULL: row << QStringLiteral("NULL"); break;
                case SQLITE_BLOB:
                    row << QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c)).toHex());
                    break;
                case SQLITE_FLOAT: row << QString::number(sqlite3_column_double(s, c), 'g', 17); break;
                default: row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
                }
            }
            rows.push_back(row);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return tables;
}

// Bytes that do not compress, standing in for a logo.
inline QByteArray backupTestLogo()
{
    // The PNG file signature followed by 3000 bytes from a fixed-seed xorshift generator: 3008
    // bytes, the same on every call, so a restored logo can be compared byte for byte.
    QByteArray logo("\x89PNG\r\n\x1a\n", 8);
    quint32 x = 2463534242u;
    for (int i = 0; i < 3000; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        logo.append(char(x & 0xFF));
    }
    return logo;
}

// One record of each of the 23 types, names in several scripts, a refund and a voided sale.
inline void fillEveryRecordType(ModelContext& ctx)
{
    // Records are created through the context and linked by pointer or by id; none of them reaches
    // the file until the save at the end.
    auto* settings = ctx.create<AppSettings>();
    settings->setBusinessName(QStringLiteral("Ama's Café — Ɔdɔ ₵"));
    settings->setLogoPNG(backupTestLogo());
    auto* admin = ctx.create<User>(QStringLiteral("Kwame Nkrumah"), QStringLiteral("kwame"), QStringLiteral("h"), QStringLiteral("s"), UserRole::admin);
    auto* cashier = ctx.create<User>(QStringLiteral("Yaa Asantewaa ✓"), QStringLiteral("yaa"), QStringLiteral("h2"), QStringLiteral("s2"),
                                     UserRole::cashier);
    auto* category = ctx.create<Category>(QStringLiteral("Boissons 🍹"), QStringLiteral("#FF0000"), 0);
    // The two rates add up to 0.175, the rate the cola product and its sale line use below.
    auto* vat = ctx.create<Tax>(QStringLiteral("VAT"), 0.15, false, 0);
    auto* nhil = ctx.create<Tax>(QStringLiteral("NHIL"), 0.025, false, 1);
    auto* group = ctx.create<TaxGroup>(QStringLiteral("Standard"), std::vector<Tax*>{vat, nhil}, 0);
    // Sold at 5.00 with a 0.175 rate, two of these make the sale's 11.75 (2 × 5.00 × 1.175), paid
    // with 20.00 cash for 8.25 change; the inventory movement records −2, leaving 8.
    auto* cola = ctx.create<Product>(QStringLiteral("SKU-1"), QStringLiteral("0123"), QStringLiteral("Kɔla 33cl"), category, 2.0, 5.0, 0.175, 10.0,
                                     5.0, QString(), true, ProductType::inventory, SellingUnit::each);
    cola->setTaxGroup(group);
    auto* haircut = ctx.create<Product>(QStringLiteral("SRV-1"), QString(), QStringLiteral("Haircut ✂"), category, 0.0, 30.0, 0.0, 0.0, 0.0,
                                        QString(), true, ProductType::service, SellingUnit::hour);
    auto* customer = ctx.create<Customer>(QStringLiteral("Ɛfua Mensah"), QStringLiteral("0244000000"), QStringLiteral("efua@example.com"),
                                          QStringLiteral("Accra"), 120);
    auto* supplier = ctx.create<Supplier>(QStringLiteral("Ṡupplier & Co."), QString(), QString(), QString(), QString(), true);
    auto* shift = ctx.create<TillShift>(cashier, 100.0);
    // Three sales share the shift: the paid sale, a refund that points back at it by id, and a
    // voided sale with no customer whose status is set through its raw text.
    auto* sale = ctx.create<Sale>(QStringLiteral("INV-20260305-0001"), cashier, customer, shift);
    sale->setTotal(11.75);
    auto* line = ctx.create<SaleItem>(cola, 2.0, 5.0, 2.0, 0.175, 0.0, false);
    line->setSale(sale);
    auto* payment = ctx.create<Payment>(PaymentMethodType::cash, 11.75, 20.0, 8.25, QString());
    payment->setSale(sale);
    auto* refund = ctx.create<Sale>(QStringLiteral("INV-20260305-0002"), cashier, customer, shift);
    refund->setRefundOfSaleID(sale->id());
    auto* voided = ctx.create<Sale>(QStringLiteral("INV-20260305-0003"), cashier, nullptr, shift);
    voided->setStatusRaw(QStringLiteral("voided"));
    ctx.create<InventoryMovement>(cola, InventoryMovementType::saleDeduction, -2.0, 8.0, QStringLiteral("Sale"), QString(), sale, cashier);
    ctx.create<CashMovement>(shift, CashMovementType::payIn, 20.0, QStringLiteral("Float top-up ₵"), admin);
    auto* held = ctx.create<HeldSale>(cashier, customer, QStringLiteral("Back at 3"), QStringLiteral("Table 4"));
    auto* heldLine = ctx.create<HeldSaleItem>(cola, 1.0, 5.0, 0.0);
    heldLine->setHeldSale(held);
    ctx.create<CustomerPayment>(customer, 50.0, PaymentMethodType::mobileMoney, QStringLiteral("MM-1"), QString(), admin, shift);
    // The loyalty entry names the paid sale by its invoice number as text, not through a record
    // link.
    ctx.create<LoyaltyEntry>(customer, 1, 121, LoyaltyEntryKind::earned, QStringLiteral("INV-20260305-0001"), QString(), 0.0, cashier,
                             kBackupNow);
    auto* order = ctx.create<PurchaseOrder>(QStringLiteral("PO-0001"), supplier, supplier->name(), admin);
    auto* orderLine = ctx.create<PurchaseOrderLine>(cola, 24.0, 1.8, 0);
    orderLine->setOrder(order);
    ctx.create<AuditEntry>(AuditAction::discount, QStringLiteral("Yaa Asantewaa ✓"), QStringLiteral("Kwame Nkrumah"), 2.5,
                           QStringLiteral("INV-20260305-0001"), QStringLiteral("Regular"), QString());
    // The appointment holds its stylist and service as ids and the customer as a copied name, not
    // as record links.
    auto* stylist = ctx.create<StaffMember>(QStringLiteral("Akosua Ɔpare"), QString(), 0.1, true);
    auto* appointment = ctx.create<Appointment>(kBackupNow, 45);
    appointment->setStaffID(stylist->id());
    appointment->setServiceID(haircut->id());
    appointment->setCustomerName(customer->name());
    // Writes everything created above to the store file; records added later need another save.
    ctx.save();
}

// A store registered in a private registry and data folder, open as the application holds it.
struct BackupTestStore {
    // Members are built in declaration order, so dir and the redirected temp path exist before
    // this body runs; with withRecords false, the store is registered and open but empty.
    explicit BackupTestStore(bool withRecords = true)
    {
        registry = std::make_shared<MarketRegistry>(
            dir.filePath(QStringLiteral("registry.ini")), dir.filePath(QStringLiteral("Dravik")));
        // The registry file and the data folder passed above both sit inside dir, so bootstrapping
        // a market touches nothing outside this test's folder.
        market = registry->bootstrapIfNeeded();
        storeFile = registry->storeFilePath(market);
        // Held open for the store's whole life, as the running application holds it; resetting
        // container makes source() report a closed store.
        container = ModelContainer::open(storeFile, POSSchema::all());
        if (withRecords)
            fillEveryRecordType(context());
    }

    ModelContext& context() { return container->mainContext(); }
    QString documents() const { return dir.filePath(QStringLiteral("Documents")); }
    // Built from documents(), a folder inside dir, not from the user's real documents folder.
    QString backupFolder() const { return QDir(documents()).filePath(QStringLiteral("Merovant Backups")); }
    QString marketsFolder() const { return registry->marketsDirectory(); }
    QStringList backupFiles() const
    {
        // Sorted by name, so a test can pick the first or last backup by its position.
        return QDir(backupFolder()).entryList({QStringLiteral("*.mvtbackup")}, QDir::Files, QDir::Name);
    }
    // Every entry of a folder by name, hidden and special files too.
    static QStringList folderEntries(const QString& folder) { return ::folderEntries(folder); }
    // A file with these bytes, its folders made as needed.
    static void writeFile(const QString& path, const QByteArray& bytes = QByteArray("x"))
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // In gtest, a failed ASSERT inside a void helper returns from the helper only; the calling
        // test carries on unless it checks for a fatal failure.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    StoreBackupService::Source source(const QString& name = QStringLiteral("Ama's Café"))
    {
        StoreBackupService::Source s;
        // After container has been reset, the source carries a null context rather than a pointer
        // into a closed container.
        s.context = container ? &context() : nullptr;
        s.storeFile = storeFile;
        s.storeName = name;
        s.storeID = market.id;
        return s;
    }

    // Declared first so it is destroyed last: the container closes and TMPDIR is restored before
    // the folder holding the registry and store file is removed.
    QTemporaryDir dir;
    PrivateTempPath temp;
    std::shared_ptr<MarketRegistry> registry;
    MarketInfo market;
    QString storeFile;
    std::unique_ptr<ModelContainer> container;
};
