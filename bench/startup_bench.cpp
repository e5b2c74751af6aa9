// Start-up on a large store made by generate_store: opening the store, its maintenance and the
// window's root view, as the first and a later launch do, and which record types each step
// loaded. Sales history must stay on disk until a screen shows it.
// Usage: startup_bench <path>   (works on a copy; the file itself is left alone)
#include "support/BenchSupport.h"

#include "App/DravikApp.h"
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/AppStartup.h"
#include "Services/MarketRegistry.h"
#include "Services/SessionStore.h"
#include "Services/StoreMaintenance.h"
#include "Services/POSActionBus.h"
#include "Views/Navigation/BuiltSections.h"
#include "Views/Navigation/RootView.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Prints the message prefixed with the tool name to stderr and exits with status 1.
[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "startup_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// The loaded record types with their counts, e.g. "User(3) Product(5000)".
QString loadedTypes(ModelContext& ctx)
{
    // Lists only the types the context reports as loaded, in schema order. When nothing is loaded
    // it returns "none".
    QStringList out;
    for (const EntityDescriptor* e : ctx.schema().entities)
        if (ctx.isLoaded(*e))
            out << QStringLiteral("%1(%2)").arg(e->name).arg(ctx.countRecords(*e, {}, {}));
    return out.isEmpty() ? QStringLiteral("none") : out.join(QLatin1Char(' '));
}

bool historyLoaded(ModelContext& ctx)
{
    // Sales, their lines and stock movements together count as sales history for the pass/fail
    // check at the end.
    return ctx.isLoaded(Sale::entityDescriptor()) || ctx.isLoaded(SaleItem::entityDescriptor())
        || ctx.isLoaded(InventoryMovement::entityDescriptor());
}

// Millisecond timings for one launch, plus whether history was loaded at two checkpoints. The
// whole-application run fills in only rootMs and historyAfterRoot.
struct Start {
    double openMs = 0;
    double maintenanceMs = 0;
    double rootMs = 0;
    bool historyAfterMaintenance = false;
    bool historyAfterRoot = false;
};

// One launch in steps, as DravikApp does it.
Start startInSteps(MarketRegistry& registry, const char* label)
{
    Start s;
    Bench::Stopwatch total;
    double maintenance = 0;
    // Maintenance runs inside the open callback and is timed there. It is then taken out of the
    // total, so openMs is the open alone; for example, a total of 900 with maintenance of 600
    // gives open 300.
    AppStartup::OpenedStore store = AppStartup::openActiveStore(registry, [&](ModelContext& ctx) {
        Bench::Stopwatch w;
        StoreMaintenance::run(ctx);
        maintenance = w.milliseconds();
    });
    s.maintenanceMs = maintenance;
    s.openMs = total.milliseconds() - maintenance;
    ModelContext& ctx = store.container->mainContext();
    s.historyAfterMaintenance = historyLoaded(ctx);
    std::printf("%s\n  open %.1f ms, maintenance %.1f ms\n  loaded after maintenance: %s\n", label, s.openMs, s.maintenanceMs,
                qPrintable(loadedTypes(ctx)));

    Bench::Stopwatch root;
    {
        // Everything built for the root view lives in this block, so it is destroyed before the
        // function returns, while the store's container is still alive.
        auto environment = AppStartup::buildEnvironment(ctx);
        SessionStore session;
        POSActionBus bus;
        environment->setSession(&session);
        environment->setActionBus(&bus);
        // The session and bus are declared before the view. They are therefore destroyed after it,
        // so the view never outlives the objects it was given.
        RootView view(*environment, session, bus);
        view.resize(1280, 800);
        view.show();
        // Runs pending show, layout and paint events before the time is read. Without this, the
        // view would be measured before it had done its work.
        QCoreApplication::processEvents();
        s.rootMs = root.milliseconds();
        s.historyAfterRoot = historyLoaded(ctx);
        std::printf("  environment and root view (sign-in screen) %.1f ms\n  loaded after the root view: %s\n", s.rootMs,
                    qPrintable(loadedTypes(ctx)));

        // Signing in shows the main navigation; what its first screen reads is its own business.
        if (User* admin = ctx.first(FetchDescriptor<User>{}.where(QStringLiteral("roleRaw"), QStringLiteral("admin")))) {
            Bench::Stopwatch w;
            session.setCurrentUser(admin);
            // Lets the session change propagate through the event loop before the elapsed time and
            // loaded types are read.
            QCoreApplication::processEvents();
            std::printf("  signed in, main navigation shown %.1f ms\n  loaded after signing in: %s\n", w.milliseconds(),
                        qPrintable(loadedTypes(ctx)));
        }
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, because Qt picks its platform plugin then. The
    // offscreen platform lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        fail(QStringLiteral("usage: startup_bench <store file>"));
    const QString source = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo::exists(source))
        fail(QStringLiteral("no such file: %1").arg(source));

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    // The registry's first store lives at <support>/default.store.
    auto registry = std::make_shared<MarketRegistry>(dir.filePath(QStringLiteral("registry.ini")), dir.path());
    // The copy is placed where the registry expects its first store, so openActiveStore finds it
    // as the active store.
    const QString copy = registry->defaultStoreLocation();
    Bench::Stopwatch copyWatch;
    if (!QFile::copy(source, copy))
        fail(QStringLiteral("cannot copy the store to %1").arg(copy));
    std::printf("store copied in %.0f ms (%.0f MiB)\n\n", copyWatch.milliseconds(), double(QFileInfo(copy).size()) / (1024.0 * 1024.0));

    registerBuiltSections();
    // Both launches share one registry and one copy, so the second sees whatever the first left in
    // the store.
    const Start first = startInSteps(*registry, "first start (one-off maintenance due)");
    const Start second = startInSteps(*registry, "second start");

    // The whole application as main() builds it, menus included.
    Start whole;
    {
        Bench::Stopwatch w;
        // This uses the same registry and store copy as the two launches above. Leaving the block
        // destroys the application before the summary is printed.
        DravikApp dravik(registry);
        dravik.show();
        QCoreApplication::processEvents();
        whole.rootMs = w.milliseconds();
        ModelContext& ctx = dravik.environment().modelContext();
        whole.historyAfterRoot = historyLoaded(ctx);
        std::printf("third start, whole application\n  to the sign-in screen %.1f ms\n  loaded: %s\n", whole.rootMs,
                    qPrintable(loadedTypes(ctx)));
    }

    const double firstTotal = first.openMs + first.maintenanceMs + first.rootMs;
    const double secondTotal = second.openMs + second.maintenanceMs + second.rootMs;
    std::printf("\nsummary\n");
    std::printf("  first start  %8.1f ms (sales history loaded by maintenance: %s)\n", firstTotal,
                first.historyAfterMaintenance ? "yes, once" : "no");
    std::printf("  second start %8.1f ms (sales history loaded: %s)\n", secondTotal,
                second.historyAfterRoot ? "YES" : "no");
    std::printf("  application  %8.1f ms (sales history loaded: %s)\n", whole.rootMs, whole.historyAfterRoot ? "YES" : "no");
    // Prints 0.0 instead of dividing when the second total is zero.
    std::printf("  first / second start: %.1fx\n", secondTotal > 0 ? firstTotal / secondTotal : 0.0);
    // The check ignores the first start, where maintenance may load history. The exit status of 1
    // lets scripts detect a failure.
    const bool ok = !second.historyAfterRoot && !whole.historyAfterRoot;
    std::printf("  %s\n", ok ? "ok: an ordinary start leaves the sales history on disk" : "FAIL: an ordinary start loads sales history");
    std::printf("startup-bench first-ms=%.1f second-ms=%.1f app-ms=%.1f history-loaded=%s\n", firstTotal, secondTotal, whole.rootMs,
                ok ? "no" : "yes");
    return ok ? 0 : 1;
}
