// Speed of the store on a large file made by generate_store. Usage: store_bench <path>
#include "support/BenchSupport.h"

#include "Models/AppSettings.h"
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Utilities/DravikError.h"
#include "Utilities/Rounding.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>
#include <utility>
#include <sqlite3.h>

namespace {

// Each comparison writes 53 sales on each side, and only the last 50 are measured.
constexpr int kSaveRuns = 50;
constexpr int kWarmUpRuns = 3;

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "store_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// The same inserts and updates as a completed sale, written by hand with prepared statements.
class BareWriter {
public:
    // Opens an existing file read-write without creating one. It then sets full sync and the
    // rollback journal explicitly; setSynchronous can relax the sync setting later.
    explicit BareWriter(const QString& path)
    {
        const QByteArray file = QFile::encodeName(path);
        if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail(QStringLiteral("cannot open the copy"));
        exec("PRAGMA synchronous = FULL");
        exec("PRAGMA journal_mode = DELETE");
        // The insert statements are built from the schema descriptors, so their columns follow the
        // model's attributes and to-one links.
        m_sale = prepareInsert(Sale::entityDescriptor());
        m_item = prepareInsert(SaleItem::entityDescriptor());
        m_payment = prepareInsert(Payment::entityDescriptor());
        m_movement = prepareInsert(InventoryMovement::entityDescriptor());
        m_product = prepare("UPDATE \"Product\" SET \"stockQuantity\" = ?, \"updatedAt\" = ? WHERE pk = ?");
        for (const EntityDescriptor* e : {&Sale::entityDescriptor(), &SaleItem::entityDescriptor(), &Payment::entityDescriptor(),
                                          &InventoryMovement::entityDescriptor()}) {
            // Keys are assigned here rather than by SQLite, so insert can return a parent's key
            // before its children are written. On an empty table, max(pk) is NULL and reads as 0,
            // so the first key is 1; a max of 120000 gives 120001.
            sqlite3_stmt* s = prepare(("SELECT max(pk) FROM \"" + e->name + "\"").toUtf8().constData());
            sqlite3_step(s);
            m_nextKey[e] = sqlite3_column_int64(s, 0) + 1;
            sqlite3_finalize(s);
        }
    }
    ~BareWriter()
    {
        for (sqlite3_stmt* s : {m_sale, m_item, m_payment, m_movement, m_product})
            sqlite3_finalize(s);
        sqlite3_close_v2(m_db);
    }

    // Rows prepared beforehand as unattached records; keys of the records they point to.
    struct SaleRows {
        std::unique_ptr<Sale> sale;
        std::vector<std::unique_ptr<SaleItem>> items;
        std::unique_ptr<Payment> payment;
        std::vector<std::unique_ptr<InventoryMovement>> movements;
        // productKeys[i] and stockAfter[i] belong to items[i] and movements[i]. bareRows pushes
        // one of each per sale line, so the vectors have equal lengths.
        std::vector<qint64> productKeys;
        std::vector<double> stockAfter;
        // A key of 0 is written as NULL by insert.
        qint64 cashierKey = 0;
        qint64 shiftKey = 0;
    };

