// Each sheet of the till opens whole on every open: from the moment it has a window to the moment
// it is on screen it is given one size, the one its content asks for (cut to the window's room),
// and one place, centred over the window. Nothing sizes it on the way (Qt's own first size, at
// most two thirds of the screen, or its bare minimum) for a window manager to show instead. So the
// payment sheet shows its keypad and its Change Due line without scrolling, on a fresh store's
// first Pay and after the main window was resized.
#include "App/TillWindow.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Views/POS/PaymentSheetHost.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLayout>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every size and place the window of that name is given while the test runs.
class SheetGeometryLog : public QObject {
public:
    explicit SheetGeometryLog(QString name) : m_name(std::move(name)) { qApp->installEventFilter(this); }
    ~SheetGeometryLog() override { qApp->removeEventFilter(this); }

    std::vector<QSize> sizes;
    std::vector<QPoint> places;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || watched->objectName() != m_name || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        if (event->type() == QEvent::Resize)
            sizes.push_back(static_cast<QResizeEvent*>(event)->size());
        else if (event->type() == QEvent::Move)
            places.push_back(static_cast<QMoveEvent*>(event)->pos());
        return false;
    }

private:
    QString m_name;
};

QString sizeText(QSize s) { return QStringLiteral("%1×%2").arg(s.width()).arg(s.height()); }

// The room a sheet hangs in: the main window's content below its menus.
QRect tillRoom(const QMainWindow& window)
{
    const QWidget* content = window.centralWidget();
    return {content->mapToGlobal(QPoint(0, 0)), content->size()};
}

// What the sheet's content asks for at the width it has: its layout's height for that width (or its
// size hint), no less than its minimum, cut to the room the window gives.
QSize asksFor(QWidget* sheet, const QRect& room)
{
    QLayout* layout = sheet->layout();
    layout->activate();
    const QRect outer = sheet->frameGeometry();
    const QRect inner = sheet->geometry();
    const int frameHeight = outer.height() - inner.height();
    const int width = sheet->width();
    int height = layout->hasHeightForWidth() ? std::max(layout->totalHeightForWidth(width), layout->totalMinimumSize().height())
                                             : sheet->sizeHint().height();
    height = std::clamp(std::min(height, room.height() - frameHeight), sheet->minimumHeight(), sheet->maximumHeight());
    return {width, height};
}

// A part shown whole in its sheet: visible, and not scrolled out of the area that holds it.
std::string shownWhole(const QWidget* sheet, const char* name)
{
    const auto* part = sheet->findChild<QWidget*>(QString::fromLatin1(name));
    if (!part || !part->isVisible())
        return std::string(name) + " is not shown";
    for (const QWidget* w = part->parentWidget(); w && w != sheet; w = w->parentWidget())
        if (const auto* scroll = qobject_cast<const QScrollArea*>(w)) {
            const QRect seen(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
            const QRect at(part->mapToGlobal(QPoint(0, 0)), part->size());
            if (!seen.contains(at))
                return std::string(name) + " is scrolled out of view";
        }
    return {};
}

} // namespace


// The till with rice in stock, a weighed product, a held sale and a customer with points.
struct SheetOpensWhole : TillWindow, ::testing::WithParamInterface<std::tuple<int, int>> {
    Product* rice = nullptr;
    Product* sugar = nullptr;
    Customer* ama = nullptr;

    void SetUp() override
    {
        rice = s.product(QStringLiteral("Royal Aroma Jasmine Rice 5kg"), 120);
        sugar = s.product(QStringLiteral("Loose Brown Sugar"), 14, 50, 0, ProductType::inventory, SellingUnit::kg);
        ama = s.customer(QStringLiteral("Abena Owusu-Ansah"), 640);
        s.settings->setApproveRedeemPoints(true);
        Cart held;
        held.addOrIncrement(rice, 2);
        s.sales().hold(held, s.cashier, QStringLiteral("Collecting after work"));
        open();
    }

    void click(QWidget* root, const char* name)
    {
        auto* button = root ? root->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
        ASSERT_NE(button, nullptr) << name;
        button->click();
        settle();
    }
    void ringUpRice()
    {
        vm.addToCart(rice);
        settle();
    }
    void pay()
    {
        ringUpRice();
        click(workspace, "payButton");
    }
    void sell()
    {
        ringUpRice();
        const double total = vm.cart().calculation(s.settings->taxInclusivePricing()).total;
        workspace->completeSale({CheckoutTestStore::cash(total, total)});
        settle();
    }
};

