// A double-click on an entry of anything that closes on a click (a pop-up, a popover, a menu, a
// drop-down list, a date's calendar, a sheet's list) makes that one choice: the rest of the click
// and the second click reach nothing the closed window uncovers (no "+" of a cart line beneath the
// customer picker, no button taking the keyboard), and a click once the double-click interval has
// gone does reach it. The clicks go through the window system's path with the test's own clock.
#include "App/TillWindow.h"
#include "Models/Customer.h"
#include "Models/Enums.h"
#include "Models/Product.h"
#include "Models/Staff.h"
#include "Models/Tax.h"
#include "Views/POS/CartLineRow.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "ViewModels/TaxesSettingsModel.h"
#include "Views/POS/CartPanelView.h"
#include "Views/Products/ProductsView.h"
#include "Views/Sales/SalesHistoryView.h"
#include "Views/Settings/TaxesSettingsSection.h"
#include "support/ShownWidget.h"
#include "support/WindowPointer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

// Declared ahead so that each case's callbacks can take the fixture by reference while the fixture
// itself takes the case type as its parameter.
struct DoubleClickOnAChoice;

// Where the entry to double-click is on the screen, and what under it reacts to a click (a
// button put there when none is given).
struct ChoiceSpot {
    // In global screen coordinates, as mapToGlobal gives them; the test double-clicks there and,
    // after the interval, clicks there once more.
    QPoint entry;
    // Guarded: a cart line's button goes with its row.
    QPointer<QAbstractButton> beneath = nullptr;
};

// One row of the parameter table: `open` runs first and must leave a pop-up or modal window on
// screen, and `chosen` runs after the double-click to check that exactly the one choice was made.
struct ClosesOnAClickCase {
    const char* name;
    // Shows the screen and opens what closes on a click over it.
    std::function<ChoiceSpot(DoubleClickOnAChoice&)> open;
    // The choice the double-click made, as the screen shows it.
    std::function<void(DoubleClickOnAChoice&)> chosen;
};

// Prints only the case's name when a failure shows the parameter, since the two callbacks have
// nothing readable to print.
void PrintTo(const ClosesOnAClickCase& c, std::ostream* os) { *os << c.name; }

// The till fixture made a parameterised test: each instance reads its case through GetParam and
// hands itself to the case's callbacks.
struct DoubleClickOnAChoice : TillWindow, ::testing::WithParamInterface<ClosesOnAClickCase> {
    Product* sardines = nullptr;
    Product* rice = nullptr;
    Product* haircut = nullptr;
    // The day of the month a calendar's entry stands for.
    int dayChosen = 0;
    // Set only by the taxes case; released after the till fixture's own tear-down, so the model
    // outlives whatever of the window was handed a reference to it.
    std::unique_ptr<TaxesSettingsModel> taxes;

    void TearDown() override
    {
        TillWindow::TearDown();
        taxes.reset();
    }

    // Haircut is a service that asks for staff, so its cart line offers the staff menu; Esi is the
    // one staff member that menu can name; Bank Road Stores is the only customer made here.
    void SetUp() override
    {
        sardines = s.product(QStringLiteral("Sardines"), 5);
        rice = s.product(QStringLiteral("Rice"), 10);
        haircut = s.product(QStringLiteral("Haircut"), 30, 0, 0, ProductType::service);
        haircut->setAskForStaff(true);
        s.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
        s.customer(QStringLiteral("Bank Road Stores"));
    }

    // The till with Sardines and Rice in the sale.
    void openTill()
    {
        // Sardines and Rice each go in once, so each line starts at quantity 1; the customer case
        // relies on Sardines staying at 1.
        open();
        vm.addToCart(sardines);
        vm.addToCart(rice);
        settle();
    }
    // Another screen in the window, with an administrator signed in.
    template <class View> View* openScreen(View* view)
    {
        // The administrator is signed in and saved before the view is built, so the screen is made
        // for someone allowed to use it.
        s.session.setCurrentUser(s.admin);
        s.ctx.save();
        // The main window takes ownership of the view; the size is set after showing so the screen
        // lays out at 1280 by 800.
        window.setCentralWidget(view);
        showActive(window);
        window.resize(1280, 800);
        settle();
        return view;
    }

