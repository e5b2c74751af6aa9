// Quitting on a large store made by generate_store, as a person does it: signed in, every section
// opened once, then Ctrl+Q (the Quit command) or SIGTERM (a logout or shutdown). Measured in a
// process of its own, from the request to the end of the process; the application's own part
// (from the request to the store and the locks let go) is told by the process itself.
// Usage: quit_bench <path> [runs]   (works on a copy; the file itself is left alone)
#include "support/BenchSupport.h"

#include "App/AppMain.h"
#include "App/DravikApp.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/AppSection.h"
#include "Services/MarketRegistry.h"
#include "Services/SessionStore.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/RootView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

// Ends the process with status 1; the child process uses it too, where that status makes the
// parent's normal-exit check fail.
[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "quit_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// The application, signed in with every section opened; "quit" on standard input is Ctrl+Q.
int runApplication(int argc, char** argv)
{
    // The platform is chosen when QApplication is built, so the variable has to be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[1] is "--application"; args[2] and args[3] are the registry file and the support folder
    // that quitOnce passes.
    auto registry = std::make_shared<MarketRegistry>(args[2], args[3]);
    // Stays empty until a line arrives on standard input, so a SIGTERM run prints no let-go-ms.
    std::optional<Bench::Stopwatch> asked;
    const int status = AppMain::run(registry, [&asked](DravikApp& dravik) {
        ModelContext& ctx = dravik.environment().modelContext();
        User* admin = ctx.first(FetchDescriptor<User>{}.where(QStringLiteral("roleRaw"), QStringLiteral("admin")));
        if (!admin)
            fail(QStringLiteral("the store has no administrator"));
        dravik.session().setCurrentUser(admin);
        auto* navigation = qobject_cast<MainNavigationView*>(dravik.rootView().content());
        if (!navigation)
            fail(QStringLiteral("no main navigation"));
        // Each section is selected and its events processed, so every screen exists before the
        // quit.
        for (const AppSection section : AppSections::allCases()) {
            navigation->select(section);
            QCoreApplication::processEvents();
        }
        navigation->select(AppSection::dashboard);
        QCoreApplication::processEvents();
        // Parented to the application object, so it goes away with it.
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &dravik);
        QObject::connect(input, &QSocketNotifier::activated, &dravik, [&asked, input] {
            char line[16];
            // A read of 0 or less means standard input is closed or failing; the notifier is
            // switched off so it does not fire again. Any other line counts as the quit request,
            // whatever it says.
            if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
                input->setEnabled(false);
                return;
            }
            // The clock starts at the request and is read once AppMain::run has returned.
            asked.emplace();
            QApplication::closeAllWindows();  // what the Quit command does
        });
        // Flushed at once because standard output is a pipe to the parent, which waits for this
        // line.
        std::printf("ready\n");
        std::fflush(stdout);
    });
    // The parent looks for this line in the output it reads after the process ends.
    if (asked)
        std::printf("let-go-ms %.1f\n", asked->milliseconds());
    return status;
}

// inAppMs stays -1 when the child printed no let-go-ms line, as after SIGTERM.
struct Quit {
    double inAppMs = -1;
    double toExitMs = 0;
};

// Each call copies the store afresh into its own temporary folder, so every run starts from the
// same file; the folder is removed on return.
Quit quitOnce(const QString& source, bool bySignal)
{
    QTemporaryDir dir;
    const QString support = dir.filePath(QStringLiteral("Dravik"));
    QDir().mkpath(support);
    if (!QFile::copy(source, QDir(support).filePath(QStringLiteral("default.store"))))
        fail(QStringLiteral("cannot copy the store"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--application"), dir.filePath(QStringLiteral("registry.ini")), support});
    QByteArray said;
    // Output can come in pieces, so it is gathered until "ready" appears; each wait allows 600,000
    // ms.
    while (!said.contains("ready\n")) {
        if (!child.waitForReadyRead(600000))
            fail(QStringLiteral("the application did not start"));
        said += child.readAllStandardOutput();
    }
    // Started only after "ready", so starting the application is not counted.
    Bench::Stopwatch clock;
    if (bySignal)
        ::kill(pid_t(child.processId()), SIGTERM);
    else
        child.write("quit\n");
    // A time-out, crash or non-zero exit ends the whole bench.
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        fail(QStringLiteral("the application did not end normally"));
    Quit quit;
    quit.toExitMs = clock.milliseconds();
    // "let-go-ms " is 10 characters, so "let-go-ms 12.5" gives 12.5.
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("let-go-ms "))
            quit.inAppMs = line.mid(10).toDouble();
    return quit;
}

} // namespace

int main(int argc, char** argv)
{
    // The same program is the child when started with "--application" and its two paths.
    if (argc >= 4 && std::strcmp(argv[1], "--application") == 0)
        return runApplication(argc, argv);
    QCoreApplication app(argc, argv);
    if (argc < 2)
        fail(QStringLiteral("usage: quit_bench <store file> [runs]"));
    const QString source = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo::exists(source))
        fail(QStringLiteral("no such file: %1").arg(source));
    // At least one run; a non-number gives 0 from atoi and so 1.
    const int runs = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> quitInApp;
    std::vector<double> quitToExit;
    std::vector<double> signalToExit;
    // Each run quits twice, by Ctrl+Q and by SIGTERM, each in a fresh process on a fresh copy.
    for (int i = 0; i < runs; ++i) {
        const Quit quit = quitOnce(source, false);
        const Quit signalled = quitOnce(source, true);
        std::printf("run %d: Ctrl+Q to the store let go %.1f ms, to the process's end %.1f ms; SIGTERM to the process's end %.1f ms\n", i + 1,
                    quit.inAppMs, quit.toExitMs, signalled.toExitMs);
        std::fflush(stdout);
        quitInApp.push_back(quit.inAppMs);
        quitToExit.push_back(quit.toExitMs);
        signalToExit.push_back(signalled.toExitMs);
    }
    std::printf("quit-bench quit-ms=%.1f quit-exit-ms=%.1f sigterm-exit-ms=%.1f\n", Bench::median(quitInApp), Bench::median(quitToExit),
                Bench::median(signalToExit));
    return 0;
}
