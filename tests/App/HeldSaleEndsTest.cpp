// A held sale taken back into the till's cart stays held in the store until the save that ends
// that cart: the sale that sells it, the cart held again, or the cart thrown away on purpose (New
// Sale, the cart's bin; Cancel in Held Sales once it is back in the list). Any other end of the
// cart (a sign-out, Switch Store, Quit, the window closed, a signal, a kill) leaves it in Held
// Sales at the next start with its lines as they were held. While its cart is on the till, Held
// Sales does not offer it, so it cannot be sold twice.
#include "App/AppEndChild.h"
#include "App/RecalledCartOnTill.h"
#include "App/ShellHarness.h"
#include "App/TillWindow.h"
#include "Models/Staff.h"
#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/Sale.h"
#include "Services/MarketRegistry.h"
#include "Services/TaskRunner.h"
#include "ViewModels/POSViewModel.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "support/FakeOutsideEffects.h"
#include "support/StoreReadBack.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// The application in this process on a test's folder, its outside effects fakes that answer at
// once; a question (New Sale, Replace the current cart?) is answered yes.
struct HeldSaleEndsApp {
    TempStoreDir dir;
    FakePlatform platform;
    FakeMessagePresenter presenter;
    InlineTaskRunner tasks;
    FakePrinterDirectory printers;
    InlineTaskRunner devices;
    std::unique_ptr<DravikApp> app;

    HeldSaleEndsApp() { presenter.answer = true; }
    ~HeldSaleEndsApp() { app.reset(); }
    HeldSaleEndsApp(const HeldSaleEndsApp&) = delete;
    HeldSaleEndsApp& operator=(const HeldSaleEndsApp&) = delete;

    DravikApp& start()
    {
        app = std::make_unique<DravikApp>(makeRegistry(dir));
        AppEnvironment& env = app->environment();
        useFakes(env, platform);
        env.setMessagePresenter(&presenter);
        env.setTaskRunner(&tasks);
        env.setPrinterDirectory(&printers);
        env.setDeviceJobRunner(&devices);
        app->show();
        showActive(app->window());
        app->window().resize(1280, 800);
        RecalledCartOnTill::settle(*app);
        return *app;
    }
};

// What is left of "Hold #2" after its cart ended: as stored, and as Held Sales shows it once the
// application has started again and the administrator has signed in at the till.
struct HeldSaleAfterEnd {
    QString status;
    int storedLines = -1;
    bool listed = false;
    QString detail;
    QString amount;
    // The cart's lines once it is recalled from the list, "name × quantity".
    QStringList recalledLines;
};

namespace {

HeldSaleAfterEnd heldSaleAfterEnd(HeldSaleEndsApp& f)
{
    namespace till = RecalledCartOnTill;
    HeldSaleAfterEnd seen;
    {
        const MarketRegistry registry(f.dir.path(QStringLiteral("registry.ini")), f.dir.path(QStringLiteral("support")));
        StoreReadBack back(registry.storeFilePath(*registry.activeMarket()));
        const HeldSale* held = back.context().first(FetchDescriptor<HeldSale>{}.where(QStringLiteral("label"), till::heldLabel));
        if (!held)
            return seen;
        seen.status = held->statusRaw();
        seen.storedLines = int(held->items().size());
    }
    DravikApp& app = f.start();
    if (!showSectionSignedIn(app, AppSection::pos) || !till::click(app, QStringLiteral("heldSalesButton")))
        return seen;
    QWidget* row = till::heldRow(till::heldLabel);
    seen.listed = row != nullptr;
    if (!row)
        return seen;
    seen.detail = row->findChild<QLabel*>(QStringLiteral("heldSaleDetail"))->text();
    seen.amount = row->findChild<QLabel*>(QStringLiteral("heldSaleAmount"))->text();
    till::click(app, QStringLiteral("recallHeldSaleButton"), row);
    auto* navigation = app.window().findChild<MainNavigationView*>();
    if (navigation)
        for (const CartLine& line : navigation->posViewModel().cart().lines)
            seen.recalledLines << line.product->name() + QStringLiteral(" × ") + QString::number(line.quantity);
    return seen;
}

} // namespace

struct HeldSaleEnd {
    const char* name;
    // Done in this process on the till with "Hold #2" recalled; none for an end from outside.
    std::function<void(HeldSaleEndsApp&, DravikApp&)> act;
    // Said to the child process on its standard input, or the signal sent to it.
    QByteArray told;
    int signal = 0;
    QString status;
    bool listed;
};