    // A shown widget of that name in any window (popovers and sheets too).
    template <class T = QWidget> QPointer<T> shown(const QString& name) const { return shownWidget<T>(name); }
    // Gives global coordinates, the same space as ChoiceSpot::entry.
    QPoint centreOf(const QWidget* w) const { return w->mapToGlobal(w->rect().center()); }
    // Goes from the product to its cart line's id, then to the row showing that id; null when the
    // product is not in the cart or no row shows its line.
    CartLineRow* lineRow(const Product* product) const
    {
        for (const CartLine& l : vm.cart().lines)
            if (l.product == product)
                for (CartLineRow* row : workspace->cartPanel()->rows())
                    if (row->lineID() == l.id)
                        return row;
        return nullptr;
    }
    // A product not in the cart gives a default line, so checks compare against its default fields
    // rather than failing on a missing line.
    CartLine line(const Product* product) const
    {
        for (const CartLine& l : vm.cart().lines)
            if (l.product == product)
                return l;
        return {};
    }
    // Opens the menu of that name where its button would, and gives the spot of its entry.
    QPoint popUpMenu(QMenu* shownMenu, QWidget* under, const QString& entry)
    {
        EXPECT_NE(shownMenu, nullptr) << entry.toStdString();
        if (!shownMenu)
            return {};
        // Guarded because settling may delete the menu; the test then fails instead of reading a
        // dead pointer.
        const QPointer<QMenu> menu = shownMenu;
        // Placed at the bottom-left corner of `under`, where a menu button drops its menu.
        menu->popup(under->mapToGlobal(QPoint(0, under->height())));
        settle();
        if (!menu) {
            ADD_FAILURE() << "the menu has gone";
            return {};
        }
        // An entry matches by object name or by text: "removeLineAction" is found by name, "Esi"
        // by its text.
        for (QAction* action : menu->actions())
            if (action->objectName() == entry || action->text() == entry)
                return menu->mapToGlobal(menu->actionGeometry(action).center());
        ADD_FAILURE() << "no entry " << entry.toStdString();
        return {};
    }
    // A drop-down's list opened, and the spot of its entry at `row`.
    QPoint dropDown(QComboBox* shownBox, int row)
    {
        EXPECT_NE(shownBox, nullptr);
        if (!shownBox)
            return {};
        // Guarded for the same reason as the menu: the drop-down may go while its list opens.
        const QPointer<QComboBox> box = shownBox;
        box->showPopup();
        settle();
        if (!box) {
            ADD_FAILURE() << "the drop-down has gone";
            return {};
        }
        QAbstractItemView* list = box->view();
        // The centre of that row in the open list's viewport; row 2 is the third entry.
        return list->viewport()->mapToGlobal(list->visualRect(box->model()->index(row, 0)).center());
    }
};