    void setSynchronous(bool on) { exec(on ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF"); }

    // BEGIN IMMEDIATE takes the write lock up front. The measured time includes COMMIT, which
    // waits for the disk while synchronous is FULL.
    double write(const SaleRows& rows)
    {
        Bench::Stopwatch watch;
        exec("BEGIN IMMEDIATE");
        // Link keys must follow the order of the entity's to-one link columns as prepareInsert
        // lists them. The middle 0 is written as NULL.
        const qint64 saleKey = insert(m_sale, *rows.sale, {rows.cashierKey, 0, rows.shiftKey});
        for (std::size_t i = 0; i < rows.items.size(); ++i)
            insert(m_item, *rows.items[i], {rows.productKeys[i], saleKey});
        insert(m_payment, *rows.payment, {saleKey});
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // One movement and one product update are written per line. All products in the sale get
        // the same updatedAt value.
        for (std::size_t i = 0; i < rows.movements.size(); ++i) {
            insert(m_movement, *rows.movements[i], {rows.productKeys[i], saleKey, rows.cashierKey});
            sqlite3_bind_double(m_product, 1, rows.stockAfter[i]);
            sqlite3_bind_int64(m_product, 2, now);
            sqlite3_bind_int64(m_product, 3, rows.productKeys[i]);
            step(m_product);
        }
        exec("COMMIT");
        return watch.milliseconds();
    }

private:
    // Any SQLite error here ends the whole program with SQLite's message.
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        // The persistent flag tells SQLite the statement will be reused many times.
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return s;
    }
    sqlite3_stmt* prepareInsert(const EntityDescriptor& e)
    {
        // The column order is pk, then attributes, then to-one link columns. insert binds in this
        // same order, so the two loops must walk the descriptor the same way.
        QStringList cols{QStringLiteral("pk")};
        for (const auto& a : e.attributes)
            cols << QLatin1Char('"') + a.name + QLatin1Char('"');
        for (const auto& l : e.links)
            if (l.kind == LinkDescriptor::ToOne)
                cols << QLatin1Char('"') + l.columnName() + QLatin1Char('"');
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        // For example, an entity with 2 attributes and 1 to-one link gives 4 columns and "VALUES
        // (?,?,?,?)".
        const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(e.name, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        return prepare(sql.toUtf8().constData());
    }
    void step(sqlite3_stmt* s)
    {
        // Any result other than DONE aborts. The reset lets the statement run again; insert
        // rebinds every parameter on each call anyway.
        if (sqlite3_step(s) != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_reset(s);
    }
    // Binds every column of the row; link keys of 0 are stored as NULL.
    qint64 insert(sqlite3_stmt* s, const Record& r, std::initializer_list<qint64> links)
    {
        const EntityDescriptor& e = r.entity();
        // Takes this entity's next key and advances it.
        const qint64 key = m_nextKey[&e]++;
        int i = 1;
        sqlite3_bind_int64(s, i++, key);
        for (const auto& a : e.attributes)
            a.bind(r, s, i++);
        // The number of links passed must equal the number of to-one columns in the prepared
        // insert.
        for (qint64 link : links) {
            if (link)
                sqlite3_bind_int64(s, i++, link);
            else
                sqlite3_bind_null(s, i++);
        }
        step(s);
        return key;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_sale = nullptr;
    sqlite3_stmt* m_item = nullptr;
    sqlite3_stmt* m_payment = nullptr;
    sqlite3_stmt* m_movement = nullptr;
    sqlite3_stmt* m_product = nullptr;
    // Keyed by descriptor address, which identifies each entity's statement in the constructor and
    // in insert.
    std::map<const EntityDescriptor*, qint64> m_nextKey;
};

// Builds the same records writeCompletedSale creates, but detached, with relations left null and
// keys carried separately for BareWriter. The payment records the sale's total as tendered, with
// no change.
BareWriter::SaleRows bareRows(const Bench::CompletedSaleInput& in, const TillShift* shift)
{
    BareWriter::SaleRows rows;
    rows.sale = std::make_unique<Sale>(in.invoiceNumber, nullptr, nullptr, nullptr);
    double gross = 0, tax = 0;
    for (const Bench::SaleLineInput& l : in.lines) {
        Product* p = l.product;
        auto item = std::make_unique<SaleItem>(p, l.quantity, p->sellingPrice(), p->costPrice(), p->taxRate(), l.lineDiscount, false);
        gross += item->grossAmount();
        tax += item->taxAmount();
        rows.items.push_back(std::move(item));
        // Reads the product's stock before the context writes the same sale. Stock 12 with
        // quantity 2 gives 10, matching what the context will store.
        const double after = Rounding::quantity(p->stockQuantity() - l.quantity);
        rows.movements.push_back(std::make_unique<InventoryMovement>(nullptr, InventoryMovementType::saleDeduction, -l.quantity, after,
                                                                     QStringLiteral("Sale ") + in.invoiceNumber, QString(), nullptr,
                                                                     nullptr));
        rows.productKeys.push_back(p->storageKey());
        rows.stockAfter.push_back(after);
    }
    rows.sale->setSubtotal(Rounding::money(gross));
    rows.sale->setTaxTotal(Rounding::money(tax));
    rows.sale->setTotal(Rounding::money(gross + tax));
    rows.payment = std::make_unique<Payment>(PaymentMethodType::cash, rows.sale->total(), rows.sale->total(), 0, QString());
    rows.cashierKey = in.cashier->storageKey();
    rows.shiftKey = shift->storageKey();
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Without an argument, the store is read from /tmp/large.store.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/large.store");
    if (!QFileInfo::exists(path))
        fail(QStringLiteral("%1 does not exist; make it with generate_store first.").arg(path));

    // The store itself stays as generated: the context and the bare-SQLite comparison each write
    // to a copy of their own, on the same disk.
    QTemporaryDir copyDir(QFileInfo(path).absolutePath() + QStringLiteral("/store_bench-XXXXXX"));
    // Both copies sit in one temporary folder next to the source file, so both sides write to the
    // same disk.
    const QString storePath = copyDir.filePath(QStringLiteral("context.store"));
    const QString copyPath = copyDir.filePath(QStringLiteral("bare.store"));
    if (!copyDir.isValid() || !QFile::copy(path, storePath) || !QFile::copy(path, copyPath))
        fail(QStringLiteral("cannot copy the store"));

    try {
        std::printf("Store: %s (%.0f MiB)\n", qPrintable(path), double(QFileInfo(path).size()) / (1024.0 * 1024.0));

        // (a) Start-up: open the file and read what the sign-in screen needs.
        Bench::Stopwatch watch;
        auto container = ModelContainer::open(storePath, POSSchema::all());
        ModelContext& ctx = container->mainContext();
        AppSettings* settings = ctx.first<AppSettings>();
        const auto users = ctx.fetch<User>(FetchDescriptor<User>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized)));
        const double startup = watch.milliseconds();
        // Checked after the timing so the check does not inflate the start-up figure.
        if (!settings || users.empty())
            fail(QStringLiteral("the store has no settings or users"));
        // Only sales and sale lines are checked here; movements are not.
        if (ctx.isLoaded(Sale::entityDescriptor()) || ctx.isLoaded(SaleItem::entityDescriptor()))
            fail(QStringLiteral("start-up loaded the sales history"));
        std::printf("(a) open + settings + %zu users: %.1f ms (sales not loaded)\n", users.size(), startup);

        // (b) The whole sales history with its lines.
        watch.restart();
        // Both types are loaded explicitly before the fetch, so the time includes reading them and
        // walking each sale's items.
        ctx.ensureLoaded(Sale::entityDescriptor());
        ctx.ensureLoaded(SaleItem::entityDescriptor());
        std::size_t saleCount = 0, lineCount = 0;
        double revenue = 0;
        for (Sale* s : ctx.fetch<Sale>()) {
            ++saleCount;
            for (SaleItem* item : s->items()) {
                ++lineCount;
                revenue += item->lineTotal();
            }
        }
        const double loadMs = watch.milliseconds();
        std::printf("(b) load %zu sales with %zu lines and total them: %.0f ms (revenue %.2f)\n", saleCount, lineCount, loadMs, revenue);
        watch.restart();
        ctx.ensureLoaded(Payment::entityDescriptor());
        ctx.ensureLoaded(InventoryMovement::entityDescriptor());
        std::printf("    then load %d payments and %d stock movements: %.0f ms\n", ctx.count<Payment>(), ctx.count<InventoryMovement>(),
                    watch.milliseconds());

        // (c) One month of sales, half-open.
        const QDateTime from(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime);
        const QDateTime to = from.addMonths(1);
        // Comparing milliseconds makes the range half-open. A sale stamped exactly at `to` belongs
        // to the next month.
        const qint64 fromMs = from.toMSecsSinceEpoch(), toMs = to.toMSecsSinceEpoch();
        std::vector<double> fetchTimes;
        std::size_t monthCount = 0;
        for (int i = 0; i < 5; ++i) {
            watch.restart();
            // The predicate runs over sales already in memory. Five runs are made and the median
            // is reported.
            const auto month = ctx.fetch<Sale>(FetchDescriptor<Sale>{}.matching([fromMs, toMs](const Sale& s) {
                const qint64 t = s.timestamp().toMSecsSinceEpoch();
                return t >= fromMs && t < toMs;
            }));
            fetchTimes.push_back(watch.milliseconds());
            monthCount = month.size();
        }
        const double monthMs = Bench::median(fetchTimes);
        std::printf("(c) fetch one month (%s): %zu sales in %.1f ms (median of 5)\n", qPrintable(from.toString(QStringLiteral("MMMM yyyy"))),
                    monthCount, monthMs);

        // (d) Completing one sale: through the context vs. bare SQLite on a copy.
        User* cashier = nullptr;
        // Picks the last non-admin in name order. If every user is an admin, it falls back to the
        // first user.
        for (User* u : users)
            if (!u->isAdmin())
                cashier = u;
        if (!cashier)
            cashier = users.front();
        // The shift is created and saved before the timed runs, so creating it is not part of any
        // measured save.
        TillShift* shift = ctx.create<TillShift>(cashier, 100.0);
        ctx.save();
        // Only stock-tracking products are used. writeCompletedSale then writes a movement for
        // every line, just as the bare side does.
        std::vector<Product*> stocked;
        for (Product* p : ctx.fetch<Product>())
            if (p->tracksStock())
                stocked.push_back(p);
        BareWriter bare(copyPath);
        // The fixed seed makes every run of the program pick the same products and quantities.
        std::mt19937 rng(7);
        // Invoice numbers continue from the stored receipt sequence. With a last sequence of 41,
        // the first sale gets suffix "-0042".
        qint64 sequence = settings->lastReceiptSequence();
        auto compare = [&](const char* title, bool withTarget) {
            std::vector<double> contextTimes, bareTimes;
            for (int run = 0; run < kWarmUpRuns + kSaveRuns; ++run) {
                Bench::CompletedSaleInput in;
                in.invoiceNumber = Bench::invoiceNumber(QDateTime::currentDateTime(), ++sequence);
                in.cashier = cashier;
                in.shift = shift;
                for (int l = 0; l < 3; ++l)
                    in.lines.push_back({stocked[rng() % stocked.size()], double(1 + rng() % 3), 0});
                in.payments = {{int(PaymentMethodType::cash), 1}};
                // Built before the context writes the sale, so the stock values are read before
                // this sale's deduction.
                const BareWriter::SaleRows rows = bareRows(in, shift);

                watch.restart();
                Bench::writeCompletedSale(ctx, in);
                ctx.save();
                const double contextMs = watch.milliseconds();
                const double bareMs = bare.write(rows);
                // The warm-up runs are written but discarded.
                if (run >= kWarmUpRuns) {
                    contextTimes.push_back(contextMs);
                    bareTimes.push_back(bareMs);
                }
            }
            const double contextMedian = Bench::median(contextTimes), bareMedian = Bench::median(bareTimes);
            std::printf("%s\n    context %.3f ms, bare SQLite %.3f ms, ratio %.2f%s\n", title, contextMedian, bareMedian,
                        contextMedian / bareMedian, withTarget ? " (target <= 2)" : "");
            return std::pair{contextMedian, contextMedian / bareMedian};
        };
        const auto [saveMs, saveRatio] = compare("(d) save one completed sale (1 sale, 3 lines, 1 payment, 3 movements, 3 products), median of 50:", true);
        // The same without waiting for the disk, which shows the context's own work alone.
        sqlite3_exec(container->database(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        bare.setSynchronous(false);
        compare("    the same with synchronous=OFF on both sides (the context's own work):", false);

        // (e) Memory.
        const double peakMiB = Bench::peakMemoryMiB();
        std::printf("(e) peak memory: %.0f MiB\n", peakMiB);

        // The till usually completes a sale before anyone opens the history: loading then has to
        // fit the stored records around the ones already in memory.
        container.reset();
        container = ModelContainer::open(storePath, POSSchema::all());
        ModelContext& later = container->mainContext();
        Bench::CompletedSaleInput in;
        in.invoiceNumber = Bench::invoiceNumber(QDateTime::currentDateTime(), ++sequence);
        in.cashier = later.first<User>(FetchDescriptor<User>{}.where(QStringLiteral("roleRaw"), QStringLiteral("cashier")));
        // Uses the last till shift in fetch order.
        in.shift = later.fetch<TillShift>().back();
        const auto products = later.fetch<Product>();
        for (int l = 0; l < 3; ++l)
            in.lines.push_back({products[std::size_t(l) * 7], 1, 0});
        in.payments = {{int(PaymentMethodType::cash), 1}};
        Bench::writeCompletedSale(later, in);
        later.save();
        watch.restart();
        later.ensureLoaded(Sale::entityDescriptor());
        later.ensureLoaded(SaleItem::entityDescriptor());
        const double laterMs = watch.milliseconds();
        std::printf("(f) load %d sales with %d lines after a sale was completed first: %.0f ms\n", later.count<Sale>(),
                    later.count<SaleItem>(), laterMs);
        std::printf("store-bench open-ms=%.1f load-ms=%.0f month-ms=%.1f save-ms=%.3f save-ratio=%.2f peak-rss-mib=%.0f load-after-sale-ms=%.0f\n",
                    startup, loadMs, monthMs, saveMs, saveRatio, peakMiB, laterMs);
    } catch (const DravikError& e) {
        fail(e.message());
    }
    return 0;
}
