// The import's progress sheet on the products screen, along a real import of a file of 5,000
// rows: Cancel in each step of it, and the sheet's size and title.

#include "Components/ProgressSheet.h"
#include "Services/ProductCSVService.h"
#include "Services/TaskRunner.h"
#include "Utilities/Brand.h"
#include "ViewModels/ProductsScreenModel.h"
#include "Views/Products/ProductsScreenFixture.h"
#include "Views/Products/ProductsView.h"
#include "support/HeldTaskRunner.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int kImportedRows = 5000;

// A file of new products "Pear 0" … "Pear 4999".
QString writeImportFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("products.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(ProductCSVService::headers().join(',').toUtf8() + "\n");
    for (int i = 0; i < kImportedRows; ++i)
        file.write(QStringLiteral("P-%1,,Pear %1,Fruit,1,2,0,10,2,,Yes,Inventory,each,\n").arg(i).toUtf8());
    return path;
}

// A click that comes while the window is busy: it waits behind what the window has already been
// given to do, and is handled the next time anything turns the event loop.
void postImportClick(QWidget* button)
{
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier),
                                Qt::LowEventPriority);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier),
                                Qt::LowEventPriority);
}

// The screen at a laptop's size in a window of its own.
struct ImportScreen {
    ProductsScreenFixture f;
    QWidget window;
    ProductsView* view;

    // Reading and checking run on the runner given.
    explicit ImportScreen(TaskRunner& runner)
    {
        f.env.setTaskRunner(&runner);
        f.product(QStringLiteral("Apples"), 1);
        auto* layout = new QVBoxLayout(&window);
        view = new ProductsView(f.env, &f.session, &window);
        layout->addWidget(view);
        window.resize(1100, 720);
        showAsActiveWindow(window);
    }