namespace {

using F = DoubleClickOnAChoice;

const std::vector<ClosesOnAClickCase>& closesOnAClick()
{
    // Built once and kept for the whole run, so the suite's parameters refer to the same cases.
    static const std::vector<ClosesOnAClickCase> cases{
        {"The customer picker over a line's plus",
         [](F& f) {
             f.openTill();
             QTest::mouseClick(f.shown(QStringLiteral("customerButton")), Qt::LeftButton);
             f.settle();
             const QPointer<QWidget> picker = f.shown(QStringLiteral("customerPicker"));
             const QPointer<QListView> list = f.shown<QListView>(QStringLiteral("customerList"));
             const QPointer<QAbstractButton> plus = f.lineRow(f.sardines)->findChild<QAbstractButton*>(QStringLiteral("plusButton"));
             // The picker placed so that its first customer is over Sardines' "+".
             const QPoint customer = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(0, 0)).center());
             // Moves the picker by the gap between the first customer's centre and the "+" centre,
             // so the customer entry sits exactly over Sardines' "+".
             picker->move(picker->pos() + f.centreOf(plus) - customer);
             f.settle();
             EXPECT_NE(plus, nullptr) << "Sardines' \"+\" is still there";
             if (!plus)
                 return ChoiceSpot{};
             // The "+" itself is what lies beneath, so a stray click would show as a second
             // Sardines.
             return ChoiceSpot{f.centreOf(plus), plus};
         },
         [](F& f) {
             ASSERT_NE(f.vm.cart().customer(), nullptr);
             EXPECT_EQ(f.vm.cart().customer()->name().toStdString(), "Bank Road Stores");
             EXPECT_EQ(f.line(f.sardines).quantity, 1) << "Sardines stay at 1";
         }},
        {"Who did it, a member",
         [](F& f) {
             f.openTill();
             // Added after the till opens, so Haircut's row is the one with the staff picker.
             f.vm.addToCart(f.haircut);
             f.settle();
             CartLineRow* row = f.lineRow(f.haircut);
             auto* picker = row->findChild<QWidget*>(QStringLiteral("staffPicker"));
             return ChoiceSpot{f.popUpMenu(row->findChild<QMenu*>(QStringLiteral("staffMenu")), picker, QStringLiteral("Esi"))};
         },
         [](F& f) { EXPECT_EQ(f.line(f.haircut).staffName.toStdString(), "Esi"); }},
        {"A line's menu, Remove",
         [](F& f) {
             f.openTill();
             CartLineRow* row = f.lineRow(f.rice);
             return ChoiceSpot{f.popUpMenu(row->findChild<QMenu*>(QStringLiteral("lineMenu")),
                                           row->findChild<QWidget*>(QStringLiteral("lineMenuButton")), QStringLiteral("removeLineAction"))};
         },
         [](F& f) {
             // Removing Rice must leave Sardines as the only line.
             ASSERT_EQ(f.vm.cart().lines.size(), 1u);
             EXPECT_EQ(f.vm.cart().lines.front().product, f.sardines);
         }},
        {"The line discount popover, Apply",
         [](F& f) {
             f.openTill();
             f.workspace->cartPanel()->openDiscountPopover(f.line(f.rice).id);
             f.settle();
             // A discount of 1 is typed before Apply, so the check sees whether Apply took it.
             QTest::keyClicks(f.shown<QLineEdit>(QStringLiteral("lineDiscountPopoverField")), QStringLiteral("1"));
             return ChoiceSpot{f.centreOf(f.shown(QStringLiteral("lineDiscountPopoverApply")))};
         },
         [](F& f) { EXPECT_EQ(f.line(f.rice).lineDiscount, 1); }},
        {"The price popover, Cancel",
         [](F& f) {
             f.openTill();
             f.workspace->cartPanel()->openPricePopover(f.line(f.rice).id);
             f.settle();
             // 8 is typed and then cancelled, so Rice keeps the price of 10 it was made with.
             QTest::keyClicks(f.shown<QLineEdit>(QStringLiteral("pricePopoverField")), QStringLiteral("8"));
             return ChoiceSpot{f.centreOf(f.shown(QStringLiteral("pricePopoverCancel")))};
         },
         [](F& f) { EXPECT_EQ(f.line(f.rice).unitPrice(), 10); }},
        {"The Sale menu, Hold Sale",
         [](F& f) {
             f.openTill();
             QMenuBar* bar = f.window.menuBar();
             auto* menu = bar->findChild<QMenu*>(QStringLiteral("saleMenu"));
             return ChoiceSpot{f.popUpMenu(menu, bar, QStringLiteral("holdSaleAction"))};
         },
         [](F& f) {
             EXPECT_TRUE(f.vm.cart().lines.empty());
             // Holding empties the cart and leaves one held sale.
             EXPECT_EQ(f.workspace->model().heldSaleCount(), 1);
         }},
        {"The held sales sheet, Recall",
         [](F& f) {
             f.openTill();
             // A sale is held first so the sheet has something to recall; recalling brings both
             // lines back.
             QTest::mouseClick(f.shown(QStringLiteral("holdButton")), Qt::LeftButton);
             f.settle();
             QTest::mouseClick(f.shown(QStringLiteral("heldSalesButton")), Qt::LeftButton);
             f.settle();
             return ChoiceSpot{f.centreOf(f.shown(QStringLiteral("recallHeldSaleButton")))};
         },
         [](F& f) {
             EXPECT_EQ(f.vm.cart().lines.size(), 2u);
             EXPECT_EQ(f.shown(QStringLiteral("heldSalesSheet")), nullptr);
         }},
        {"New product's type chooser, Service",
         [](F& f) {
             f.openScreen(new ProductsView(f.s.env, &f.s.session));
             QTest::mouseClick(f.shown(QStringLiteral("newProductTypeButton")), Qt::LeftButton);
             f.settle();
             // The entry's object name is "newProductType_" followed by the service type's raw
             // value.
             return ChoiceSpot{f.centreOf(f.shown(QStringLiteral("newProductType_") + Enums::rawValue(ProductType::service)))};
         },
         [](F& f) {
             const QPointer<QLineEdit> name = f.shown<QLineEdit>(QStringLiteral("productNameField"));
             ASSERT_NE(name, nullptr) << "the new product's editor shows";
             // The name field keeps the keyboard, so nothing the closed chooser uncovered took it.
             EXPECT_EQ(QApplication::focusWidget(), name) << "its name has the keyboard";
         }},
        {"Taxes, Move Products To another group",
         [](F& f) {
             auto* standard = f.s.ctx.create<TaxGroup>(QStringLiteral("Standard"), std::vector<Tax*>{}, 0);
             f.s.ctx.create<TaxGroup>(QStringLiteral("Exempt"), std::vector<Tax*>{}, 1);
             // Rice goes in Standard and Exempt stays empty; the first enabled move button is
             // used, expected to be the button of the group that holds Rice.
             f.rice->setTaxGroup(standard);
             f.s.ctx.save();
             f.taxes = std::make_unique<TaxesSettingsModel>(f.s.ctx, *f.s.settings);
             f.openScreen(new TaxesSettingsSection(*f.taxes, &f.presenter))->refresh();
             f.settle();
             for (auto* move : f.window.findChildren<QPushButton*>(QStringLiteral("moveProductsButton")))
                 if (move->isEnabled())
                     return ChoiceSpot{f.popUpMenu(move->menu(), move, QStringLiteral("Exempt"))};
             ADD_FAILURE() << "no group has products to move";
             return ChoiceSpot{};
         },
         [](F& f) {
             ASSERT_NE(f.rice->taxGroup(), nullptr);
             EXPECT_EQ(f.rice->taxGroup()->name().toStdString(), "Exempt");
         }},
        {"A drop-down list, the products' type filter",
         [](F& f) {
             f.openScreen(new ProductsView(f.s.env, &f.s.session));
             return ChoiceSpot{f.dropDown(f.shown<QComboBox>(QStringLiteral("productTypeFilter")), 2)};
         },
         [](F& f) {
             const QPointer<QComboBox> filter = f.shown<QComboBox>(QStringLiteral("productTypeFilter"));
             ASSERT_NE(filter, nullptr);
             // Index 2 is the row whose spot `dropDown` gave.
             EXPECT_EQ(filter->currentIndex(), 2);
         }},
        {"A date's calendar, a day",
         [](F& f) {
             f.openScreen(new SalesHistoryView(&f.s.env, f.s.session));
             const QPointer<QDateEdit> from = f.shown<QDateEdit>(QStringLiteral("historyFromDate"));
             EXPECT_NE(from, nullptr);
             if (!from)
                 return ChoiceSpot{};
             // A click on its arrow opens the calendar.
             QStyleOptionComboBox option;
             option.initFrom(from);
             option.editable = true;
             const QRect arrow = from->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, from);
             WindowPointer(f.window).clickAtOnce(from->mapToGlobal(arrow.center()));
             f.settle();
             EXPECT_NE(from, nullptr);
             if (!from)
                 return ChoiceSpot{};
             // Qt's calendar widget keeps its day grid in a table view under this object name.
             auto* days = from->calendarWidget()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
             EXPECT_TRUE(days && days->isVisible()) << "the calendar opened";
             if (!days)
                 return ChoiceSpot{};
             // The middle of the fourth week.
             const QModelIndex day = days->model()->index(4, 4);
             // The day of the month shown at that cell, so the check compares days rather than
             // cells.
             f.dayChosen = days->model()->data(day).toInt();
             return ChoiceSpot{days->viewport()->mapToGlobal(days->visualRect(day).center())};
         },
         [](F& f) {
             const QPointer<QDateEdit> from = f.shown<QDateEdit>(QStringLiteral("historyFromDate"));
             ASSERT_NE(from, nullptr);
             EXPECT_EQ(from->date().day(), f.dayChosen);
         }},
    };
    return cases;
}

} // namespace

