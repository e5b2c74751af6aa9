// Signing in by password and by PIN with 50 accounts. Usage: signin_bench <store>
// Works on a copy of the store in a temporary folder; the given file is only read.
#include "support/BenchSupport.h"

#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/AuthService.h"
#include "Utilities/DravikError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Prints the message to stderr after the tool's name and ends the process with status 1. Every
// failure goes through here, bad arguments included, so callers never continue after it.
[[noreturn]] void signinBenchFail(const QString& message)
{
    std::fprintf(stderr, "signin_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// With the admin rule in the loop below, accounts 0, 10, 20, 30 and 40 become admins and the other
// 45 become cashiers.
constexpr int kSigninAccounts = 50;
constexpr int kSigninRuns = 5;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        signinBenchFail(QStringLiteral("usage: signin_bench <store>"));
    const QString original = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(original).isFile())
        signinBenchFail(QStringLiteral("no store at %1").arg(original));
    QTemporaryDir work;
    if (!work.isValid())
        signinBenchFail(QStringLiteral("no temporary folder"));
    // The accounts created below are written into this copy, never into the file given on the
    // command line.
    const QString store = work.filePath(QStringLiteral("bench.store"));
    if (!QFile::copy(original, store))
        signinBenchFail(QStringLiteral("cannot copy the store"));

    try {
        auto container = ModelContainer::open(store, POSSchema::all());
        AuthService auth(container->mainContext());
        // Account i gets username "bench<i>", password "password-<i>" and PIN 100000 + 7·i. For
        // example, i = 3 gives "bench3", "password-3" and PIN "100021". The step of 7 keeps every
        // PIN distinct.
        for (int i = 0; i < kSigninAccounts; ++i)
            auth.createUser(QStringLiteral("Bench %1").arg(i), QStringLiteral("bench%1").arg(i), QStringLiteral("password-%1").arg(i),
                            i % 10 == 0 ? UserRole::admin : UserRole::cashier, QStringLiteral("%1").arg(100000 + i * 7));

        // The whole sign-in as the screen runs it: look-up, hashing, the outcome recorded.
        std::vector<double> password, pin;
        for (int run = 0; run < kSigninRuns; ++run) {
            // Runs 0 to 4 sign in accounts 49, 48, 47, 46 and 45. Each run therefore uses a
            // different account, and none of them is divisible by 10, so all are cashiers.
            const int who = kSigninAccounts - 1 - run;
            Bench::Stopwatch passwordWatch;
            if (!auth.login(QStringLiteral("bench%1").arg(who), QStringLiteral("password-%1").arg(who)))
                signinBenchFail(QStringLiteral("password sign-in failed"));
            // Each stopwatch is created just before its own login, so a timing covers only that
            // sign-in.
            password.push_back(passwordWatch.milliseconds());
            Bench::Stopwatch pinWatch;
            // This is the PIN-only login. For account 49 it is "100343".
            if (!auth.login(QStringLiteral("%1").arg(100000 + who * 7)))
                signinBenchFail(QStringLiteral("PIN sign-in failed"));
            pin.push_back(pinWatch.milliseconds());
        }
        std::printf("%d accounts, %d sign-ins each way (median)\n", kSigninAccounts, kSigninRuns);
        std::printf("signin-bench password-ms=%.0f pin-ms=%.0f\n", Bench::median(password), Bench::median(pin));
    } catch (const DravikError& e) {
        signinBenchFail(e.message());
    }
    return 0;
}
