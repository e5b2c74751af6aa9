// Text from outside that is long in code units: a product file with a 10 MB name or barcode cell
// refused (the file read, decoded and checked as the products screen does it), and a printer name
// of one character of 100,000 code units (joined emoji, a letter under accents) cleaned and shown
// in a label, beside the same label given the whole name.
// Usage: QT_QPA_PLATFORM=offscreen long_text_bench
#include "support/BenchSupport.h"

#include "Services/PrintingSystemText.h"
#include "Services/ProductCSVError.h"
#include "Services/ProductCSVService.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using Bench::Stopwatch;

[[noreturn]] void longTextBenchFail(const QString& message)
{
    std::fprintf(stderr, "long_text_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// Milliseconds from the file on disk to the refusal; `readMs` those of reading and decoding it.
double refusalMs(const QTemporaryDir& dir, int column, double& readMs)
{
    QStringList cells{QStringLiteral("S-2"), QString(), QStringLiteral("Beans"), QStringLiteral("Pulses"), QStringLiteral("1"), QStringLiteral("2")};
    cells[column] = QString(10 * 1024 * 1024, QLatin1Char('7'));
    const QString path = dir.filePath(QStringLiteral("long.csv"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        longTextBenchFail(out.errorString());
    out.write((ProductCSVService::headers().join(QLatin1Char(',')) + QStringLiteral("\nS-1,,Rice,Grains,1,2\n") +
               cells.join(QLatin1Char(',')) + QLatin1Char('\n'))
                  .toUtf8());
    out.close();

    const Stopwatch watch;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        longTextBenchFail(in.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(in.readAll());
    readMs = watch.milliseconds();
    try {
        ProductCSVService::prepareImport(text, {});
    } catch (const ProductCSVError& e) {
        if (e.kind() != ProductCSVError::Kind::tooLong)
            longTextBenchFail(e.message());
        return watch.milliseconds();
    }
    longTextBenchFail(QStringLiteral("a 10 MB cell was taken"));
}

// Milliseconds until a label shows the text, drawn once.
double labelMs(const QString& text)
{
    const Stopwatch watch;
    QLabel label;
    label.setText(text);
    label.adjustSize();
    label.show();
    label.grab();
    return watch.milliseconds();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        longTextBenchFail(QStringLiteral("no temporary folder"));

    double readName = 0;
    double readBarcode = 0;
    const double refuseName = refusalMs(dir, 2, readName);
    const double refuseBarcode = refusalMs(dir, 1, readBarcode);

    QString joined = QStringLiteral("Printer \U0001F468");
    while (joined.size() < 100000)
        joined += QStringLiteral("\u200D\U0001F468");
    const QString accents = QStringLiteral("Printer a") + QString(100000, QChar(0x0301));
    Stopwatch watch;
    const QString shownJoined = PrintingSystemText::shown(joined);
    const double cleanJoined = watch.milliseconds();
    watch.restart();
    const QString shownAccents = PrintingSystemText::shown(accents);
    const double cleanAccents = watch.milliseconds();
    const double labelJoined = labelMs(shownJoined);
    const double labelAccents = labelMs(shownAccents);
    const double labelWholeAccents = labelMs(accents);

    std::printf("long-text-bench refuse-10mb-name-ms=%.1f read-10mb-name-ms=%.1f refuse-10mb-barcode-ms=%.1f read-10mb-barcode-ms=%.1f shown-joined-ms=%.2f shown-accents-ms=%.2f "
                "label-joined-ms=%.1f label-accents-ms=%.1f label-whole-accents-ms=%.1f shown-units=%lld\n",
                refuseName, readName, refuseBarcode, readBarcode, cleanJoined, cleanAccents, labelJoined, labelAccents, labelWholeAccents,
                qlonglong(std::max(shownJoined.size(), shownAccents.size())));
    return 0;
}
