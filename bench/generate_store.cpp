// Writes a large, realistic store through the persistence layer, for the speed measurements:
// three years of trading with 200,000 sales. Usage: generate_store [--shared] <path>
// Without --shared the lines are as a store's older sales keep them (their money shared again
// when read); with it each line keeps its share of its sale, as the till writes a sale today.
#include "support/BenchSupport.h"

#include "Models/AppSettings.h"
#include "Models/CashMovement.h"
#include "Models/Category.h"
#include "Models/Customer.h"
#include "Models/InventoryMovement.h"
#include "Models/Payment.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/SaleMoney.h"
#include "Utilities/DravikError.h"
#include "Utilities/Clock.h"
#include "Utilities/Rounding.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <random>

namespace {

// From 2022-01-01 to 2024-12-31 there are 1096 days, counting both ends and the leap day, so the
// sales average about 182 a day.
constexpr int kSales = 200000;
constexpr int kProducts = 5000;
constexpr int kCustomers = 2000;
constexpr int kCategories = 50;
// Once this many records are unsaved, counted() saves, which bounds how much stays pending at
// once.
constexpr int kBatchRecords = 5000;
const QDate kFirstDay(2022, 1, 1);
const QDate kLastDay(2024, 12, 31);

class Generator {
public:
    // The constructor points Clock at m_now and the destructor clears the provider. Code that
    // reads Clock in between sees the simulated time, not the wall clock.
    Generator(ModelContext& ctx, bool shared) : m_ctx(ctx), m_shared(shared) { Clock::setProvider([this] { return m_now; }); }
    ~Generator() { Clock::setProvider({}); }