    void startImport(const QString& path)
    {
        f.platform.fileToOpen = path;
        auto* button = view->findChild<QAbstractButton*>(QStringLiteral("importButton"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ProgressSheet* sheet() const { return view->findChild<ProgressSheet*>(QStringLiteral("importProgressDialog")); }
    // Turns the event loop until the import has ended, as the window would.
    void runToTheEnd()
    {
        QThreadPool::globalInstance()->waitForDone();
        turnWhile([this] { return view->screenModel().isImporting(); });
        f.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

// Cancel clicked while the file is read, while its rows are checked, while they are applied and
// once the import is being saved: each time the import is cancelled whole, or Cancel is not
// offered and the import goes through. The click comes as a person's does, while the window is
// busy with the import's next step.
TEST(ProductImportView, CancelInEveryStepOfAnImportCancelsItOrIsNotOffered)
{
    enum class At { reading, checking, applying, saving };
    struct Case {
        const char* what;
        At at;
        bool cancels;
    };
    const Case cases[] = {
        {"while the file is read", At::reading, true},
        {"while its rows are checked", At::checking, true},
        {"while its rows are applied", At::applying, true},
        {"once it is being saved", At::saving, false},
    };
    QTemporaryDir dir;
    const QString path = writeImportFile(dir);
    ASSERT_FALSE(path.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreadPoolTaskRunner runner;
        ImportScreen s(runner);
        ProductsScreenModel& screen = s.view->screenModel();

        // Reading and checking run on the pool: the step holds there until Cancel was clicked.
        QSemaphore reached;
        QSemaphore go;
        const bool onThePool = c.at == At::reading || c.at == At::checking;
        const ProductCSVService::ImportStep held = c.at == At::reading ? ProductCSVService::ImportStep::reading
                                                                       : ProductCSVService::ImportStep::checking;
        screen.setImportStepHook([&](ProductCSVService::ImportStep step) {
            if (!onThePool || step != held)
                return;
            reached.release();
            go.tryAcquire(1, 60000); // a guard, not a wait: the test lets it go
        });
        // Applying and saving run on the window's thread, a slice per turn: the click comes
        // while a slice is under way and the next is due, or as the last slice ends.
        QPointer<QPushButton> cancel;
        int cancelClicks = 0;
        bool clickPosted = false;
        std::optional<bool> offeredWhileSaving;
        QObject::connect(&screen, &ProductsScreenModel::importProgressChanged, &s.window, [&] {
            if (!s.sheet() || !cancel)
                return;
            if (screen.importStatusText() == QStringLiteral("Saving…") && !offeredWhileSaving)
                offeredWhileSaving = s.sheet()->cancelOffered();
            const bool applying = screen.importStatusText().startsWith(QStringLiteral("Importing row "));
            const bool lastSlice = screen.importPercent() == 95;
            if (clickPosted || !applying || screen.importPercent() <= 30)
                return;
            if ((c.at == At::applying && !lastSlice) || (c.at == At::saving && lastSlice)) {
                clickPosted = true;
                postImportClick(cancel);
            }
        });

        s.startImport(path);
        // Guarded: the sheet goes once the import has ended.
        const QPointer<ProgressSheet> sheet = s.sheet();
        ASSERT_NE(sheet, nullptr);
        cancel = sheet->findChild<QPushButton*>(QStringLiteral("progressSheetCancel"));
        ASSERT_NE(cancel, nullptr);
        QObject::connect(cancel, &QPushButton::clicked, [&cancelClicks] { ++cancelClicks; });
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->labelText(), QStringLiteral("Reading the file…"));
        if (onThePool) {
            ASSERT_TRUE(reached.tryAcquire(1, 60000));
            ASSERT_NE(sheet, nullptr) << "the import is still under way";
            EXPECT_TRUE(sheet->cancelOffered());
            QTest::mouseClick(cancel, Qt::LeftButton);
            go.release();
        }
        s.runToTheEnd();

        ASSERT_EQ(s.f.platform.messages.size(), 1) << s.f.platform.messages.join(QStringLiteral(" / ")).toStdString();
        if (c.cancels) {
            EXPECT_EQ(s.f.platform.messages[0], QStringLiteral("The import was cancelled. Nothing was imported."));
            EXPECT_EQ(s.f.ctx.count<Product>(), 1);
            EXPECT_EQ(cancelClicks, 1);
        } else {
            EXPECT_EQ(offeredWhileSaving, std::optional<bool>(false)) << "Cancel is not offered while the import is saved";
            EXPECT_EQ(cancelClicks, 0) << "a click on Cancel as the save began did nothing";
            EXPECT_EQ(s.f.platform.messages[0], QStringLiteral("5000 product(s) created, 0 updated."));
            EXPECT_EQ(s.f.ctx.count<Product>(), 1 + kImportedRows);
        }
        EXPECT_FALSE(s.f.ctx.hasChanges());
        EXPECT_TRUE(!cancel || !cancel->isVisible()) << "the sheet has gone";
        EXPECT_FALSE(screen.isImporting());
    }
}

// The sheet keeps one size through the import's steps (reading, applying, saving), so Cancel
// never moves; it fits the window at 1100×720 and is wide enough for its whole title.
TEST(ProductImportView, TheProgressSheetKeepsItsSizeAndItsWholeTitle)
{
    const QString displayName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(Brand::productName());
    QTemporaryDir dir;
    const QString path = writeImportFile(dir);
    HeldTaskRunner runner;
    ImportScreen s(runner);
    s.startImport(path);
    // Guarded: the sheet goes once the import has ended.
    const QPointer<ProgressSheet> sheet = s.sheet();
    ASSERT_NE(sheet, nullptr);
    const QPointer<QPushButton> cancel = sheet->findChild<QPushButton*>(QStringLiteral("progressSheetCancel"));
    const QPointer<QLabel> text = sheet->findChild<QLabel*>(QStringLiteral("progressSheetText"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(text, nullptr);
    const QSize size = sheet->size();
    const QRect cancelAt = cancel->geometry();

    QStringList shown;
    const auto check = [&] {
        if (!s.view->screenModel().isImporting())
            return;
        ASSERT_TRUE(sheet && cancel && text) << "the sheet has gone while the import goes on";
        shown << sheet->labelText();
        EXPECT_EQ(sheet->size(), size) << sheet->labelText().toStdString();
        EXPECT_EQ(cancel->geometry(), cancelAt) << sheet->labelText().toStdString();
        EXPECT_LE(text->heightForWidth(text->width()), text->height()) << "the whole text shows: " << sheet->labelText().toStdString();
    };
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Import Products"));
    // The window system shows "Import Products — Merovant" in the sheet's title bar.
    QFont titleFont = sheet->font();
    titleFont.setBold(true);
    const int titleText = QFontMetrics(titleFont).horizontalAdvance(QStringLiteral("Import Products \u2014 ") + Brand::productName());
    const int titleBar = ProgressSheet::titleBarWidth(*sheet, sheet->windowTitle());
    EXPECT_GE(titleBar, titleText + 100) << "room for the bar's icon and buttons";
    EXPECT_GE(size.width(), titleBar);
    EXPECT_LE(size.width(), 1100);
    EXPECT_LE(size.height(), 720);
    QGuiApplication::setApplicationDisplayName(displayName);

    check();
    QObject::connect(&s.view->screenModel(), &ProductsScreenModel::importProgressChanged, sheet.data(), check);
    runner.finish();
    s.runToTheEnd();
    EXPECT_TRUE(shown.contains(QStringLiteral("Reading the file…")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Importing row 5,000 of 5,000…"))) << shown.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Saving…")));
}
