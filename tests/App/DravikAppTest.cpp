#include "App/DravikApp.h"
#include "App/ShellHarness.h"
#include "App/WindowClicks.h"
#include "App/WindowDestroyedNotice.h"
#include "Models/Product.h"
#include "Models/TillShift.h"
#include "Services/BackupActions.h"
#include "Services/BackupLeftovers.h"
#include "Services/BackupProgress.h"
#include "Services/BackupTestStore.h"
#include "Services/MarketRegistry.h"
#include "Services/PrinterDirectory.h"
#include "Components/MessageLabel.h"
#include "Models/Customer.h"
#include "Models/Staff.h"
#include "ViewModels/CustomersViewModel.h"
#include "Views/Customers/CustomersView.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/RootView.h"
#include "ViewModels/ProductEditorViewModel.h"
#include "Views/Products/ProductEditorView.h"
#include "Views/Products/ProductsView.h"
#include "Views/PurchaseOrders/PurchaseOrdersView.h"
#include "Models/PurchaseOrder.h"
#include "support/StoreReadBack.h"
#include "support/FakeBackupPlatform.h"
#include "support/HeldTaskRunner.h"
#include "support/LogCapture.h"
#include "support/StandInPrintClient.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(DravikApp, FirstLaunchRegistersTheDefaultStoreAndShowsFirstRunSetup)
{
    TempStoreDir dir;
    auto registry = makeRegistry(dir);
    DravikApp app(registry);

    ASSERT_EQ(registry->allMarkets().size(), 1u);
    EXPECT_EQ(registry->allMarkets().front().name, QStringLiteral("Default Market"));
    EXPECT_EQ(registry->allMarkets().front().storeFileName, QStringLiteral("__default__"));
    EXPECT_EQ(app.window().windowTitle(), QStringLiteral("Merovant"));
    EXPECT_FALSE(app.window().windowIcon().isNull()) << "the window shows the application's icon";
    EXPECT_EQ(app.window().windowIcon().pixmap(48, 48).size(), QSize(48, 48));
    EXPECT_GE(app.window().minimumWidth(), 1100);
    EXPECT_GE(app.window().minimumHeight(), 720);
    EXPECT_EQ(app.window().centralWidget(), &app.rootView());
    EXPECT_EQ(app.rootView().screen(), RootScreen::firstRun);
    EXPECT_EQ(app.environment().session(), &app.session());
    EXPECT_EQ(app.environment().actionBus(), &app.actionBus());
    // Printing, the printer list and the hand-over to mail and messaging are the desktop's own.
    EXPECT_NE(dynamic_cast<SystemPrinterDirectory*>(&app.environment().printerDirectory()), nullptr);
    auto* documents = dynamic_cast<DesktopDocumentPrinter*>(app.environment().documentPrinter());
    ASSERT_NE(documents, nullptr);
    // "Save as PDF File…" asks where through the environment's file dialogs.
    EXPECT_EQ(documents->fileDialogs(), app.environment().fileDialogs());
    EXPECT_NE(documents->fileDialogs(), nullptr);
    EXPECT_NE(dynamic_cast<XdgMessageHandOver*>(app.environment().messageHandOver()), nullptr);
    EXPECT_NE(app.environment().relauncher(), nullptr);

    // The menus are on the window.
    QStringList menus;
    for (QAction* a : app.window().menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Sale")}));

    // Coming on screen loads the settings record (created with its defaults).
    EXPECT_EQ(app.session().settings(), nullptr);
    app.show();
    ASSERT_NE(app.session().settings(), nullptr);
    EXPECT_EQ(app.session().settings()->businessName(), QStringLiteral("My Retail Store"));
}

TEST(DravikApp, AnOpenTillShiftIsInTheSessionBeforeAnyoneSignsIn)
{
    TempStoreDir dir;
    auto registry = makeRegistry(dir);
    {
        DravikApp first(registry);
        ModelContext& ctx = first.environment().modelContext();
        User* u = addAccount(ctx, QStringLiteral("A"), QStringLiteral("a"), UserRole::admin);
        ctx.create<TillShift>(u, 50.0);
        ctx.save();
    }
    DravikApp again(registry);
    again.show();
    EXPECT_EQ(again.rootView().screen(), RootScreen::signIn);
    ASSERT_NE(again.session().currentTillShift(), nullptr);
    EXPECT_EQ(again.session().currentUser(), nullptr);
}

TEST(DravikApp, AStoreThatCannotBeOpenedStopsStartUpWithTheFatalMessage)
{
    TempStoreDir dir;
    auto registry = makeRegistry(dir);
    const MarketInfo market = registry->createMarket(QStringLiteral("Broken"));
    registry->setActive(market);
    // A folder where the database file should be.
    ASSERT_TRUE(QDir().mkpath(registry->storeFilePath(market)));
    try {
        DravikApp app(registry);
        FAIL() << "start-up should have failed";
    } catch (const StartupError& e) {
        // What could not be done, for which store, and why.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Merovant couldn’t open the store “Broken”: "))) << e.what();
    }
    EXPECT_EQ(registry->allMarkets().size(), 1u);
}

TEST(DravikApp, CtrlReturnSignsInOnTheSignInScreenAlthoughCompleteSaleSharesTheKey)
{
    TempStoreDir dir;
    auto registry = makeRegistry(dir);
    {
        DravikApp first(registry);
        first.environment().authService().createUser(QStringLiteral("Ama"), QStringLiteral("ama"), QStringLiteral("secret1"),
                                                     UserRole::admin);
    }
    DravikApp app(registry);
    showActive(app.window());
    ASSERT_EQ(app.rootView().screen(), RootScreen::signIn);
    typeIntoFocus(QStringLiteral("ama"));
    pressOnFocus(Qt::Key_Tab);
    typeIntoFocus(QStringLiteral("secret1"));
    // Back in the user name field, where Return alone only moves on.
    pressOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), app.window().findChild<QLineEdit*>(QStringLiteral("usernameField")));
    pressOnFocus(Qt::Key_Return, Qt::ControlModifier);
    // The password is checked on a pool thread; the sign-in lands through the event loop.
    QEventLoop loop;
    QObject::connect(&app.session(), &SessionStore::currentUserChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a guard; the loop ends at the sign-in
    if (!app.session().currentUser())
        loop.exec();
    ASSERT_NE(app.session().currentUser(), nullptr);
    EXPECT_EQ(app.session().currentUser()->username(), QStringLiteral("ama"));
    EXPECT_EQ(app.rootView().screen(), RootScreen::mainNavigation);
}

