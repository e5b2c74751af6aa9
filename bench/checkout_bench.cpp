// Completing a sale through the sales service (3 lines, one with a changed price, cash, stock,
// audit entry, receipt counter) against a bare SQLite transaction writing the same rows.
// Usage: checkout_bench <store made by generate_store>
#include "support/BenchSupport.h"

#include "Models/AppSettings.h"
#include "Models/AuditEntry.h"
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/ApprovalService.h"
#include "Services/Cart.h"
#include "Services/PaymentInput.h"
#include "Services/SalesService.h"
#include "Services/TillService.h"
#include "Utilities/DravikError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>
#include <sqlite3.h>

namespace {

// Only these runs count toward the medians. The warm-up runs before them do the full checkout and
// bare write but are not recorded, so 53 sales are written in all.
constexpr int kCheckoutRuns = 50;
constexpr int kCheckoutWarmUps = 3;

// Prints the reason and exits with status 1. The constructor, the SQLite helpers and main all rely
// on it never returning.
[[noreturn]] void checkoutBenchFail(const QString& message)
{
    std::fprintf(stderr, "checkout_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// Writes copies of the rows a checkout wrote, with the same keys, into a copy of the store that
// started out the same: every column bound, one transaction, as lean as SQLite allows.
class CheckoutBareWriter {
public:
    // The copy is opened read-write without create, so a missing file fails here. With synchronous
    // FULL and a DELETE journal, each COMMIT in write() pays for a full sync to disk.
    explicit CheckoutBareWriter(const QString& path)
    {
        const QByteArray file = QFile::encodeName(path);
        if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            checkoutBenchFail(QStringLiteral("cannot open the copy"));
        exec("PRAGMA synchronous = FULL");
        exec("PRAGMA journal_mode = DELETE");
    }
    // Every cached statement is finalized before the close. sqlite3_close_v2 would otherwise keep
    // the connection alive until they were.
    ~CheckoutBareWriter()
    {
        for (auto& [entity, s] : m_inserts)
            sqlite3_finalize(s);
        for (auto& [entity, s] : m_updates)
            sqlite3_finalize(s);
        sqlite3_close_v2(m_db);
    }

    // Inserts bind pk as parameter 1 and then the row's columns. Updates bind the columns first
    // and pk last, to fill the WHERE pk = ? placeholder. The returned milliseconds cover BEGIN
    // IMMEDIATE through COMMIT, and any SQLite failure ends the process.
    double write(const std::vector<const Record*>& inserted, const std::vector<const Record*>& updated)
    {
        Bench::Stopwatch watch;
        exec("BEGIN IMMEDIATE");
        for (const Record* r : inserted) {
            sqlite3_stmt* s = insertOf(r->entity());
            int i = 1;
            sqlite3_bind_int64(s, i++, r->storageKey());
            i = bindRow(*r, s, i);
            step(s);
        }
        for (const Record* r : updated) {
            sqlite3_stmt* s = updateOf(r->entity());
            const int i = bindRow(*r, s, 1);
            sqlite3_bind_int64(s, i, r->storageKey());
            step(s);
        }
        exec("COMMIT");
        return watch.milliseconds();
    }

private:
    // Keeps declaration order, and both columns() and bindRow() call it, so column names and bound
    // values line up position by position.
    static std::vector<const LinkDescriptor*> toOneLinks(const EntityDescriptor& e)
    {
        std::vector<const LinkDescriptor*> links;
        for (const auto& l : e.links)
            if (l.kind == LinkDescriptor::ToOne)
                links.push_back(&l);
        return links;
    }
    // Every attribute, then every to-one key (none stored as NULL).
    static int bindRow(const Record& r, sqlite3_stmt* s, int i)
    {
        // Returns the next free parameter index, so write() can bind the update's pk after the
        // last column. For example, two attributes and one to-one link bound from 1 use 1, 2 and 3
        // and return 4.
        const EntityDescriptor& e = r.entity();
        for (const auto& a : e.attributes)
            a.bind(r, s, i++);
        for (const LinkDescriptor* l : toOneLinks(e)) {
            // The const_cast is there because one() takes a non-const Record while the row here is
            // const.
            const Record* target = l->one(const_cast<Record&>(r));
            if (target)
                sqlite3_bind_int64(s, i++, target->storageKey());
            else
                sqlite3_bind_null(s, i++);
        }
        return i;
    }
    // Each name is wrapped in double quotes so that mixed case or a reserved word still parses as
    // a column name.
    static QStringList columns(const EntityDescriptor& e)
    {
        QStringList cols;
        for (const auto& a : e.attributes)
            cols << QLatin1Char('"') + a.name + QLatin1Char('"');
        for (const LinkDescriptor* l : toOneLinks(e))
            cols << QLatin1Char('"') + l->columnName() + QLatin1Char('"');
        return cols;
    }
    // Prepared once per entity and cached by descriptor address, and a null map slot is what
    // triggers preparation. For example, two attributes and one to-one link give pk plus three
    // columns and four question marks.
    sqlite3_stmt* insertOf(const EntityDescriptor& e)
    {
        sqlite3_stmt*& s = m_inserts[&e];
        if (!s) {
            const QStringList cols = QStringList{QStringLiteral("pk")} + columns(e);
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            s = prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(e.name, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        }
        return s;
    }
    sqlite3_stmt* updateOf(const EntityDescriptor& e)
    {
        sqlite3_stmt*& s = m_updates[&e];
        if (!s) {
            QStringList sets;
            for (const QString& c : columns(e))
                sets << c + QStringLiteral(" = ?");
            // row_version is not among the bound columns; each update increments it in SQL
            // instead.
            sets << QStringLiteral("row_version = row_version + 1");
            s = prepare(QStringLiteral("UPDATE \"%1\" SET %2 WHERE pk = ?").arg(e.name, sets.join(QLatin1Char(','))));
        }
        return s;
    }
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            checkoutBenchFail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    // SQLITE_PREPARE_PERSISTENT hints that the statement will be reused many times, which fits the
    // per-entity cache.
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            checkoutBenchFail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return s;
    }
    // Inserts and updates return no rows, so anything but SQLITE_DONE is an error. The reset lets
    // the cached statement run again, and the bindings left behind are all overwritten before the
    // next step.
    void step(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            checkoutBenchFail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_reset(s);
    }

    sqlite3* m_db = nullptr;
    // Statements stay cached for the writer's lifetime, one per entity for each kind, and are
    // finalized only in the destructor.
    std::map<const EntityDescriptor*, sqlite3_stmt*> m_inserts;
    std::map<const EntityDescriptor*, sqlite3_stmt*> m_updates;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // With no argument, the path defaults to /tmp/large.store.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/large.store");
    if (!QFileInfo::exists(path))
        checkoutBenchFail(QStringLiteral("%1 does not exist; make it with generate_store first.").arg(path));

    // The service and the bare writer each write to a copy of their own, on the same disk.
    QTemporaryDir copyDir(QFileInfo(path).absolutePath() + QStringLiteral("/checkout_bench-XXXXXX"));
    const QString storePath = copyDir.filePath(QStringLiteral("service.store"));
    const QString barePath = copyDir.filePath(QStringLiteral("bare.store"));
    if (!copyDir.isValid() || !QFile::copy(path, storePath))
        checkoutBenchFail(QStringLiteral("cannot copy the store"));

    try {
        std::printf("Store: %s (%.0f MiB)\n", qPrintable(path), double(QFileInfo(path).size()) / (1024.0 * 1024.0));
        // One open shift and stock that may go below zero, so every run sells; the bare copy is
        // made after this, so both sides start from the same file.
        {
            // The container is scoped so that it is closed before barePath is copied from
            // storePath below.
            auto setUp = ModelContainer::open(storePath, POSSchema::all());
            ModelContext& ctx = setUp->mainContext();
            AppEnvironment env(ctx);
            AppSettings* s = ctx.first<AppSettings>();
            if (!s)
                checkoutBenchFail(QStringLiteral("the store has no settings"));
            if (!env.tillService().currentOpenShift())
                env.tillService().openShift(ctx.first<User>(), 100.0);
            s->setAllowNegativeStock(true);
            ctx.save();
        }
        if (!QFile::copy(storePath, barePath))
            checkoutBenchFail(QStringLiteral("cannot copy the store"));
        auto container = ModelContainer::open(storePath, POSSchema::all());
        ModelContext& context = container->mainContext();
        AppEnvironment environment(context);
        AppSettings* settings = context.first<AppSettings>();
        // Prefers a user whose roleRaw is cashier and falls back to the first user of any role.
        User* cashier = context.first<User>(FetchDescriptor<User>{}.where(QStringLiteral("roleRaw"), QStringLiteral("cashier")));
        if (!cashier)
            cashier = context.first<User>();
        TillShift* shift = environment.tillService().currentOpenShift();
        // The changed price is approved as the approval sheet would: in the name of one of the
        // store's own active administrators, which the checkout checks.
        const User* approver = nullptr;
        // Keeps the first user that isAdminOf accepts and ignores any later ones.
        for (const User* u : context.fetch<User>())
            if (!approver && ApprovalService::isAdminOf(&context, u))
                approver = u;
        if (!approver)
            checkoutBenchFail(QStringLiteral("the store has no active administrator to approve a changed price"));

        std::vector<Product*> stocked;
        // Only active, stock-tracked products with a positive price qualify, so the 90% price
        // below is always a real change.
        for (Product* p : context.fetch<Product>())
            if (p->isActive() && p->tracksStock() && p->sellingPrice() > 0)
                stocked.push_back(p);
        if (stocked.size() < 3)
            checkoutBenchFail(QStringLiteral("the store has too few products"));

        CheckoutBareWriter bare(barePath);
        // The fixed seed 11 makes every invocation build the same sequence of carts.
        std::mt19937 rng(11);
        std::vector<double> serviceTimes, bareTimes;
        for (int run = 0; run < kCheckoutWarmUps + kCheckoutRuns; ++run) {
            Cart cart;
            // A draw need not add a line, since the product may already be in the cart. The loop
            // therefore repeats until there are three lines, each quantity 1 to 3.
            while (cart.lines.size() < 3)
                cart.addOrIncrement(stocked[rng() % stocked.size()], double(1 + rng() % 3));
            const CartLine& changed = cart.lines.front();
            // The first line is sold at 90% of its price; for example, 10.00 becomes 9.00. The
            // change carries the approver's name and a reason.
            cart.setPrice(changed.id, changed.product->sellingPrice() * 0.9, approver->name(), QStringLiteral("Damaged box"));
            // Cash tendered equals the total, so no change is due.
            const double total = cart.calculation(settings->taxInclusivePricing()).total;
            PaymentInput cash;
            cash.method = PaymentMethodType::cash;
            cash.amount = total;
            cash.tenderedAmount = total;
            // Starting the window one second early lets the audit lookup below still find an entry
            // stamped in the same second as the checkout.
            const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

            Bench::Stopwatch watch;
            // Only this call is timed. Finding the written rows again afterwards is not.
            Sale* sale = environment.salesService().checkout(cart, {cash}, cashier, shift, settings);
            const double serviceMs = watch.milliseconds();

            // What the checkout wrote, found again for the bare writer (not timed).
            std::vector<const Record*> inserted{sale};
            // settings is counted as updated for the receipt counter, and each line's product for
            // its stock.
            std::vector<const Record*> updated{settings};
            for (SaleItem* item : sale->items()) {
                inserted.push_back(item);
                updated.push_back(item->product());
            }
            for (Payment* p : sale->payments())
                inserted.push_back(p);
            // Movements are matched through their relatedSale link.
            for (InventoryMovement* m : context.fetch<InventoryMovement>(
                     FetchDescriptor<InventoryMovement>{}.where(QStringLiteral("relatedSale"), Value(sale))))
                inserted.push_back(m);
            const auto audit = context.fetch<AuditEntry>(FetchDescriptor<AuditEntry>{}.between(
                QStringLiteral("timestamp"), before, QDateTime::currentDateTimeUtc().addSecs(1)));
            // Of the audit entries in the time window, only those whose reference is this sale's
            // invoice number count.
            for (AuditEntry* a : audit)
                if (a->reference() == sale->invoiceNumber())
                    inserted.push_back(a);
            // One sale, three items, one payment, three movements and one audit entry make 9. Any
            // other count means the bare side would not write the same rows, so the bench stops.
            if (inserted.size() != 9)
                checkoutBenchFail(QStringLiteral("a checkout wrote %1 rows, not 9").arg(inserted.size()));
            // The bare copy started out identical, so inserting rows under the service's new keys
            // does not collide.
            const double bareMs = bare.write(inserted, updated);
            // Warm-up runs still write on both sides, so the copies stay in step, but their times
            // are dropped.
            if (run >= kCheckoutWarmUps) {
                serviceTimes.push_back(serviceMs);
                bareTimes.push_back(bareMs);
            }
        }
        const double serviceMedian = Bench::median(serviceTimes), bareMedian = Bench::median(bareTimes);
        std::printf("complete one sale (1 sale, 3 lines, 1 payment, 3 movements, 1 audit entry, 3 products, the receipt counter), "
                    "median of %d:\n    sales service %.3f ms, bare SQLite %.3f ms\n",
                    kCheckoutRuns, serviceMedian, bareMedian);
        // A checkout-ratio above 1 means the sales service took longer than the bare transaction.
        std::printf("checkout-ms=%.3f bare-ms=%.3f checkout-ratio=%.2f\n", serviceMedian, bareMedian, serviceMedian / bareMedian);
    } catch (const DravikError& e) {
        checkoutBenchFail(e.message());
    }
    return 0;
}
