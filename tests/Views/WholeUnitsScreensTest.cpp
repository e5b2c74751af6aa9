/*
 * Checks that every screen where a product quantity is typed refuses a fraction for a product sold
 * in whole units and accepts one for a weighed product, and that the cart's steppers land on whole
 * numbers. WholeUnitScreens builds, per case, a store with Nails in the chosen unit, a receipt
 * selling 3 and a draft order line for 2. fields() holds one entry per screen: a lambda that opens
 * that screen, types the quantity, takes it and reports the message shown and whether stock, the
 * order or the screen's result changed, plus the message expected on refusal. Each field runs
 * against each case on a fresh fixture, with deferred deletions flushed before the fixture goes.
 */
#include "Components/MessageLabel.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/CheckoutTestStore.h"
#include "Services/PurchaseOrderService.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/RefundViewModel.h"
#include "Views/Inventory/StockAdjustmentSheet.h"
#include "Views/POS/CartLineRow.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/POSWorkspaceView.h"
#include "Views/POS/QuantityEntrySheet.h"
#include "Views/PurchaseOrders/PurchaseOrderDetailView.h"
#include "Views/PurchaseOrders/PurchaseOrderLineRow.h"
#include "Views/PurchaseOrders/PurchaseOrdersView.h"
#include "Views/PurchaseOrders/ReceivePurchaseOrderSheet.h"
#include "Views/Sales/RefundView.h"
#include "support/ScreenTestSupport.h"
#include "support/TillFakes.h"
#include "support/WholeUnitMessages.h"

#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A store with Nails in the unit under test: 10 on hand, 3 sold on a receipt, and a draft order
// for 2 more. The administrator is signed in at an open till.
struct WholeUnitScreens : TillFakes {
    Product* nails = nullptr;
    Sale* sale = nullptr;
    PurchaseOrder* order = nullptr;
    PurchaseOrderLine* orderLine = nullptr;

    // The administrator is made the current user before anything is sold or ordered.
    explicit WholeUnitScreens(SellingUnit unit)
    {
        s.session.setCurrentUser(s.admin);
        nails = s.product(QStringLiteral("Nails"), 4, 10, 0, ProductType::inventory, unit);
        Cart cart;
        // Three of the ten sold, so the refund screen has a line to return from.
        cart.addOrIncrement(nails, 3);
        sale = s.sell(cart);
        PurchaseOrderService& orders = s.env.purchaseOrderService();
        order = orders.createOrder(s.admin);
        order->setSupplierName(QStringLiteral("Ironmongers Ltd"));
        // The draft line orders 2; the order fields report a change when quantityOrdered is no
        // longer 2.
        orderLine = orders.addLine(*order, *nails, 2, 1.5, true);
    }
};

// What the person sees after typing into a field and taking it (Return, or the screen's button),
// and whether anything it stands for changed.
struct Seen {
    // Empty when nothing is shown beside the field.
    QString message;
    bool changed = false;
};

// A missing label gives "<no message label>", so a screen without it fails the comparison
// readably.
QString messageOf(const QWidget* root, const char* name)
{
    auto* label = ScreenTest::find<MessageLabel>(root, name);
    return label ? label->message() : QStringLiteral("<no message label>");
}

// Stock In, Stock Out or Adjust on the stock sheet.
Seen stockSheet(WholeUnitScreens& t, const char* mode, const QString& typed)
{
    // Read before the sheet opens, so any stock movement from applying shows as a change.
    const double stock = t.nails->stockQuantity();
    StockAdjustmentSheet sheet(*t.nails, &t.s.env, &t.s.session);
    ScreenTest::show(sheet);
    // The mode button is clicked first, so the typed quantity is applied as Stock In, Stock Out or
    // Adjust.
    QTest::mouseClick(ScreenTest::find<QPushButton>(&sheet, mode), Qt::LeftButton);
    ScreenTest::retype(ScreenTest::find<QLineEdit>(&sheet, "quantityField"), typed);
    QTest::mouseClick(ScreenTest::find<QPushButton>(&sheet, "applyButton"), Qt::LeftButton);
    return {messageOf(&sheet, "errorMessage"), t.nails->stockQuantity() != stock};
}

struct Field {
    const char* name;
    // Opens the field's screen, types the given text, takes it, and reports what was shown and
    // whether anything changed.
    std::function<Seen(WholeUnitScreens&, const QString&)> type;
    // What the field says to a fraction of a unit sold whole.
    QString message;
};


