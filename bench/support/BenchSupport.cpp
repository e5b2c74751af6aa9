/*
 * Holds helpers shared by the benchmark programs. StallTicker measures the longest gap between
 * timer ticks on the event loop, and SignedInStore opens a store, runs maintenance, and signs in
 * either an admin or the first user found. writeCompletedSale creates a sale with its lines,
 * payments and stock movements through a model context, totalling and rounding as it goes, and
 * reports the number of records touched. The smaller helpers take medians, read peak memory and
 * format invoice numbers, and newestSaleTime reads the newest sale time with plain SQLite, without
 * loading the model.
 */
#include "support/BenchSupport.h"

#include "Models/Customer.h"
#include "Models/InventoryMovement.h"
#include "Models/Payment.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/FetchDescriptor.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/AppStartup.h"
#include "Services/SessionStore.h"
#include "Services/StoreMaintenance.h"
#include "Services/TillService.h"
#include "Utilities/Clock.h"
#include "Utilities/Rounding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <sys/resource.h>

namespace Bench {

// last is the elapsed time at the previous tick, and longest is the largest gap seen so far.
struct StallTicker::Ticking {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

// Ticks fire only while the event loop runs, so blocking it shows up as a long gap. With a 10 ms
// interval, a 250 ms block makes longest at least 250. The first gap is measured from
// construction.
StallTicker::StallTicker(int intervalMs) : m_ticking(std::make_unique<Ticking>())
{
    m_ticking->timer.setTimerType(Qt::PreciseTimer);
    m_ticking->timer.setInterval(intervalMs);
    QObject::connect(&m_ticking->timer, &QTimer::timeout, [this] { tick(); });
    m_ticking->clock.start();
    m_ticking->timer.start();
}

StallTicker::~StallTicker() = default;

void StallTicker::tick()
{
    const qint64 now = m_ticking->clock.elapsed();
    m_ticking->longest = std::max(m_ticking->longest, now - m_ticking->last);
    m_ticking->last = now;
}

// Moves the last tick to now, so a pause the caller chooses is not counted as a stall.
void StallTicker::resume() { m_ticking->last = m_ticking->clock.elapsed(); }

qint64 StallTicker::longestMs() const { return m_ticking->longest; }

SignedInStore::SignedInStore(const QString& path, Person who) : m_container(ModelContainer::open(path, POSSchema::all()))
{
    ModelContext& ctx = m_container->mainContext();
    StoreMaintenance::run(ctx);
    m_environment = std::make_unique<AppEnvironment>(ctx);
    m_session = std::make_unique<SessionStore>();
    m_environment->setSession(m_session.get());
    AppStartup::rootAppeared(*m_environment, *m_session);
    // When no user matches, m_user stays null and nobody is signed in.
    m_user = who == Person::administrator
                 ? ctx.first(FetchDescriptor<User>{}.where(QStringLiteral("roleRaw"), QStringLiteral("admin")))
                 : ctx.first(FetchDescriptor<User>{});
    if (m_user)
        m_session->setCurrentUser(m_user);
}

SignedInStore::~SignedInStore() = default;

ModelContext& SignedInStore::context() const { return m_container->mainContext(); }

TillShift* SignedInStore::openTill(double openingFloat)
{
    // Reuses the session's shift or the currently open one. A new shift is opened only when
    // neither exists, so repeated calls return the same shift.
    if (!m_session->currentTillShift()) {
        TillShift* shift = m_environment->tillService().currentOpenShift();
        m_session->setCurrentTillShift(shift ? shift : m_environment->tillService().openShift(m_user, openingFloat));
    }
    return m_session->currentTillShift();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // With an even count, the two middle values are averaged; for example, {1,3,4,9} gives 3.5. An
    // empty input gives 0.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

QString invoiceNumber(const QDateTime& when, qint64 sequence)
{
    // The sequence is zero-padded to at least four digits, so 42 becomes "0042" and 12345 stays
    // whole.
    return QStringLiteral("INV-") + when.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
        + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

WrittenSale writeCompletedSale(ModelContext& ctx, const CompletedSaleInput& input)
{
    WrittenSale out;
    // The count is 1 for the sale, plus one per line, plus one per payment, plus two per stocked
    // line (the movement and the product update). Three stocked lines with one payment give 11.
    int& records = out.records;
    Sale* sale = ctx.create<Sale>(input.invoiceNumber, input.cashier, input.customer, input.shift);
    ++records;
    double gross = 0, discounts = 0, tax = 0;
    std::vector<SaleItem*> lines;
    lines.reserve(input.lines.size());
    for (const SaleLineInput& in : input.lines) {
        Product* p = in.product;
        SaleItem* line = ctx.create<SaleItem>(p, in.quantity, p->sellingPrice(), p->costPrice(), p->taxRate(), in.lineDiscount, false);
        line->setSale(sale);
        lines.push_back(line);
        gross += line->grossAmount();
        discounts += in.lineDiscount;
        tax += line->taxAmount();
        ++records;
    }
    const double subtotal = Rounding::money(gross);
    const double lineDiscountTotal = Rounding::money(discounts);
    const double taxTotal = Rounding::money(tax);
    // Each part is rounded before they are combined, so the total follows from the rounded
    // figures.
    const double total = Rounding::money(subtotal - lineDiscountTotal + taxTotal);
    sale->setSubtotal(subtotal);
    sale->setLineDiscountTotal(lineDiscountTotal);
    sale->setTaxTotal(taxTotal);
    sale->setTotal(total);
    if (input.customer)
        sale->setPointsEarned(qint64(std::floor((subtotal - lineDiscountTotal) / 10.0)));

    double left = total;
    for (std::size_t i = 0; i < input.payments.size(); ++i) {
        const PaymentInput& in = input.payments[i];
        const bool last = i + 1 == input.payments.size();
        // The last payment takes whatever remains, so the payments sum to the total, and its share
        // is ignored. A total of 12.00 with a first share of 0.25 gives 3.00, then 9.00.
        const double amount = last ? Rounding::money(left) : Rounding::money(total * in.share);
        left -= amount;
        const auto method = PaymentMethodType(in.method);
        double tendered = amount;
        double change = 0;
        if (method == PaymentMethodType::cash) {
            // Cash tendered is rounded up to the next multiple of 5. An amount of 12.30 gives 15
            // tendered and 2.70 change; an exact 15 gives no change.
            tendered = std::ceil(amount / 5.0) * 5.0;
            change = Rounding::money(std::max(tendered - amount, 0.0));
            // Counts the amount due, not the amount tendered.
            out.cashTaken += amount;
        }
        Payment* pay = ctx.create<Payment>(method, amount, tendered, change, QString());
        pay->setSale(sale);
        ++records;
    }

    const QString reason = QStringLiteral("Sale ") + input.invoiceNumber;
    for (SaleItem* line : lines) {
        Product* p = line->product();
        if (!p->tracksStock())
            continue;
        // Uses the product's stock before this line's deduction; stock 12 with quantity 2 leaves
        // 10.
        const double after = Rounding::quantity(p->stockQuantity() - line->quantity());
        p->setStockQuantity(after);
        p->setUpdatedAt(Clock::now());
        ctx.create<InventoryMovement>(p, InventoryMovementType::saleDeduction, -line->quantity(), after, reason, QString(), sale,
                                      input.cashier);
        records += 2;
    }
    out.sale = sale;
    return out;
}

} // namespace Bench

QDateTime Bench::newestSaleTime(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // Closes the handle even on a failed open, because SQLite may still allocate one. The function
    // then returns an invalid time.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return {};
    }
    sqlite3_stmt* s = nullptr;
    qint64 ms = 0;
    if (sqlite3_prepare_v2(db, "SELECT max(\"timestamp\") FROM \"Sale\"", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        ms = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    // An empty Sale table makes max() NULL, which reads as 0, as does a failed query. Both cases
    // return an invalid QDateTime.
    return ms == 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms);
}