TEST(DravikApp, MaintenanceThatCannotFinishIsShownAndTheStoreStillOpens)
{
    TempStoreDir dir;
    auto registry = makeRegistry(dir);
    QString path;
    {
        DravikApp first(registry);
        ModelContext& ctx = first.environment().modelContext();
        first.environment().loadOrCreateSettings()->setStaffDefaultsApplied(false);
        for (bool asks : {true, false}) {
            auto* p = ctx.create<Product>(QString(), QString(), QStringLiteral("Cut"), nullptr, 0.0, 5.0, 0.0, 0.0, 0.0, QString(), true,
                                          ProductType::service, SellingUnit::each);
            p->setAskForStaff(asks);
        }
        ctx.save();
        path = first.store().path;
    }
    // The file refuses a second service that asks for staff, so the staff fix cannot be saved.
    execSql(path, QStringLiteral("CREATE UNIQUE INDEX OneAsker ON Product(askForStaff) WHERE productTypeRaw = 'service'"));

    DravikApp app(registry);
    FakePlatform platform;
    app.environment().setMessagePresenter(&platform);
    app.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages.front().startsWith(
        QStringLiteral("Store Maintenance: Merovant couldn’t finish bringing this store’s records up to date: ")))
        << platform.messages.front().toStdString();
    EXPECT_EQ(app.rootView().screen(), RootScreen::firstRun);
    EXPECT_FALSE(app.environment().modelContext().hasChanges());
    EXPECT_FALSE(app.session().settings()->staffDefaultsApplied());
}