TEST_P(DoubleClickOnAChoice, MakesTheChoiceAndReachesNothingBeneathUntilTheIntervalHasGone)
{
    const ClosesOnAClickCase& c = GetParam();
    const ChoiceSpot spot = c.open(*this);
    // A fatal failure while opening ends the test here rather than clicking at an empty spot.
    ASSERT_FALSE(HasFatalFailure());
    // A menu or drop-down is a pop-up; a sheet or chooser may be modal, so either counts as open.
    const QPointer<QWidget> opened = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    ASSERT_NE(opened, nullptr) << "it is open";
    QPointer<QAbstractButton> beneath = spot.beneath;
    // When the case names nothing beneath, an 80 by 30 button is centred on the entry (40 and 15
    // are half its size) and raised above its siblings, so the window's widget at that spot is
    // that button.
    if (!beneath) {
        // A button of the window under the entry.
        QWidget* host = window.centralWidget();
        beneath = new QPushButton(QStringLiteral("Beneath"), host);
        beneath->setObjectName(QStringLiteral("buttonBeneath"));
        beneath->setGeometry(QRect(host->mapFromGlobal(spot.entry) - QPoint(40, 15), QSize(80, 30)));
        beneath->show();
        beneath->raise();
    }
    // Counts every click the button gets from here on.
    QSignalSpy clicks(beneath, &QAbstractButton::clicked);

    WindowPointer pointer(window);
    pointer.doubleClick(spot.entry);
    settle();

    // The window may have been deleted on closing; a null guard counts as closed.
    EXPECT_TRUE(!opened || !opened->isVisible()) << "the click closed it";
    c.chosen(*this);
    // A fatal check, since the message and the checks below read the button.
    ASSERT_NE(beneath, nullptr) << "what was beneath has gone";
    EXPECT_EQ(clicks.count(), 0) << "the double-click reached the " << beneath->objectName().toStdString() << " beneath";
    EXPECT_NE(QApplication::focusWidget(), beneath) << "and gave it the keyboard";

    // A single click once the interval has gone must reach the button exactly once, showing that
    // its earlier count of zero came from the double-click being held back, not from a wrong spot.
    pointer.clickAfterTheInterval(spot.entry);
    settle();
    EXPECT_EQ(clicks.count(), 1) << "a click after the interval reaches it";
}

// One test per case, named from the case's name.
INSTANTIATE_TEST_SUITE_P(EveryWindowThatClosesOnAClick, DoubleClickOnAChoice, ::testing::ValuesIn(closesOnAClick()),
                         [](const ::testing::TestParamInfo<ClosesOnAClickCase>& info) { return tillCaseName(info.param.name); });
