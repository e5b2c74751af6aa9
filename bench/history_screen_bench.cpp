// Speed of the sales-history screen on a large store made by generate_store, driven offscreen:
// opening it (the last 30 days up to "today", the newest sale's day) in a store just opened, and
// moving the period to another month. Each read is cold: the store is opened afresh for it.
// Usage: history_screen_bench <path>   (works on a copy; the file itself is left alone)
#include "support/BenchSupport.h"

#include "Models/POSSchema.h"
#include "Models/Sale.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Services/StoreMaintenance.h"
#include "Utilities/Clock.h"
#include "ViewModels/SalesHistoryViewModel.h"
#include "Views/Sales/SalesHistoryView.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

constexpr double kHistoryTargetMs = 150;

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "history_screen_bench: %s\n", qPrintable(message));
    std::exit(1);
}

void settleHistory(ModelContext& ctx)
{
    QCoreApplication::processEvents();
    ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
}

// "Today" is the newest sale's day.
QDateTime newestSaleOf(const QString& path)
{
    const QDateTime newest = Bench::newestSaleTime(path);
    if (!newest.isValid())
        fail(QStringLiteral("the store has no sales (or cannot be read): %1").arg(path));
    return newest;
}

// The store opened and an administrator signed in, as after signing in.
std::unique_ptr<Bench::SignedInStore> openSignedIn(const QString& path)
{
    auto store = std::make_unique<Bench::SignedInStore>(path, Bench::SignedInStore::Person::administrator);
    if (!store->user())
        fail(QStringLiteral("the store has no administrator"));
    return store;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        fail(QStringLiteral("usage: history_screen_bench <store file>"));
    const QString source = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo::exists(source))
        fail(QStringLiteral("no such file: %1").arg(source));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("bench.store"));
    if (!QFile::copy(source, copy))
        fail(QStringLiteral("cannot copy the store"));

    // The one-off maintenance (and the receipt number's index) come with a launch before this one.
    {
        auto container = ModelContainer::open(copy, POSSchema::all());
        StoreMaintenance::run(container->mainContext());
    }
    const QDateTime newest = newestSaleOf(copy);
    const QDateTime now = newest.addSecs(60);
    Clock::setProvider([now] { return now; });
    const QDate today = now.toLocalTime().date();
    std::printf("today: %s\n", qPrintable(today.toString(Qt::ISODate)));

    // Opening: the screen's own period, the last 30 days up to today.
    double openMs = 0;
    {
        auto store = openSignedIn(copy);
        Bench::Stopwatch w;
        SalesHistoryView view(&store->environment(), store->session());
        view.resize(1280, 800);
        view.show();
        settleHistory(store->context());
        openMs = w.milliseconds();
        std::printf("  open (%s – %s): %d sales listed, %.1f ms\n", qPrintable(view.viewModel().startDate().toString(Qt::ISODate)),
                    qPrintable(view.viewModel().endDate().toString(Qt::ISODate)), view.list()->model()->rowCount(), openMs);
        std::printf("    sales read as a whole: %s\n", store->context().isLoaded(Sale::entityDescriptor()) ? "yes" : "no");

        // Today only, then the period moved to the month before.
        w.restart();
        view.findChild<QDateEdit*>(QStringLiteral("historyFromDate"))->setDate(today);
        settleHistory(store->context());
        std::printf("  today only: %d sales, %.1f ms\n", view.list()->model()->rowCount(), w.milliseconds());
    }
    double monthMs = 0;
    {
        auto store = openSignedIn(copy);
        SalesHistoryView view(&store->environment(), store->session());
        view.resize(1280, 800);
        view.show();
        view.findChild<QDateEdit*>(QStringLiteral("historyFromDate"))->setDate(today);
        settleHistory(store->context());
        // A month the store has not read yet: the calendar month before today's.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        const QDate last = first.addMonths(1).addDays(-1);
        Bench::Stopwatch w;
        // To first: a To day before the From day reads nothing, so only the month is read.
        view.findChild<QDateEdit*>(QStringLiteral("historyToDate"))->setDate(last);
        view.findChild<QDateEdit*>(QStringLiteral("historyFromDate"))->setDate(first);
        settleHistory(store->context());
        monthMs = w.milliseconds();
        std::printf("  month (%s – %s): %d sales listed, %.1f ms\n", qPrintable(first.toString(Qt::ISODate)),
                    qPrintable(last.toString(Qt::ISODate)), view.list()->model()->rowCount(), monthMs);
    }
    std::printf("%s (target %.0f ms each); peak memory %.0f MiB\n", openMs <= kHistoryTargetMs && monthMs <= kHistoryTargetMs ? "within target" : "OVER TARGET",
                kHistoryTargetMs, Bench::peakMemoryMiB());
    std::printf("history-screen-bench open-ms=%.0f month-ms=%.0f\n", openMs, monthMs);
    return 0;
}