namespace {

// The application on screen with a backup under way, held by the test until it lets it run; its
// alerts recorded.
struct AppBackingUp {
    TempStoreDir dir;
    DravikApp app{makeRegistry(dir)};
    HeldTaskRunner runner;
    FakeBackupPlatform alerts;

    AppBackingUp()
    {
        app.environment().setTaskRunner(&runner);
        app.environment().setAlertPresenter(&alerts);
        app.environment().setDocumentsFolder(dir.path(QStringLiteral("Documents")));
        app.show();
        BackupActions::backUpNow(app.environment(), true, false);
    }
};

} // namespace

TEST(DravikApp, ClosingWaitsForABackupUnderWay)
{
    AppBackingUp backing;
    DravikApp& app = backing.app;
    HeldTaskRunner& runner = backing.runner;
    FakeBackupPlatform& alerts = backing.alerts;
    ASSERT_TRUE(runner.holdsWork());
    // Closed while the copy is made: the window stays until the backup has ended and said so.
    EXPECT_FALSE(app.window().close());
    EXPECT_TRUE(app.window().isVisible());
    EXPECT_TRUE(alerts.alerts.empty());
    runner.finish();
    EXPECT_EQ(alerts.alertTitles(), QStringList{QStringLiteral("Backup complete")});
    EXPECT_FALSE(app.window().isVisible());

    // Quit another way (a relaunch ends the event loop): the application waits for the backup
    // before it lets the store go.
    app.show();
    BackupActions::backUpNow(app.environment(), false, false);
    ASSERT_TRUE(runner.holdsWork());
    QTimer::singleShot(0, [&runner] { runner.finish(); });
    app.waitForBackup();
    EXPECT_FALSE(app.environment().backupProgress().isRunning());
    EXPECT_FALSE(runner.holdsWork());
    // With no backup under way the window closes at once.
    EXPECT_TRUE(app.window().close());
}