// Every field where a quantity of a product is typed.
const std::vector<Field>& fields()
{
    // Built once on first call; wholeNumber and orderRefusal are the messages shared with the
    // support header.
    static const std::vector<Field> all{
        {"cart: the quantity sheet",
         [](WholeUnitScreens& t, const QString& typed) {
             QuantityEntrySheet sheet(*t.nails, 1, QStringLiteral("₵"), nullptr);
             // Counts emissions of confirmed, so a change here means the sheet handed a quantity
             // back.
             QSignalSpy confirmed(&sheet, &QuantityEntrySheet::confirmed);
             sheet.open();
             ScreenTest::retype(ScreenTest::find<QLineEdit>(&sheet, "quantityField"), typed, true);
             return Seen{messageOf(&sheet, "quantityMessage"), !confirmed.isEmpty()};
         },
         QStringLiteral("Enter a whole number above zero.")},
        {"refund: the line's quantity",
         [](WholeUnitScreens& t, const QString& typed) {
             RefundView view(&t.s.env, t.s.session);
             ScreenTest::show(view);
             // Typing the receipt number loads the sale, whose first line is the 3 Nails sold.
             ScreenTest::retype(ScreenTest::find<QLineEdit>(&view, "receiptNumberField"), t.sale->invoiceNumber(), true);
             SaleItem* line = t.sale->items()[0];
             // The view model decides per line whether its quantity is typed as an amount or set
             // with a stepper.
             if (RefundViewModel::takesTypedAmount(*line)) {
                 ScreenTest::retype(ScreenTest::find<QLineEdit>(&view, "refundAmountField"), typed);
             } else {
                 auto* stepper = ScreenTest::find<QDoubleSpinBox>(&view, "refundQuantityStepper");
                 stepper->setFocus();
                 stepper->selectAll();
                 QTest::keyClicks(stepper, typed);
                 // Tab moves focus away so the spin box takes its text as a value.
                 QTest::keyClick(stepper, Qt::Key_Tab);
                 EXPECT_EQ(stepper->text().toStdString(), typed.toStdString()) << "the box keeps what was typed";
             }
             // The refund button must be enabled exactly when the line has a quantity to return.
             const bool chosen = view.viewModel().returnQuantity(*line) != 0;
             EXPECT_EQ(ScreenTest::find<QPushButton>(&view, "processRefundButton")->isEnabled(), chosen);
             // Said beside the line's field.
             return Seen{messageOf(&view, "refundLineMessage"), chosen};
         },
         wholeNumber},
        {"stock: Stock In", [](WholeUnitScreens& t, const QString& typed) { return stockSheet(t, "modeStockIn", typed); }, wholeNumber},
        {"stock: Stock Out", [](WholeUnitScreens& t, const QString& typed) { return stockSheet(t, "modeStockOut", typed); }, wholeNumber},
        {"stock: Adjust", [](WholeUnitScreens& t, const QString& typed) { return stockSheet(t, "modeAdjust", typed); }, wholeNumber},
        {"order: a line's quantity",
         [](WholeUnitScreens& t, const QString& typed) {
             PurchaseOrdersView view(&t.s.env, t.s.session);
             ScreenTest::show(view);
             t.settle();
             auto* list = ScreenTest::find<QAbstractItemView>(&view, "purchaseOrderList");
             const QModelIndex row = list->model()->index(0, 0);
             // Clicking the centre of the first row's rectangle opens that order in the detail
             // stack.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
             t.settle();
             auto* detail = qobject_cast<PurchaseOrderDetailView*>(
                 ScreenTest::find<QStackedWidget>(&view, "purchaseOrderDetailStack")->currentWidget());
             // No detail view on show yields a placeholder message and no change, so the field
             // fails visibly.
             if (!detail)
                 return Seen{QStringLiteral("<no order shown>"), false};
             // Guarded: the order's lines may be made again while the events turn.
             const QPointer<PurchaseOrderLineRow> lineRow = detail->findChild<PurchaseOrderLineRow*>();
             ScreenTest::retype(ScreenTest::find<QLineEdit>(lineRow, "lineQuantityField"), typed, true);
             t.settle();
             if (!lineRow)
                 return Seen{QStringLiteral("<the line's row has gone>"), t.orderLine->quantityOrdered() != 2};
             return Seen{messageOf(lineRow, "orderLineMessage"), t.orderLine->quantityOrdered() != 2};
         },
         orderRefusal},
        {"order: what arrived",
         [](WholeUnitScreens& t, const QString& typed) {
             // The order is marked sent before the receive sheet opens on it.
             t.s.env.purchaseOrderService().markSent(*t.order);
             const double stock = t.nails->stockQuantity();
             ReceivePurchaseOrderSheet sheet(*t.order, &t.s.env, &t.s.session);
             ScreenTest::show(sheet);
             ScreenTest::retype(ScreenTest::find<QLineEdit>(&sheet, "arrivedField"), typed);
             QTest::mouseClick(ScreenTest::find<QPushButton>(&sheet, "receiveIntoStockButton"), Qt::LeftButton);
             // A change is stock that moved or any quantity recorded as received on the line.
             return Seen{messageOf(&sheet, "receiveErrorLabel"), t.nails->stockQuantity() != stock || t.orderLine->quantityReceived() != 0};
         },
         orderRefusal},
    };
    return all;
}

} // namespace

