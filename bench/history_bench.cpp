// Reading history by period and by owner on a large file made by generate_store, each read from a
// freshly opened store (cold) and again in the same store (warm), with what a read scope keeps in
// memory and gives back. Usage: history_bench <path>
#include "support/BenchSupport.h"

#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ReadScope.h"
#include "Persistence/StoreError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "history_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// Resident memory of this process now, in MiB.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    return double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// "Today" is the newest sale's day.
QDateTime newestSaleOf(const QString& path)
{
    const QDateTime newest = Bench::newestSaleTime(path);
    if (!newest.isValid())
        fail(QStringLiteral("the store has no sales (or cannot be read): %1").arg(path));
    return newest;
}

struct Period {
    QDateTime from, to;
};

// What one read touched, to show that it read what it should.
struct Tally {
    std::size_t sales = 0, lines = 0, payments = 0, movements = 0, customerPayments = 0;
    double total = 0;
    qint64 count = 0;

    QString text() const
    {
        QStringList parts;
        if (sales || count == 0)
            parts << QStringLiteral("%1 sales").arg(sales);
        if (lines)
            parts << QStringLiteral("%1 lines").arg(lines);
        if (payments)
            parts << QStringLiteral("%1 payments").arg(payments);
        if (movements)
            parts << QStringLiteral("%1 movements").arg(movements);
        if (customerPayments)
            parts << QStringLiteral("%1 account payments").arg(customerPayments);
        if (count)
            parts << QStringLiteral("count %1, sum %2").arg(count).arg(total, 0, 'f', 2);
        return parts.join(QStringLiteral(", "));
    }
};

FetchDescriptor<Sale> salesIn(const Period& p)
{
    return FetchDescriptor<Sale>{}.between(QStringLiteral("timestamp"), p.from, p.to);
}

// A period's sales, each with its lines and payments (as a history screen or a report reads them).
void readSales(ReadScope& scope, const Period& p, Tally& t)
{
    ReadScope::Active active(scope);
    for (Sale* s : scope.fetch(salesIn(p))) {
        ++t.sales;
        t.lines += s->items().size();
        t.payments += s->payments().size();
        t.total += s->total();
    }
}

void readMovements(ReadScope& scope, const Period& p, Tally& t)
{
    t.movements += scope.fetch(FetchDescriptor<InventoryMovement>{}.between(QStringLiteral("timestamp"), p.from, p.to)).size();
}

// The customer with the most sales, read with a connection of its own.
qint64 busiestCustomer(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot open %1").arg(path));
    sqlite3_stmt* s = nullptr;
    qint64 key = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT \"customer_key\" FROM \"Sale\" WHERE \"customer_key\" IS NOT NULL "
                           "GROUP BY \"customer_key\" ORDER BY count(*) DESC LIMIT 1",
                           -1, &s, nullptr) == SQLITE_OK
        && sqlite3_step(s) == SQLITE_ROW)
        key = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    if (key == 0)
        fail(QStringLiteral("no sale names a customer"));
    return key;
}

// One customer's sales with their payments, and the customer's account payments: a ledger. The
// customer (reference data, read whole) is found by its key; the history by its owner index.
void readCustomer(ReadScope& scope, ModelContext& ctx, qint64 customerKey, Tally& t)
{
    Customer* customer = nullptr;
    for (Customer* c : ctx.fetch<Customer>())
        if (c->storageKey() == customerKey)
            customer = c;
    if (!customer)
        fail(QStringLiteral("the customer with the most sales is gone"));
    ReadScope::Active active(scope);
    for (Sale* s : scope.fetch(FetchDescriptor<Sale>{}.where(QStringLiteral("customer"), customer))) {
        ++t.sales;
        t.payments += s->payments().size();
    }
    t.customerPayments += scope.fetch(FetchDescriptor<CustomerPayment>{}.where(QStringLiteral("customer"), customer)).size();
}

struct Timing {
    double cold = 0, warm = 0;
    Tally tally;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/large.store");
    if (!QFileInfo::exists(path))
        fail(QStringLiteral("%1 does not exist; make it with generate_store first.").arg(path));

    QTemporaryDir copyDir(QFileInfo(path).absolutePath() + QStringLiteral("/history_bench-XXXXXX"));
    const QString storePath = copyDir.filePath(QStringLiteral("history.store"));
    if (!copyDir.isValid() || !QFile::copy(path, storePath))
        fail(QStringLiteral("cannot copy the store"));

