// Speed of the nineteen reports and the dashboard on a large store made by generate_store: each
// report over the last full year and the last month of the store's sales, from a freshly opened
// file (cold) and again (warm), and the dashboard of the last day with sales.
// Usage: report_bench <path>   (works on a copy; the file itself is left alone)
#include "support/BenchSupport.h"

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/Sale.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/ReportKind.h"
#include "Services/SessionStore.h"
#include "Utilities/Clock.h"
#include "ViewModels/DashboardViewModel.h"
#include "ViewModels/ReportsViewModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double kYearColdTargetMs = 1000;
constexpr double kYearWarmTargetMs = 300;
constexpr double kDashboardTargetMs = 300;

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "report_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// One freshly opened store with an administrator signed in.
struct OpenStore {
    std::unique_ptr<ModelContainer> container;
    std::unique_ptr<AppEnvironment> env;
    SessionStore session;

    explicit OpenStore(const QString& path)
    {
        container = ModelContainer::open(path, POSSchema::all());
        ModelContext& ctx = container->mainContext();
        env = std::make_unique<AppEnvironment>(ctx);
        env->setSession(&session);
        User* admin = ctx.first<User>(FetchDescriptor<User>{}.where(QStringLiteral("roleRaw"), QStringLiteral("admin")));
        if (!admin)
            fail(QStringLiteral("the store has no administrator"));
        session.setCurrentUser(admin);
        session.setSettings(ctx.first<AppSettings>());
    }
};

struct Timing {
    double cold = 0;
    double warm = 0;
    std::size_t rows = 0;
};

// The report read from a fresh store, then asked again after the store announced a change.
Timing timeReport(const QString& path, ReportKind kind, const QDate& from, const QDate& to)
{
    OpenStore store(path);
    ReportsViewModel vm(store.env.get(), &store.session);
    vm.setSelectedKind(kind);
    vm.setStartDate(from);
    vm.setEndDate(to);
    vm.setReportDay(to);
    Timing t;
    Bench::Stopwatch watch;
    t.rows = vm.table().rows.size();
    t.cold = watch.milliseconds();
    vm.setStartDate(from.addDays(1)); // read again: the records are in memory now
    vm.setStartDate(from);
    watch.restart();
    (void)vm.table();
    t.warm = watch.milliseconds();
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/large.store");
    if (!QFileInfo::exists(path))
        fail(QStringLiteral("%1 does not exist; make it with generate_store first.").arg(path));
    QTemporaryDir copyDir(QFileInfo(path).absolutePath() + QStringLiteral("/report_bench-XXXXXX"));
    const QString storePath = copyDir.filePath(QStringLiteral("reports.store"));
    if (!copyDir.isValid() || !QFile::copy(path, storePath))
        fail(QStringLiteral("cannot copy the store"));

    try {
        // The last day with sales, by the newest sale's time; "today" is that day.
        QDate lastDay;
        {
            OpenStore store(storePath); // brings an older file up to date once, untimed
            const Sale* newest = store.container->mainContext().first<Sale>(
                FetchDescriptor<Sale>{}.sortedBy(SortField::desc(QStringLiteral("timestamp"))));
            if (!newest)
                fail(QStringLiteral("the store has no sales"));
            lastDay = newest->timestamp().toLocalTime().date();
        }
        Clock::setProvider([lastDay] { return QDateTime(lastDay, QTime(18, 0)); });
        const QDate yearFrom = lastDay.addYears(-1).addDays(1);
        const QDate monthFrom = lastDay.addMonths(-1).addDays(1);
        std::printf("Store: %s; year %s..%s, month from %s\n", qPrintable(path), qPrintable(yearFrom.toString(Qt::ISODate)),
                    qPrintable(lastDay.toString(Qt::ISODate)), qPrintable(monthFrom.toString(Qt::ISODate)));

        double worstYearCold = 0;
        double worstYearWarm = 0;
        for (ReportKind kind : ReportKinds::allCases()) {
            const Timing year = timeReport(storePath, kind, yearFrom, lastDay);
            const Timing month = timeReport(storePath, kind, monthFrom, lastDay);
            worstYearCold = std::max(worstYearCold, year.cold);
            worstYearWarm = std::max(worstYearWarm, year.warm);
            std::printf("  %-24s year %8.1f ms cold %7.1f ms warm (%5zu rows) | month %7.1f ms cold %7.1f ms warm%s\n",
                        qPrintable(ReportKinds::title(kind)), year.cold, year.warm, year.rows, month.cold, month.warm,
                        year.cold > kYearColdTargetMs || year.warm > kYearWarmTargetMs ? "   (over target)" : "");
            std::fflush(stdout);
        }

        double dashboardCold = 0;
        {
            OpenStore store(storePath);
            DashboardViewModel vm(store.env.get(), &store.session);
            Bench::Stopwatch watch;
            const std::size_t cards = vm.cards().size();
            dashboardCold = watch.milliseconds();
            std::printf("  %-24s %8.1f ms cold (%zu cards)%s\n", "Dashboard", dashboardCold, cards,
                        dashboardCold > kDashboardTargetMs ? "   (over target)" : "");
        }

        std::printf("report-bench worst-year-cold-ms=%.0f worst-year-warm-ms=%.0f dashboard-cold-ms=%.0f peak-rss-mib=%.0f\n", worstYearCold,
                    worstYearWarm, dashboardCold, Bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    return 0;
}