// A fraction of a unit sold whole typed into any quantity field is refused with the field's message and
// changes nothing; a weighed product takes 1.25 in each of them.
TEST(WholeUnitsScreens, EveryQuantityFieldRefusesAFractionOfAWholeUnit)
{
    struct Case {
        SellingUnit unit;
        QString typed;
        bool refused;
    };
    // Two fractions of a unit sold each are refused; 1.25 of a product sold by kg is taken.
    const std::vector<Case> cases{{SellingUnit::each, QStringLiteral("0.001"), true},
                                  {SellingUnit::each, QStringLiteral("1.5"), true},
                                  {SellingUnit::kg, QStringLiteral("1.25"), false}};
    for (const Field& field : fields()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(field.name) + " · " + c.typed.toStdString() + " " + SellingUnits::shortName(c.unit).toStdString());
            // A fresh store per pair, so a change made by one field never carries into the next.
            WholeUnitScreens t(c.unit);
            const Seen seen = field.type(t, c.typed);
            // Widgets handed to deleteLater go now, before the fixture and its store are destroyed
            // at the end of the iteration.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (c.refused) {
                // Compared as std::string so a failure prints both messages as text.
                EXPECT_EQ(seen.message.toStdString(), field.message.toStdString());
                EXPECT_FALSE(seen.changed);
            } else {
                EXPECT_EQ(seen.message.toStdString(), "");
                EXPECT_TRUE(seen.changed);
            }
        }
    }
}

// The cart's + and − step a line sold in whole units to the next whole number, also a line that
// came back with a fraction (a sale held while its product was sold by weight).
TEST(WholeUnitsScreens, TheCartsStepsLeaveWholeUnits)
{
    struct Case {
        double held;
        const char* button;
        QString shown;
    };
    // From 1.5, plus gives 2 and minus gives 1; from 2, plus gives 3 and minus gives 1.
    for (const Case& c : {Case{1.5, "plusButton", QStringLiteral("2")}, Case{1.5, "minusButton", QStringLiteral("1")},
                          Case{2, "plusButton", QStringLiteral("3")}, Case{2, "minusButton", QStringLiteral("1")}}) {
        SCOPED_TRACE(std::to_string(c.held) + " " + c.button);
        WholeUnitScreens t(SellingUnit::each);
        Cart cart;
        // The line is set directly with the held quantity, so a fractional quantity can start in
        // the cart.
        cart.lines.push_back(CartLine{.product = t.nails, .quantity = c.held});
        t.vm.setCart(cart);
        {
            POSWorkspaceView view(t.s.env, t.s.session, t.bus, t.vm);
            view.resize(1280, 800);
            view.show();
            t.settle();
            const auto rows = view.cartPanel()->rows();
            ASSERT_EQ(rows.size(), 1u);
            QTest::mouseClick(rows[0]->findChild<QToolButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
            t.settle();
            // The rows are read again after the click and settle rather than reusing the earlier
            // list.
            const auto after = view.cartPanel()->rows();
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after[0]->findChild<QLabel*>(QStringLiteral("quantityLabel"))->text().toStdString(), c.shown.toStdString());
            ASSERT_EQ(t.vm.cart().lines.size(), 1u);
            // The cart's own quantity matches the shown label as a number, e.g. "2" is 2.0.
            EXPECT_EQ(t.vm.cart().lines[0].quantity, c.shown.toDouble());
        }
        // Sheets and rows the screen handed over for deletion go before the store does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