    try {
        std::printf("Store: %s (%.0f MiB)\n", qPrintable(path), double(QFileInfo(path).size()) / (1024.0 * 1024.0));
        // An older file gets its new columns and indexes on its first open: not part of any read.
        {
            Bench::Stopwatch watch;
            auto container = ModelContainer::open(storePath, POSSchema::all());
            std::printf("first open (brings an older file up to date): %.0f ms\n", watch.milliseconds());
        }

        const QDateTime newest = newestSaleOf(storePath);
        const QDate day = newest.toLocalTime().date();
        const Period today{QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))};
        const Period month{QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0)), today.to};
        const Period year{QDateTime(QDate(day.year(), 1, 1), QTime(0, 0)), QDateTime(QDate(day.year() + 1, 1, 1), QTime(0, 0))};
        std::printf("today: %s; month from %s; year %d\n", qPrintable(day.toString(Qt::ISODate)),
                    qPrintable(month.from.date().toString(Qt::ISODate)), day.year());

        // Each read from a freshly opened store, then again in the same store (the rows now in
        // memory, held by the scope that read them).
        auto measure = [&](const char* title, const std::function<void(ModelContext&, ReadScope&, Tally&)>& read) {
            Timing t;
            auto container = ModelContainer::open(storePath, POSSchema::all());
            ModelContext& ctx = container->mainContext();
            ReadScope scope(ctx);
            Bench::Stopwatch watch;
            read(ctx, scope, t.tally);
            t.cold = watch.milliseconds();
            Tally again;
            watch.restart();
            read(ctx, scope, again);
            t.warm = watch.milliseconds();
            std::printf("%-44s cold %8.1f ms   warm %8.1f ms   (%s)\n", title, t.cold, t.warm, qPrintable(t.tally.text()));
            return t;
        };

        measure("the sales of today", [&](ModelContext&, ReadScope& scope, Tally& t) {
            t.sales = scope.fetch(salesIn(today)).size();
        });
        const Timing monthRead = measure("one month with lines and payments", [&](ModelContext&, ReadScope& scope, Tally& t) {
            readSales(scope, month, t);
        });
        const qint64 customerKey = busiestCustomer(storePath);
        measure("one customer's sales and payments", [&](ModelContext& ctx, ReadScope& scope, Tally& t) {
            readCustomer(scope, ctx, customerKey, t);
        });
        const Timing todaySum = measure("the count and sum of today's sales", [&](ModelContext& ctx, ReadScope&, Tally& t) {
            t.count = ctx.count(salesIn(today));
            t.total = ctx.sum(QStringLiteral("total"), salesIn(today));
        });

        // The year last: its memory is what the targets are about.
        Timing yearRead;
        double before = 0, peak = 0, held = 0, after = 0;
        std::size_t recordsHeld = 0, recordsAfter = 0;
        {
            auto container = ModelContainer::open(storePath, POSSchema::all());
            ModelContext& ctx = container->mainContext();
            // A day read and closed first: the reference data a history screen reads (products,
            // customers, shifts) stays for the run and is not what a year gives back.
            {
                ReadScope day(ctx);
                Tally unused;
                readSales(day, today, unused);
            }
            before = residentMiB();
            {
                ReadScope scope(ctx);
                Bench::Stopwatch watch;
                readSales(scope, year, yearRead.tally);
                readMovements(scope, year, yearRead.tally);
                yearRead.cold = watch.milliseconds();
                Tally again;
                watch.restart();
                readSales(scope, year, again);
                readMovements(scope, year, again);
                yearRead.warm = watch.milliseconds();
                held = residentMiB();
                peak = Bench::peakMemoryMiB();
                recordsHeld = ctx.recordsInMemory();
            }
            after = residentMiB();
            recordsAfter = ctx.recordsInMemory();
        }
        std::printf("%-44s cold %8.1f ms   warm %8.1f ms   (%s)\n", "one year with lines, payments and movements", yearRead.cold,
                    yearRead.warm, qPrintable(yearRead.tally.text()));
        std::printf("memory: %.0f MiB before the year, %.0f MiB holding it (%zu records), peak %.0f MiB, %.0f MiB after its scope "
                    "ended (%zu records)\n",
                    before, held, recordsHeld, peak, after, recordsAfter);

        std::printf("history-bench month-cold-ms=%.0f year-cold-ms=%.0f today-sum-ms=%.1f peak-rss-mib=%.0f after-release-mib=%.0f\n",
                    monthRead.cold, yearRead.cold, todaySum.cold, peak, after);
    } catch (const StoreError& e) {
        fail(e.message());
    }
    return 0;
}