    void run()
    {
        // Set-up is stamped 30 days before the first trading day at 09:00 UTC, so the reference
        // data predates every sale.
        m_now = QDateTime(kFirstDay.addDays(-30), QTime(9, 0), Qt::UTC);
        setUp();
        trade();
        m_ctx.save();
    }

private:
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_rng); }
    // pick(n) returns 0 to n-1 inclusive, so n must be at least 1. chance(p) is true with
    // probability p.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(double p) { return uniform(0, 1) < p; }

    // The tally carries across days. run() saves whatever remains after trade() finishes.
    void counted(int records)
    {
        m_unsaved += records;
        if (m_unsaved >= kBatchRecords) {
            m_ctx.save();
            m_unsaved = 0;
        }
    }

    void setUp()
    {
        m_settings = m_ctx.create<AppSettings>();
        m_settings->setBusinessName(QStringLiteral("Accra Corner Market"));
        m_settings->setAddressLine(QStringLiteral("12 Ring Road, Accra"));

        // m_users[0] is the only admin. trade() skips index 0 when choosing a day's cashier.
        m_users.push_back(m_ctx.create<User>(QStringLiteral("Store Admin"), QStringLiteral("admin"), QString(64, QLatin1Char('0')),
                                             QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA=="), UserRole::admin));
        for (const char* name : {"Ama Mensah", "Kofi Boateng", "Efua Owusu", "Yaw Asante"}) {
            const QString n = QString::fromLatin1(name);
            // The login is the lowercased first word of the name; for example, Ama Mensah gets
            // ama.
            m_users.push_back(m_ctx.create<User>(n, n.section(QLatin1Char(' '), 0, 0).toLower(), QString(64, QLatin1Char('0')),
                                                 QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA=="), UserRole::cashier));
        }

        Tax* nhil = m_ctx.create<Tax>(QStringLiteral("NHIL"), 0.025, false, 0);
        Tax* getfund = m_ctx.create<Tax>(QStringLiteral("GETFund Levy"), 0.025, false, 1);
        Tax* vat = m_ctx.create<Tax>(QStringLiteral("VAT"), 0.15, false, 2);
        TaxGroup* standard =
            m_ctx.create<TaxGroup>(QStringLiteral("Standard (VAT + NHIL + GETFund)"), std::vector<Tax*>{nhil, getfund, vat}, 0);
        m_settings->setDefaultTaxGroupID(standard->id());
        double rate = 0;
        // The group's component shares are summed into one rate, which every product is created
        // with.
        for (const TaxComponent& c : standard->components())
            rate += c.share;

        std::vector<Category*> categories;
        for (int i = 0; i < kCategories; ++i) {
            // i times 0x2F4B1D, masked to 24 bits, is printed as six uppercase hex digits. For
            // example, i = 0 gives #000000, i = 1 gives #2F4B1D and i = 2 gives #5E963A.
            const QString colour = QStringLiteral("#%1").arg((i * 0x2F4B1D) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
            categories.push_back(m_ctx.create<Category>(QStringLiteral("Category %1").arg(i + 1, 2, 10, QLatin1Char('0')), colour, 0));
        }
        for (int i = 0; i < kProducts; ++i) {
            const double cost = Rounding::cost(uniform(0.5, 80));
            const double price = Rounding::money(cost * uniform(1.2, 1.8));
            // Products 0, 20, 40 and so on sell by the kilogram.
            const bool weighed = i % 20 == 0;
            // type is always inventory, so the stock expression below always gives 1000 to 1499.
            const ProductType type = ProductType::inventory;
            Product* p = m_ctx.create<Product>(QStringLiteral("SKU-%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                                               QStringLiteral("60%1").arg(1000000 + i), QStringLiteral("Product %1").arg(i + 1),
                                               categories[std::size_t(pick(kCategories))], cost, price, rate,
                                               type == ProductType::inventory ? 1000.0 + pick(500) : 0.0, 5.0,
                                               QStringLiteral("Supplier %1").arg(pick(40) + 1), true, type,
                                               weighed ? SellingUnit::kg : SellingUnit::each);
            p->setTaxGroup(standard);
            m_products.push_back(p);
        }
        for (int i = 0; i < kCustomers; ++i) {
            Customer* c = m_ctx.create<Customer>(QStringLiteral("Customer %1").arg(i + 1, 4, 10, QLatin1Char('0')),
                                                 QStringLiteral("024%1").arg(1000000 + i), QStringLiteral("customer%1@example.com").arg(i + 1),
                                                 QStringLiteral("House %1, Accra").arg(i + 1), 0);
            // Every tenth customer, starting at index 0, may buy on credit up to 500.
            if (i % 10 == 0) {
                c->setAllowCredit(true);
                c->setCreditLimit(500);
            }
            m_customers.push_back(c);
        }
        m_ctx.save();
    }

    void trade()
    {
        const qint64 days = kFirstDay.daysTo(kLastDay) + 1;
        qint64 written = 0;
        qint64 sequence = 0;
        for (qint64 d = 0; d < days; ++d) {
            const QDate day = kFirstDay.addDays(d);
            // Differences of cumulative integer shares make the days add up to exactly kSales. Day
            // 0 gets 200000·1/1096 − 0 = 182, and day 1 gets 364 − 182 = 182.
            const qint64 salesToday = (kSales * (d + 1)) / days - (kSales * d) / days;
            // 1 + pick(size − 1) skips the admin at index 0 and picks one of the four cashiers for
            // the whole day.
            User* cashier = m_users[std::size_t(1 + pick(int(m_users.size()) - 1))];
            m_now = QDateTime(day, QTime(7, 0), Qt::UTC);
            TillShift* shift = m_ctx.create<TillShift>(cashier, 200.0);
            counted(1);
            double cashTaken = 0;

            // Sales spread over the trading day, 08:00 to 20:00, in time order.
            std::vector<int> seconds(static_cast<std::size_t>(salesToday));
            for (int& s : seconds)
                s = 8 * 3600 + pick(12 * 3600);
            std::sort(seconds.begin(), seconds.end());
            for (int s : seconds) {
                // A random millisecond is added so that sales in the same second still get
                // distinct times.
                m_now = QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(s).addMSecs(pick(1000));
                Bench::CompletedSaleInput in;
                // The sequence runs on across days, and the same value is stored as the last
                // receipt sequence below.
                in.invoiceNumber = Bench::invoiceNumber(m_now, ++sequence);
                in.cashier = cashier;
                in.customer = chance(0.3) ? m_customers[std::size_t(pick(kCustomers))] : nullptr;
                in.shift = shift;
                for (int l = 0; l < 3; ++l) {
                    Bench::SaleLineInput line;
                    line.product = m_products[std::size_t(pick(kProducts))];
                    // Weighed products sell 0.2 to 2.5 kg after rounding; the others sell 1 to 3
                    // units.
                    line.quantity = line.product->sellingUnit() == SellingUnit::kg ? Rounding::quantity(uniform(0.2, 2.5)) : 1 + pick(3);
                    // One line in twenty gets a discount of up to a tenth of the line's value.
                    if (chance(0.05))
                        line.lineDiscount = Rounding::money(uniform(0.1, 0.1 * line.product->sellingPrice() * line.quantity));
                    in.lines.push_back(line);
                }
                // Of the sales, 60% are paid in cash, 25% by card and 12% by mobile money. The
                // remaining 3% are split half card, half cash.
                const double r = uniform(0, 1);
                if (r < 0.6)
                    in.payments = {{int(PaymentMethodType::cash), 1}};
                else if (r < 0.85)
                    in.payments = {{int(PaymentMethodType::card), 1}};
                else if (r < 0.97)
                    in.payments = {{int(PaymentMethodType::mobileMoney), 1}};
                else
                    in.payments = {{int(PaymentMethodType::card), 0.5}, {int(PaymentMethodType::cash), 0.5}};
                const Bench::WrittenSale out = Bench::writeCompletedSale(m_ctx, in);
                // With --shared, the sale's money is worked out once and each line stores its own
                // share, index by index.
                if (m_shared) {
                    const SaleMoney money = SaleMoney::of(*out.sale);
                    const auto items = out.sale->items();
                    for (std::size_t i = 0; i < std::size_t(items.size()); ++i)
                        SaleMoney::store(*items[qsizetype(i)], money.line(i));
                }
                cashTaken += out.cashTaken;
                m_settings->setLastReceiptSequence(sequence);
                counted(out.records + 1);
                ++written;
                if (written % 20000 == 0)
                    std::fprintf(stderr, "  %lld sales written\n", static_cast<long long>(written));
            }

            double payOuts = 0;
            // Every Friday, day 5 in Qt's numbering, a 50 pay-out is recorded at 17:30, and it
            // reduces the expected cash.
            if (day.dayOfWeek() == 5) {
                m_now = QDateTime(day, QTime(17, 30), Qt::UTC);
                m_ctx.create<CashMovement>(shift, CashMovementType::payOut, 50.0, QStringLiteral("Cleaning supplies"), cashier);
                payOuts = 50;
                counted(1);
            }
            m_now = QDateTime(day, QTime(21, 0), Qt::UTC);
            // For example, a 200 float plus 1234.50 taken in cash minus a 50 pay-out gives 1384.50
            // expected. One shift in ten is counted up to 5 off, and the difference is stored as
            // the variance.
            const double expected = Rounding::money(shift->openingFloat() + cashTaken - payOuts);
            const double counted_ = chance(0.1) ? Rounding::money(expected + uniform(-5, 5)) : expected;
            shift->setExpectedCash(expected);
            shift->setCountedCash(counted_);
            shift->setVariance(Rounding::money(counted_ - expected));
            shift->setClosedAt(m_now);
            shift->setStatusRaw(QStringLiteral("closed"));
        }
    }

    ModelContext& m_ctx;
    bool m_shared = false;
    // A fixed seed makes every generated store identical for the same mode.
    std::mt19937_64 m_rng{20240601};
    QDateTime m_now;
    int m_unsaved = 0;
    AppSettings* m_settings = nullptr;
    std::vector<User*> m_users;
    std::vector<Product*> m_products;
    std::vector<Customer*> m_customers;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --shared counts only as the first of exactly two arguments. The path is always the last
    // argument.
    const bool shared = argc == 3 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--shared");
    if (argc != 2 && !shared) {
        std::fprintf(stderr, "Usage: generate_store [--shared] <path>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[argc - 1]);
    // The tool refuses an existing path, so an earlier store is never written over.
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s already exists; choose a new path.\n", argv[argc - 1]);
        return 1;
    }
    try {
        Bench::Stopwatch watch;
        auto container = ModelContainer::open(path, POSSchema::all());
        // The temporary Generator is destroyed at the end of this statement, so Clock is back to
        // the wall clock before the counts are read.
        Generator(container->mainContext(), shared).run();
        ModelContext& ctx = container->mainContext();
        const double seconds = watch.milliseconds() / 1000.0;
        const int sales = ctx.count<Sale>(), lines = ctx.count<SaleItem>(), movements = ctx.count<InventoryMovement>();
        const int products = ctx.count<Product>(), customers = ctx.count<Customer>();
        std::printf("Wrote %s in %.1f s: %d sales, %d lines, %d payments, %d stock movements, %d products, %d customers, %d shifts\n",
                    argv[argc - 1], seconds, sales, lines, ctx.count<Payment>(), movements, products, customers, ctx.count<TillShift>());
        const double peakMiB = Bench::peakMemoryMiB();
        std::printf("Peak memory: %.0f MiB\n", peakMiB);
        std::printf("generate-store write-s=%.1f sales=%d lines=%d movements=%d products=%d customers=%d peak-rss-mib=%.0f\n", seconds, sales,
                    lines, movements, products, customers, peakMiB);
    } catch (const DravikError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
