#include "App/DesktopDocumentPrinter.h"
#include "Services/PrintJobError.h"
#include "support/StandInPrintClient.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The print dialog answered by the test.
class AnsweredPrintDialog : public DesktopDocumentPrinter {
public:
    using DesktopDocumentPrinter::DesktopDocumentPrinter;
    std::optional<Choice> answer;
    int asked = 0;

protected:
    std::optional<Choice> choosePrinter(const QString&, const QSizeF&) override
    {
        ++asked;
        return answer;
    }
};

} // namespace

TEST(DesktopDocumentPrinter, AQueueIsPrintedStraightAwayAtThePapersSize)
{
    StandInPrintClient lp;
    AnsweredPrintDialog printer{LpPrintClient(lp.program())};
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    QFile f(pdf);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4 receipt");
    f.close();
    EXPECT_TRUE(printer.printPDF(pdf, QStringLiteral("INV-20250314-0042"), QStringLiteral("Thermal"), QSizeF(226.77, 431.5)));
    EXPECT_EQ(printer.asked, 0);
    EXPECT_EQ(lp.arguments(), (QStringList{"-d", "Thermal", "-t", "INV-20250314-0042", "-o", "fit-to-page", "-o",
                                           "media=Custom.226.77x431.50", pdf}));
    EXPECT_EQ(lp.jobBytes(), QByteArray("%PDF-1.4 receipt"));
}

TEST(DesktopDocumentPrinter, TheDialogChoosesQueueCopiesOrAFile)
{
    StandInPrintClient lp;
    AnsweredPrintDialog printer{LpPrintClient(lp.program())};
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    QFile f(pdf);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF order");
    f.close();

    EXPECT_FALSE(printer.printPDF(pdf, QStringLiteral("Merovant — Purchase Order PO-0007"), QString(), QSizeF()));
    EXPECT_TRUE(lp.arguments().isEmpty());

    printer.answer = DesktopDocumentPrinter::Choice{QStringLiteral("Office"), 2, QString()};
    EXPECT_TRUE(printer.printPDF(pdf, QStringLiteral("Merovant — Purchase Order PO-0007"), QString(), QSizeF()));
    EXPECT_EQ(lp.arguments(), (QStringList{"-d", "Office", "-t", "Merovant — Purchase Order PO-0007", "-n", "2", "-o", "fit-to-page", pdf}));

    const QString target = dir.filePath(QStringLiteral("printed.pdf"));
    printer.answer = DesktopDocumentPrinter::Choice{QString(), 1, target};
    EXPECT_TRUE(printer.printPDF(pdf, QStringLiteral("x"), QString(), QSizeF()));
    QFile printed(target);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), QByteArray("%PDF order"));
}

TEST(DesktopDocumentPrinter, RefusedAndStuckJobsAreReported)
{
    struct Case {
        StandInPrintClient::Behaviour behaviour;
        QString message;
    };
    for (const Case& c : {Case{StandInPrintClient::Behaviour::failsWithMessage, QStringLiteral("lp: The printer or class does not exist.")},
                          Case{StandInPrintClient::Behaviour::failsSilently, QStringLiteral("lp exited with status 3")},
                          Case{StandInPrintClient::Behaviour::hangs, QStringLiteral("lp didn't finish within 1 second, so the job was stopped.")}}) {
        StandInPrintClient lp(c.behaviour);
        DesktopDocumentPrinter printer{LpPrintClient(lp.program(), 300)};
        try {
            printer.printPDF(QStringLiteral("/tmp/none.pdf"), QStringLiteral("INV-1"), QStringLiteral("Thermal"), QSizeF());
            ADD_FAILURE() << "taken as printed";
        } catch (const PrintJobError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(DesktopDocumentPrinter, TheDialogIsAskedAtOnceAndTheJobRunsLaterWithoutThePrinter)
{
    StandInPrintClient lp;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    QFile f(pdf);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4 receipt");
    f.close();
    std::optional<DeviceJob> straight;
    std::optional<DeviceJob> chosen;
    std::optional<DeviceJob> toFile;
    {
        AnsweredPrintDialog printer{LpPrintClient(lp.program())};
        straight = printer.preparePrint(pdf, QStringLiteral("INV-1"), QStringLiteral("Thermal"), QSizeF());
        EXPECT_EQ(printer.asked, 0);
        printer.answer = DesktopDocumentPrinter::Choice{QStringLiteral("Office"), 1, QString()};
        chosen = printer.preparePrint(pdf, QStringLiteral("INV-1"), QString(), QSizeF());
        printer.answer = DesktopDocumentPrinter::Choice{QString(), 1, dir.filePath(QStringLiteral("saved.pdf"))};
        toFile = printer.preparePrint(pdf, QStringLiteral("INV-1"), QString(), QSizeF());
        EXPECT_EQ(printer.asked, 2);
        printer.answer.reset();
        EXPECT_FALSE(printer.preparePrint(pdf, QStringLiteral("INV-1"), QString(), QSizeF()).has_value());
    }
    // Nothing went to the printing system while the window's thread chose.
    EXPECT_TRUE(lp.arguments().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("saved.pdf"))));
    ASSERT_TRUE(straight && chosen && toFile);
    (*straight)();
    (*chosen)();
    (*toFile)();
    const QStringList args = lp.arguments();
    EXPECT_EQ(args.count(pdf), 2);
    EXPECT_EQ(args.mid(0, 2), (QStringList{"-d", "Thermal"}));
    EXPECT_TRUE(args.contains(QStringLiteral("Office")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.pdf"))));
}