void PrintTo(const HeldSaleEnd& c, std::ostream* os) { *os << c.name; }

class HeldSaleEnds : public ::testing::TestWithParam<HeldSaleEnd> {};

namespace {

void pressOnTill(DravikApp& app, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The window system gives the window back its activation once a sheet has gone.
    if (!QApplication::activeModalWidget())
        QApplication::setActiveWindow(&app.window());
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    RecalledCartOnTill::settle(app);
}

void clickOnTill(DravikApp& app, const char* name)
{
    ASSERT_TRUE(RecalledCartOnTill::click(app, QString::fromLatin1(name))) << name;
}

void recallTheOther(DravikApp& app)
{
    namespace till = RecalledCartOnTill;
    ASSERT_TRUE(till::clickInHeldSales(app, till::otherLabel, QStringLiteral("recallHeldSaleButton")));
    // Back in the list, as held, and the other one on the till.
    ASSERT_TRUE(till::click(app, QStringLiteral("heldSalesButton")));
    EXPECT_NE(till::heldRow(till::heldLabel), nullptr);
    EXPECT_EQ(till::heldRow(till::otherLabel), nullptr);
}

const HeldSaleEnd kHeldSaleEnds[] = {
    {"sold",
     [](HeldSaleEndsApp&, DravikApp& app) {
         clickOnTill(app, "payButton");
         QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("200"));
         pressOnTill(app, Qt::Key_Return);
         EXPECT_EQ(StoreReadBack(app.store().path).count<Sale>(), 1);
     },
     {}, 0, QStringLiteral("recalled"), false},
    {"held again", [](HeldSaleEndsApp&, DravikApp& app) { clickOnTill(app, "holdButton"); }, {}, 0, QStringLiteral("recalled"), false},
    {"New Sale, Discard",
     [](HeldSaleEndsApp& f, DravikApp& app) {
         pressOnTill(app, Qt::Key_N, Qt::ControlModifier);
         ASSERT_EQ(f.presenter.asked.size(), 1);
         EXPECT_TRUE(f.presenter.asked[0].startsWith(QStringLiteral("Start a new sale?: The 2 item(s)")));
     },
     {}, 0, QStringLiteral("recalled"), false},
    {"the cart's bin", [](HeldSaleEndsApp&, DravikApp& app) { clickOnTill(app, "cancelSaleButton"); }, {}, 0, QStringLiteral("recalled"), false},
    {"replaced by recalling another held sale", [](HeldSaleEndsApp&, DravikApp& app) { recallTheOther(app); }, {}, 0, QStringLiteral("active"),
     true},
    {"put back by another recall, then cancelled in Held Sales",
     [](HeldSaleEndsApp&, DravikApp& app) {
         recallTheOther(app);
         ASSERT_TRUE(RecalledCartOnTill::clickInHeldSales(app, RecalledCartOnTill::heldLabel, QStringLiteral("cancelHeldSaleButton")));
     },
     {}, 0, QStringLiteral("cancelled"), false},
    {"Sign Out", [](HeldSaleEndsApp&, DravikApp& app) { clickOnTill(app, "signOutButton"); }, {}, 0, QStringLiteral("active"), true},
    {"Switch Store",
     [](HeldSaleEndsApp& f, DravikApp& app) {
         MarketRegistry& registry = app.environment().marketRegistry();
         const std::optional<MarketInfo> shop = registry.activeMarket();
         ASSERT_TRUE(shop.has_value());
         QAction* action = nullptr;
         for (const MarketInfo& market : registry.allMarkets())
             if (market.name == QLatin1String("Branch"))
                 action = app.window().findChild<QAction*>(QStringLiteral("switchStore_") + MarketInfo::idText(market.id));
         ASSERT_NE(action, nullptr);
         action->trigger();
         RecalledCartOnTill::settle(app);
         EXPECT_EQ(f.platform.relaunches, 1);
         // The relaunched copy opens the branch; the shop is the one opened next here.
         f.app.reset();
         makeRegistry(f.dir)->setActive(*shop);
     },
     {}, 0, QStringLiteral("active"), true},
    {"Quit", {}, "quit", 0, QStringLiteral("active"), true},
    {"the window closed", {}, "close", 0, QStringLiteral("active"), true},
    {"SIGTERM", {}, {}, SIGTERM, QStringLiteral("active"), true},
    {"the process killed", {}, {}, SIGKILL, QStringLiteral("active"), true},
};

} // namespace

