// Working out a month of daily journals on a large store. Usage: journal_bench <store>
// Works on a copy of the store in a temporary folder; the given file is only read.
#include "support/BenchSupport.h"

#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/AccountMap.h"
#include "Services/AccountingExportService.h"
#include "Services/AccountingPeriod.h"
#include "Utilities/DravikError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

[[noreturn]] void journalBenchFail(const QString& message)
{
    std::fprintf(stderr, "journal_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// The last month the generated store holds.
const QDate kJournalBenchFrom(2024, 12, 1);
const QDate kJournalBenchTo(2024, 12, 31);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        journalBenchFail(QStringLiteral("usage: journal_bench <store>"));
    const QString original = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(original).isFile())
        journalBenchFail(QStringLiteral("no store at %1").arg(original));

    QTemporaryDir work;
    if (!work.isValid())
        journalBenchFail(QStringLiteral("no temporary folder"));
    const QString store = work.filePath(QStringLiteral("bench.store"));
    if (!QFile::copy(original, store))
        journalBenchFail(QStringLiteral("cannot copy the store"));

    try {
        // An older copy is brought up to date on its first open; that is not the journals' time.
        ModelContainer::open(store, POSSchema::all()).reset();
        auto container = ModelContainer::open(store, POSSchema::all());
        ModelContext& ctx = container->mainContext();

        Bench::Stopwatch cold;
        const std::vector<Journal> journals = AccountingPeriod::journals(ctx, kJournalBenchFrom, kJournalBenchTo);
        const double coldMs = cold.milliseconds();

        std::vector<double> warm;
        for (int i = 0; i < 5; ++i) {
            Bench::Stopwatch w;
            AccountingPeriod::journals(ctx, kJournalBenchFrom, kJournalBenchTo);
            warm.push_back(w.milliseconds());
        }

        Bench::Stopwatch files;
        const QByteArray quickBooks = AccountingExportService::quickBooksCSV(journals, AccountMap{});
        const QByteArray xero = AccountingExportService::xeroCSV(journals, AccountMap{}, QStringLiteral("Tax Exempt"));
        const double filesMs = files.milliseconds();

        std::size_t lines = 0;
        for (const Journal& j : journals)
            lines += j.lines.size();
        std::printf("%zu journals, %zu lines, QuickBooks file %lld bytes, Xero file %lld bytes, %zu records left in memory\n",
                    journals.size(), lines, qlonglong(quickBooks.size()), qlonglong(xero.size()), ctx.recordsInMemory());
        std::printf("peak memory %.1f MiB\n", Bench::peakMemoryMiB());
        std::printf("journal-bench month-ms=%.1f warm-ms=%.1f files-ms=%.1f\n", coldMs, Bench::median(warm), filesMs);
    } catch (const DravikError& e) {
        journalBenchFail(e.message());
    }
    return 0;
}