// The event loop ended under a backup (a relaunch), and while the application waits for the
// backup it is asked to end again (SIGTERM): it still lets the store go only once the backup has ended.
TEST(DravikApp, WaitingForABackupOutlastsAnotherRequestToEnd)
{
    AppBackingUp backing;
    DravikApp& app = backing.app;
    HeldTaskRunner& runner = backing.runner;
    FakeBackupPlatform& alerts = backing.alerts;
    ASSERT_TRUE(runner.holdsWork());
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    ASSERT_TRUE(app.environment().backupProgress().isRunning());

    // Asked to end once the wait has begun; the backup ends on a later turn of the event loop.
    bool returned = false;
    bool finishedWhileWaiting = false;
    QTimer::singleShot(0, &app, [&] {
        app.endFromOutside(QStringLiteral("SIGTERM came"));
        QTimer::singleShot(0, &app, [&] {
            finishedWhileWaiting = !returned;
            runner.finish();
        });
    });
    app.waitForBackup();
    returned = true;
    EXPECT_TRUE(finishedWhileWaiting);
    EXPECT_FALSE(app.environment().backupProgress().isRunning());
    EXPECT_EQ(alerts.alertTitles(), QStringList{QStringLiteral("Backup complete")});
    EXPECT_FALSE(app.window().isVisible());

    // The request to exit is spent, as it would be by main's return.
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

// The window system says the window is gone just as the application is put away (a relaunch
// under way): the notice, told once the event loop turns, goes with the application.
TEST(DravikApp, ANoticeThatTheWindowIsGoneGoesWithTheApplication)
{
    TempStoreDir dir;
    LogCapture log;
    {
        DravikApp app(makeRegistry(dir));
        app.show();
        tellWindowDestroyed(app.window());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.lines().filter(QStringLiteral("the window was destroyed")).isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(DravikApp, StartUpRemovesWhatInterruptedBackupsAndRestoresLeft)
{
    TempStoreDir dir;
    PrivateTempPath temp;
    auto registry = makeRegistry(dir);
    const QDir markets(registry->marketsDirectory());
    const QString restored = markets.filePath(QStringLiteral("11111111-1111-4111-8111-111111111111.store"));
    {
        QFile store(restored);
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write(QByteArray(8192, 'x'));
        QFile mark(BackupLeftovers::restoringMark(restored));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    }
    leaveLockOfKilledProcess(ModelContainer::lockFilePath(restored));
    const QString snapshot = QDir(temp.path()).filePath(QStringLiteral("dravik-backup-Killed"));
    QDir().mkpath(snapshot);
    {
        QFile copy(QDir(snapshot).filePath(QStringLiteral("copy.sqlite")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    }
    leaveLockOfKilledProcess(QDir(snapshot).filePath(QStringLiteral("work.lock")));
    // A receipt that a killed copy was printing.
    const QString printFiles = QDir(temp.path()).filePath(QStringLiteral("dravik-print-Killed"));
    QDir().mkpath(printFiles);
    {
        QFile receipt(QDir(printFiles).filePath(QStringLiteral("receipt.pdf")));
        ASSERT_TRUE(receipt.open(QIODevice::WriteOnly));
    }
    leaveLockOfKilledProcess(QDir(printFiles).filePath(QStringLiteral("work.lock")));

    DravikApp app(registry);
    EXPECT_TRUE(markets.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_TRUE(temp.leftovers().isEmpty());
    EXPECT_EQ(registry->allMarkets().size(), 1u);
}

TEST(DravikApp, ClosingSavesWhatWasTypedIntoTheShownScreenAndStaysOpenWhenItCannot)
{
    TempStoreDir dir;
    DravikApp app(makeRegistry(dir));
    ModelContext& ctx = app.environment().modelContext();
    User* admin = addAccount(ctx, QStringLiteral("Ama"), QStringLiteral("ama"), UserRole::admin);
    Customer* kofi = ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    ctx.save();
    const QString path = app.store().path;
    const auto stored = [&path, id = kofi->id()] {
        StoreReadBack back(path);
        const Customer* c = back.find<Customer>(id);
        return c ? c->phone() + QStringLiteral(" / ") + QString::number(c->creditLimit()) : QStringLiteral("(none)");
    };
    showActive(app.window());
    app.session().setCurrentUser(admin);
    auto* navigation = qobject_cast<MainNavigationView*>(app.rootView().content());
    ASSERT_NE(navigation, nullptr);
    navigation->select(AppSection::customers);
    auto* view = app.window().findChild<CustomersView*>();
    ASSERT_NE(view, nullptr);
    view->viewModel().select(kofi->id());
    view->viewModel().setAllowCredit(true);
    auto* phone = view->findChild<QLineEdit*>(QStringLiteral("customerPhoneField"));
    auto* limit = view->findChild<QLineEdit*>(QStringLiteral("creditLimitField"));

    // A failed save keeps the window open, showing why, with nothing of it in the file.
    QTest::keyClicks(phone, QStringLiteral("0244"));
    ctx.failNextSaveAtStatement(1);
    EXPECT_FALSE(app.window().close());
    EXPECT_TRUE(app.window().isVisible());
    EXPECT_FALSE(view->findChild<MessageLabel*>(QStringLiteral("customerErrorLabel"))->message().isEmpty());
    EXPECT_EQ(stored(), QStringLiteral(" / 0"));

    // Typed again, with the credit limit still being typed in its field: both are saved as the
    // window closes, while the store is open.
    QTest::keyClicks(phone, QStringLiteral("0244"));
    limit->setFocus();
    limit->selectAll();
    QTest::keyClicks(limit, QStringLiteral("250"));
    ASSERT_TRUE(limit->hasFocus());
    EXPECT_TRUE(app.window().close());
    EXPECT_EQ(stored(), QStringLiteral("0244 / 250"));
}

namespace {

// Claw Hammer, holding the SKU HW-001, and Nails, without codes; gives Nails.
Product* addHammerAndNails(ModelContext& ctx)
{
    ctx.create<Product>(QStringLiteral("HW-001"), QString(), QStringLiteral("Claw Hammer"), nullptr, 2.0, 4.0, 0.0, 10.0, 5.0, QString(), true,
                        ProductType::inventory, SellingUnit::each);
    Product* nails = ctx.create<Product>(QString(), QString(), QStringLiteral("Nails"), nullptr, 0.5, 1.0, 0.0, 10.0, 5.0, QString(), true,
                                         ProductType::inventory, SellingUnit::each);
    ctx.save();
    return nails;
}

// The window on screen, the administrator signed in and the product open in Products.
ProductsView* showProductInWindow(DravikApp& app, User* admin, const QString& name)
{
    showActive(app.window());
    app.session().setCurrentUser(admin);
    clickSidebarEntry(app.window(), QStringLiteral("Products"));
    auto* view = app.window().findChild<ProductsView*>();
    if (view)
        clickListRow(view->list(), name);
    return view;
}

// The sidebar's current row and its highlighted rows, by title.
QStringList sidebarHighlight(QMainWindow& window)
{
    auto* list = window.findChild<QListWidget*>(QStringLiteral("sectionList"));
    QStringList shown{list->currentItem() ? list->currentItem()->text() : QStringLiteral("(none)")};
    for (const QListWidgetItem* item : list->selectedItems())
        shown << item->text();
    return shown;
}

} // namespace

TEST(DravikApp, AProductCodeTheEditorRefusedKeepsThePersonWhereTheyAreUntilItIsCorrected)
{
    TempStoreDir dir;
    DravikApp app(makeRegistry(dir));
    ModelContext& ctx = app.environment().modelContext();
    User* admin = addAccount(ctx, QStringLiteral("Ama"), QStringLiteral("ama"), UserRole::admin);
    Product* nails = addHammerAndNails(ctx);
    const QString path = app.store().path;
    const auto storedSku = [&path, id = nails->id()] { return StoreReadBack(path).find<Product>(id)->sku(); };
    auto* view = showProductInWindow(app, admin, QStringLiteral("Nails"));
    ASSERT_NE(view, nullptr);
    auto* sku = view->editor()->findChild<QLineEdit*>(QStringLiteral("productSkuField"));
    sku->setFocus();
    QTest::keyClicks(sku, QStringLiteral("HW-001"));
    const QString refused = QStringLiteral("The SKU HW-001 already belongs to \u201CClaw Hammer\u201D.");
    const auto staysOnNails = [&](const char* after) {
        SCOPED_TRACE(after);
        QCoreApplication::processEvents();
        EXPECT_TRUE(app.window().isVisible());
        EXPECT_EQ(app.session().currentUser(), admin);
        EXPECT_EQ(shownSection(app), QStringLiteral("products"));
        ASSERT_EQ(app.window().findChild<ProductsView*>(), view);
        ASSERT_NE(view->editor(), nullptr);
        EXPECT_EQ(&view->editor()->viewModel().product(), nails);
        EXPECT_EQ(view->editor()->findChild<QLineEdit*>(QStringLiteral("productSkuField"))->text(), QStringLiteral("HW-001"));
        auto* error = view->findChild<QLabel*>(QStringLiteral("productsErrorLabel"));
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), refused);
        EXPECT_EQ(storedSku(), QString());
    };

    // Another product, another section, signing out and Ctrl+Q all keep the person on Nails.
    clickListRow(view->list(), QStringLiteral("Claw Hammer"));
    staysOnNails("another product");
    clickSidebarEntry(app.window(), QStringLiteral("Purchase Orders"));
    staysOnNails("another section");
    QTest::mouseClick(app.window().findChild<QPushButton*>(QStringLiteral("signOutButton")), Qt::LeftButton);
    staysOnNails("signing out");
    sku = view->editor()->findChild<QLineEdit*>(QStringLiteral("productSkuField"));
    sku->setFocus();
    QTest::keyClick(sku, Qt::Key_Q, Qt::ControlModifier);
    staysOnNails("Ctrl+Q");

    // Corrected, the section changes and the SKU is in the file.
    sku->setFocus();
    QTest::keyClick(sku, Qt::Key_Backspace);
    QTest::keyClicks(sku, QStringLiteral("2"));
    clickSidebarEntry(app.window(), QStringLiteral("Purchase Orders"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownSection(app), QStringLiteral("purchaseOrders"));
    EXPECT_EQ(storedSku(), QStringLiteral("HW-002"));
}

TEST(DravikApp, TheSidebarHighlightsTheSectionOnShowWhileLeavingIsRefusedAndOnceThePersonMoves)
{
    TempStoreDir dir;
    DravikApp app(makeRegistry(dir));
    ModelContext& ctx = app.environment().modelContext();
    User* admin = addAccount(ctx, QStringLiteral("Ama"), QStringLiteral("ama"), UserRole::admin);
    addHammerAndNails(ctx);
    auto* view = showProductInWindow(app, admin, QStringLiteral("Nails"));
    ASSERT_NE(view, nullptr);
    // Guarded: the editor is made again for another product.
    const QPointer<QLineEdit> selling = view->editor()->findChild<QLineEdit*>(QStringLiteral("sellingPriceEdit"));
    ASSERT_NE(selling, nullptr);
    selling->setFocus();
    selling->selectAll();
    QTest::keyClicks(selling, QStringLiteral("1,000"));
    const QStringList onProducts{QStringLiteral("Products"), QStringLiteral("Products")};

    // A click on another section, and the arrow keys in the sidebar, leave Products on show and
    // highlighted.
    clickSidebarEntry(app.window(), QStringLiteral("Purchase Orders"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownSection(app), QStringLiteral("products"));
    EXPECT_EQ(sidebarHighlight(app.window()), onProducts);
    auto* sidebar = app.window().findChild<QListWidget*>(QStringLiteral("sectionList"));
    sidebar->setFocus();
    QTest::keyClick(sidebar, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownSection(app), QStringLiteral("products"));
    EXPECT_EQ(sidebarHighlight(app.window()), onProducts);

    // Corrected, the person moves: the section chosen is shown and highlighted, alone.
    ASSERT_NE(selling, nullptr) << "the editor is still the one it was";
    selling->setFocus();
    selling->selectAll();
    QTest::keyClicks(selling, QStringLiteral("1000"));
    clickSidebarEntry(app.window(), QStringLiteral("Purchase Orders"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownSection(app), QStringLiteral("purchaseOrders"));
    EXPECT_EQ(sidebarHighlight(app.window()), (QStringList{QStringLiteral("Purchase Orders"), QStringLiteral("Purchase Orders")}));
    clickSidebarEntry(app.window(), QStringLiteral("Products"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownSection(app), QStringLiteral("products"));
    EXPECT_EQ(sidebarHighlight(app.window()), onProducts);
}

TEST(DravikApp, TheApplicationEndsCleanlyWithTheKeyboardInAFieldThatRedrawsItsScreenAsItLetsGo)
{
    // A staff member with a booking ahead, whose detail is drawn anew when a refused commission
    // puts the stored rate back: the field does so as it loses the keyboard.
    FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    TempStoreDir dir;
    auto app = std::make_unique<DravikApp>(makeRegistry(dir));
    ModelContext& ctx = app->environment().modelContext();
    User* admin = addAccount(ctx, QStringLiteral("Ama"), QStringLiteral("ama"), UserRole::admin);
    auto* esi = ctx.create<StaffMember>(QStringLiteral("Esi Owusu"), QString(), 0.1, true);
    auto* booking = ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(15, 0), Qt::UTC), qint64(30));
    booking->setStaffID(esi->id());
    booking->setStaffName(esi->name());
    booking->setServiceName(QStringLiteral("Haircut"));
    ctx.save();
    showActive(app->window());
    app->session().setCurrentUser(admin);
    clickSidebarEntry(app->window(), QStringLiteral("Staff"));
    auto* list = app->window().findChild<QListView*>(QStringLiteral("staffList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    auto* commission = app->window().findChild<QLineEdit*>(QStringLiteral("staffCommissionField"));
    ASSERT_NE(commission, nullptr);
    commission->setFocus();
    commission->selectAll();
    QTest::keyClicks(commission, QStringLiteral("lots"));
    QTest::keyClick(commission, Qt::Key_Return);
    ASSERT_EQ(app->window().findChild<QLabel*>(QStringLiteral("staffCommissionMessage"))->isVisible(), true);
    commission->setFocus();
    QTest::keyClicks(commission, QStringLiteral("x"));

    // Each time the field lets go of the keyboard; told at once when that comes in a window
    // already half taken apart (no longer the main window it was), before the field redraws.
    struct LettingGo : QObject {
        int times = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::FocusOut) {
                ++times;
                EXPECT_NE(qobject_cast<QMainWindow*>(static_cast<QWidget*>(watched)->window()), nullptr)
                    << "the field lets go of the keyboard in a window half taken apart";
            }
            return false;
        }
    } lettingGo;
    commission->installEventFilter(&lettingGo);

    // The application goes with its window on show (a quit that did not close it first): the
    // field lets go of the keyboard in a whole window.
    app.reset();
    EXPECT_GE(lettingGo.times, 1);
}

TEST(DravikApp, APurchaseOrderNewMadeTwiceAndLeftLeavesNoBlankDraft)
{
    TempStoreDir dir;
    DravikApp app(makeRegistry(dir));
    ModelContext& ctx = app.environment().modelContext();
    User* admin = addAccount(ctx, QStringLiteral("Ama"), QStringLiteral("ama"), UserRole::admin);
    const QString path = app.store().path;
    const auto storedOrders = [&path] { return StoreReadBack(path).count<PurchaseOrder>(); };
    showActive(app.window());
    app.session().setCurrentUser(admin);
    clickSidebarEntry(app.window(), QStringLiteral("Purchase Orders"));
    auto* view = app.window().findChild<PurchaseOrdersView*>();
    ASSERT_NE(view, nullptr);
    auto* newOrder = view->findChild<QPushButton*>(QStringLiteral("newPurchaseOrderButton"));
    QTest::mouseClick(newOrder, Qt::LeftButton);
    QTest::mouseClick(newOrder, Qt::LeftButton);
    EXPECT_EQ(storedOrders(), 1);
    clickSidebarEntry(app.window(), QStringLiteral("Products"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownSection(app), QStringLiteral("products"));
    EXPECT_EQ(storedOrders(), 0);
    EXPECT_FALSE(ctx.hasChanges());

    // Left by quitting, too.
    clickSidebarEntry(app.window(), QStringLiteral("Purchase Orders"));
    view = app.window().findChild<PurchaseOrdersView*>();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("newPurchaseOrderButton")), Qt::LeftButton);
    EXPECT_EQ(storedOrders(), 1);
    EXPECT_TRUE(app.window().close());
    EXPECT_EQ(storedOrders(), 0);
}

TEST(DravikApp, ClosingWithPrintJobsStuckOnAPrintServerThatNeverAnswersLetsTheStoreGoAtOnce)
{
    TempStoreDir dir;
    auto registry = makeRegistry(dir);
    // The printing system takes the question and never answers; the client starts a child too.
    StandInPrintClient lp;
    lp.statusDoes(QStringLiteral("echo $$ >> \"$here/pids\"\nsleep 30 &\necho $! >> \"$here/pids\"\nexec sleep 30\n"));
    auto app = std::make_unique<DravikApp>(registry);
    app->show();
    // Three printer lookups queued on the application's device runner, as the screens ask them.
    const PrinterDirectory::Lookup lookup = SystemPrinterDirectory(LpPrintClient(lp.program())).lookup();
    int answered = 0;
    for (int i = 0; i < 3; ++i)
        PrinterLookups::list(app->environment().deviceJobRunner(), &app->window(), lookup,
                             [&answered](const std::vector<InstalledPrinter>&, const std::optional<QString>&) { ++answered; });
    ASSERT_TRUE(QTest::qWaitFor([&lp] { return lp.recordedProcesses().size() == 2; }, 10000));

    // The window closes and the application ends, as after Quit, a switch of store or a relaunch.
    QElapsedTimer clock;
    clock.start();
    app->window().close();
    app.reset();
    // Waiting for the stuck job would take the client's time-out, 15 s.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(lp.statusRuns().size(), 1);
    for (const qint64 pid : lp.recordedProcesses())
        EXPECT_TRUE(QTest::qWaitFor([pid] { return !StandInPrintClient::processRuns(pid); }, 10000)) << pid << " still runs";
    // The store is free: the next start opens it.
    DravikApp next(registry);
    EXPECT_NE(next.store().container, nullptr);
    // Nobody is left to tell.
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, 0);
}