TEST_P(HeldSaleEnds, TheHeldSaleStaysHeldUntilTheActThatEndsItsCart)
{
    const HeldSaleEnd& c = GetParam();
    HeldSaleEndsApp f;
    if (c.act) {
        DravikApp& app = f.start();
        // A second store, which Switch Store offers once the administrator has signed in.
        app.environment().marketRegistry().createMarket(QStringLiteral("Branch"));
        ASSERT_TRUE(RecalledCartOnTill::ringUpRecalledCart(app));
        c.act(f, app);
        if (HasFatalFailure())
            return;
        f.app.reset();
    } else {
        AppEndChild child(f.dir, {QStringLiteral("recalled")});
        ASSERT_TRUE(child.ready()) << child.saidSoFar().toStdString();
        if (c.signal != 0)
            child.signal(c.signal);
        else
            child.tell(c.told);
        ASSERT_TRUE(child.endsWithin(60000));
        EXPECT_EQ(child.crashed(), c.signal == SIGKILL) << child.log().toStdString();
    }

    const HeldSaleAfterEnd seen = heldSaleAfterEnd(f);
    EXPECT_EQ(seen.status, c.status);
    EXPECT_EQ(seen.storedLines, 2) << "the held lines stay with the record";
    EXPECT_EQ(seen.listed, c.listed);
    if (c.listed) {
        EXPECT_TRUE(seen.detail.startsWith(QStringLiteral("2 item(s) · "))) << seen.detail.toStdString();
        EXPECT_EQ(seen.amount, RecalledCartOnTill::heldAmount);
        EXPECT_EQ(seen.recalledLines, (QStringList{QStringLiteral("Jasmine Rice 5kg × 1"), QStringLiteral("Sunflower Oil 1L × 1")}));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, HeldSaleEnds, ::testing::ValuesIn(kHeldSaleEnds),
                         [](const ::testing::TestParamInfo<HeldSaleEnd>& info) { return tillCaseName(info.param.name); });

// The till with two sales held, "Rice" (₵10.00) and "Oil" (₵200.00) for a booked haircut.
struct RecalledOnTheTill : TillWindow {
    Product* rice = nullptr;
    Product* oil = nullptr;
    Appointment* booking = nullptr;
    HeldSale* riceSale = nullptr;
    HeldSale* oilSale = nullptr;

    void SetUp() override
    {
        rice = s.product(QStringLiteral("Rice"), 10);
        oil = s.product(QStringLiteral("Oil"), 200);
        booking = s.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
        Cart first;
        first.addOrIncrement(rice, 1);
        riceSale = s.sales().hold(first, s.cashier, QString());
        Cart second;
        second.addOrIncrement(oil, 1);
        second.appointmentID = booking->id();
        oilSale = s.sales().hold(second, s.cashier, QString());
        open();
    }
    QStringList listed()
    {
        QStringList labels;
        if (HeldSalesView* sheet = workspace->heldSalesSheet())
            for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("heldSaleRow")))
                if (row->isVisible())
                    labels << row->findChild<QLabel*>(QStringLiteral("heldSaleLabel"))->text();
        return labels;
    }
    void openHeldSales()
    {
        QTest::mouseClick(workspace->findChild<QWidget*>(QStringLiteral("heldSalesButton")), Qt::LeftButton);
        settle();
    }
    void recallFromList(const HeldSale* held)
    {
        openHeldSales();
        HeldSalesView* sheet = workspace->heldSalesSheet();
        ASSERT_NE(sheet, nullptr);
        for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("heldSaleRow")))
            if (row->isVisible() && row->findChild<QLabel*>(QStringLiteral("heldSaleLabel"))->text() == held->label())
                QTest::mouseClick(row->findChild<QWidget*>(QStringLiteral("recallHeldSaleButton")), Qt::LeftButton);
        settle();
    }
    QString heldSalesButton() const { return workspace->findChild<QAbstractButton*>(QStringLiteral("heldSalesButton"))->text(); }
    QString storedStatus(const HeldSale* held) const { return StoreReadBack(s.dir.path()).find<HeldSale>(held->id())->statusRaw(); }
};