struct WholeSheetCase {
    const char* name;
    // The sheet's object name.
    const char* sheet;
    std::function<void(SheetOpensWhole&)> open;
    // Parts that must be in view as it opens.
    std::vector<const char*> whole;
};

struct WindowMoment {
    const char* name;
    std::function<void(SheetOpensWhole&)> before;
};

namespace {

const std::vector<WholeSheetCase>& sheetsToOpenWhole()
{
    using F = SheetOpensWhole;
    static const std::vector<WholeSheetCase> cases{
        {"payment", "paymentSheetHost", [](F& f) { f.pay(); }, {"cashKeypad", "changeDueLabel", "completeSaleButton"}},
        {"approval over the payment sheet", "approvalSheet",
         [](F& f) {
             Cart cart;
             cart.setCustomer(f.ama);
             f.vm.setCart(cart);
             f.pay();
             QWidget* payment = f.workspace->paymentSheet();
             f.click(payment, "usePointsButton");
             f.click(payment, "redeemPointsButton");
         },
         {"approveButton"}},
        {"quantity", "quantityEntrySheet",
         [](F& f) {
             f.vm.addToCart(f.sugar);
             f.settle();
         },
         {}},
        {"held sales", "heldSalesSheet", [](F& f) { f.click(f.workspace, "heldSalesButton"); }, {}},
        {"receipt", "receiptView", [](F& f) { f.sell(); }, {}},
        {"send receipt", "sendReceiptSheet",
         [](F& f) {
             f.sell();
             f.click(f.workspace->receiptSheet(), "emailButton");
         },
         {"sendButton"}},
    };
    return cases;
}

const std::vector<WindowMoment>& windowMoments()
{
    static const std::vector<WindowMoment> moments{
        {"on a fresh store", [](SheetOpensWhole&) {}},
        {"right after the window was made smaller", [](SheetOpensWhole& f) { f.window.resize(1100, 720); }},
        {"right after the window was made larger",
         [](SheetOpensWhole& f) {
             f.window.resize(1100, 720);
             f.settle();
             f.window.resize(1280, 800);
         }},
    };
    return moments;
}

} // namespace

TEST_P(SheetOpensWhole, ItIsGivenItsFullSizeCentredOverTheWindowAndNothingElse)
{
    const WholeSheetCase& c = sheetsToOpenWhole()[std::get<0>(GetParam())];
    windowMoments()[std::get<1>(GetParam())].before(*this);
    const SheetGeometryLog log(QString::fromLatin1(c.sheet));
    c.open(*this);
    ASSERT_FALSE(HasFatalFailure());
    settle();

    QPointer<QWidget> sheet;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QString::fromLatin1(c.sheet))
            sheet = w;
    ASSERT_NE(sheet, nullptr) << c.sheet << " did not open";

    const QRect room = tillRoom(window);
    const QSize full = asksFor(sheet, room);
    EXPECT_EQ(sizeText(sheet->size()).toStdString(), sizeText(full).toStdString()) << "the sheet's size is what its content asks for";
    const QPoint off = sheet->frameGeometry().center() - room.center();
    EXPECT_LE(std::abs(off.x()), 1) << "centred across the window";
    EXPECT_LE(std::abs(off.y()), 1) << "centred down the window";
    EXPECT_TRUE(room.contains(sheet->frameGeometry()));
    for (const char* part : c.whole)
        EXPECT_EQ(shownWhole(sheet, part), "");

    // On its way to the screen it was given that size and that place only.
    QStringList sizes;
    for (const QSize s : log.sizes)
        if (s != sheet->size())
            sizes << sizeText(s);
    EXPECT_EQ(sizes.join(QStringLiteral(", ")).toStdString(), "") << "sizes other than " << sizeText(sheet->size()).toStdString();
    QStringList places;
    for (const QPoint p : log.places)
        if (p != sheet->pos())
            places << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    EXPECT_EQ(places.join(QStringLiteral("; ")).toStdString(), "") << "places other than its centred one";
}

INSTANTIATE_TEST_SUITE_P(TillSheets, SheetOpensWhole,
                         ::testing::Combine(::testing::Range(0, int(sheetsToOpenWhole().size())), ::testing::Range(0, int(windowMoments().size()))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return tillCaseName(sheetsToOpenWhole()[std::get<0>(info.param)].name) + "_"
                                 + tillCaseName(windowMoments()[std::get<1>(info.param)].name);
                         });