// However its cart came onto the till (Recall in Held Sales, Ring Up of its booking), a held sale
// is not offered again while the cart is there; it stays held in the store, and comes back to the
// list when another held sale's cart replaces it.
TEST_F(RecalledOnTheTill, AHeldSaleWhoseCartIsOnTheTillIsNotOfferedAgain)
{
    struct Case {
        const char* name;
        std::function<void(RecalledOnTheTill&)> bringOntoTheTill;
    };
    const std::vector<Case> cases{
        {"Recall in Held Sales", [](RecalledOnTheTill& f) { f.recallFromList(f.oilSale); }},
        {"Ring Up of its booking",
         [](RecalledOnTheTill& f) {
             f.vm.ringUp(*f.booking, f.s.env);
             f.settle();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.bringOntoTheTill(*this);
        ASSERT_EQ(vm.cart().lines.size(), 1u);
        EXPECT_EQ(vm.cart().lines[0].product, oil);
        EXPECT_EQ(heldSalesButton(), QStringLiteral("Held Sales (1)"));
        openHeldSales();
        EXPECT_EQ(listed(), QStringList{riceSale->label()});
        EXPECT_EQ(oilSale->statusRaw(), QStringLiteral("active"));
        EXPECT_EQ(storedStatus(oilSale), QStringLiteral("active"));
        workspace->heldSalesSheet()->done(QDialog::Rejected);
        settle();

        // Replaced by the rice's cart: the oil's sale is offered again, the rice's is not.
        presenter.answer = true;
        recallFromList(riceSale);
        ASSERT_EQ(vm.cart().lines.size(), 1u);
        EXPECT_EQ(vm.cart().lines[0].product, rice);
        openHeldSales();
        EXPECT_EQ(listed(), QStringList{oilSale->label()});
        workspace->heldSalesSheet()->done(QDialog::Rejected);
        settle();
        EXPECT_EQ(storedStatus(riceSale), QStringLiteral("active"));
        EXPECT_EQ(storedStatus(oilSale), QStringLiteral("active"));
        // The rice's cart thrown away with the bin ends its sale; another is held for the next case.
        QTest::mouseClick(workspace->findChild<QWidget*>(QStringLiteral("cancelSaleButton")), Qt::LeftButton);
        settle();
        EXPECT_TRUE(vm.cart().lines.empty());
        EXPECT_EQ(storedStatus(riceSale), QStringLiteral("recalled"));
        Cart again;
        again.addOrIncrement(rice, 1);
        riceSale = s.sales().hold(again, s.cashier, QString());
        settle();
    }
}

// A sale whose save fails changes nothing: the cart stays on the till, its held sale stays held
// (in the store and out of the list while its cart is there), and no sale is recorded; paid again,
// the sale and the end of the held sale are saved together.
TEST_F(RecalledOnTheTill, ASaleThatFailsLeavesItsHeldSaleHeld)
{
    recallFromList(oilSale);
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    const auto pay = [this] {
        QTest::mouseClick(workspace->findChild<QWidget*>(QStringLiteral("payButton")), Qt::LeftButton);
        settle();
        typeIntoFocus(QStringLiteral("200"));
        press(Qt::Key_Return);
    };
    s.ctx.failNextSaveAtStatement(3);
    pay();
    ASSERT_FALSE(presenter.shown.isEmpty());
    EXPECT_TRUE(presenter.shown.back().startsWith(QStringLiteral("Heads up: "))) << presenter.shown.back().toStdString();
    EXPECT_EQ(vm.lastCompletedSale(), nullptr);
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(oilSale->statusRaw(), QStringLiteral("active"));
    EXPECT_FALSE(s.ctx.hasChanges());
    EXPECT_EQ(storedStatus(oilSale), QStringLiteral("active"));
    EXPECT_EQ(StoreReadBack(s.dir.path()).count<Sale>(), 0);
    EXPECT_EQ(heldSalesButton(), QStringLiteral("Held Sales (1)"));

    if (workspace->paymentSheet())
        workspace->paymentSheet()->reject();
    settle();
    pay();
    ASSERT_NE(vm.lastCompletedSale(), nullptr);
    EXPECT_EQ(storedStatus(oilSale), QStringLiteral("recalled"));
    EXPECT_EQ(StoreReadBack(s.dir.path()).count<Sale>(), 1);
    EXPECT_EQ(booking->statusRaw(), QStringLiteral("completed"));
}
