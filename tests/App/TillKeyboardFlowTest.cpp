// A sale rung up with the keyboard alone, through the application's own Sale menu shortcuts: two
// barcodes typed as a scanner types them, Complete Sale, a split of cash and card chosen and
// typed in the payment sheet, the receipt with the change due, and the next sale from the scan field.
#include "App/TillWindow.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/ReceiptView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

struct KeyboardTill : TillWindow {
    void SetUp() override
    {
        s.product(QStringLiteral("Rice"), 10)->setBarcode(QStringLiteral("6001001"));
        s.product(QStringLiteral("Oil"), 200)->setBarcode(QStringLiteral("6001002"));
        open();
    }
    QString focusName() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("<none>"); }
    void type(const QString& text)
    {
        typeIntoFocus(text);
        settle();
    }
    QStringList receiptRows() const
    {
        QStringList out;
        if (!workspace->receiptSheet())
            return out;
        for (QWidget* row : workspace->receiptSheet()->findChildren<QWidget*>(QStringLiteral("receiptRow"))) {
            auto* label = row->findChild<QLabel*>(QStringLiteral("rowLabel"));
            auto* value = row->findChild<QLabel*>(QStringLiteral("rowValue"));
            if (label && value)
                out << label->text().trimmed() + QStringLiteral(" ") + value->text();
        }
        return out;
    }
};

TEST_F(KeyboardTill, ScanPaySplitCashAndCardSeeTheChangeAndStartTheNextSale)
{
    // The scan field has the keyboard while the till is idle.
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(focusName(), QStringLiteral("posSearchField"));
    type(QStringLiteral("6001001"));
    press(Qt::Key_Return);
    type(QStringLiteral("6001002"));
    press(Qt::Key_Return);
    ASSERT_EQ(vm.cart().lines.size(), 2u);
    EXPECT_EQ(focusName(), QStringLiteral("posSearchField"));
    ASSERT_NE(workspace->findChild<QLabel*>(QStringLiteral("totalValue")), nullptr);
    EXPECT_EQ(workspace->findChild<QLabel*>(QStringLiteral("totalValue"))->text(), QStringLiteral("₵210.00"));

    // Complete Sale: the payment sheet, with the cursor in Cash Tendered.
    press(Qt::Key_Return, Qt::ControlModifier);
    const QPointer<PaymentSheetHost> sheet = workspace->paymentSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("paymentTotalLabel"))->text(), QStringLiteral("₵210.00"));
    ASSERT_EQ(focusName(), QStringLiteral("cashTenderedField"));

    // Back to the modes, Split, then 60 in cash (100 handed over) and 150 on the card.
    press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget()->property("text").toString(), QStringLiteral("Split"));
    press(Qt::Key_Space);
    ASSERT_EQ(focusName(), QStringLiteral("splitAmountField"));
    type(QStringLiteral("60"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("splitTenderedField"));
    type(QStringLiteral("100"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("splitAmountField"));
    type(QStringLiteral("150"));
    ASSERT_NE(sheet, nullptr) << "the payment sheet is still up";
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("splitRemainingValue"))->text(), QStringLiteral("₵0.00"));
    press(Qt::Key_Return);

    // Recorded: the receipt shows both payments and the change for the cash.
    ASSERT_NE(vm.lastCompletedSale(), nullptr);
    EXPECT_DOUBLE_EQ(vm.lastCompletedSale()->total(), 210);
    ASSERT_NE(workspace->receiptSheet(), nullptr);
    ASSERT_TRUE(workspace->receiptSheet()->isVisible());
    const QStringList rows = receiptRows();
    EXPECT_TRUE(rows.contains(QStringLiteral("Cash ₵60.00"))) << rows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Change ₵40.00"))) << rows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Card ₵150.00"))) << rows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(drawer.openings, 1);
    EXPECT_TRUE(vm.cart().lines.empty());

    // Escape closes the receipt; the next sale starts from the scan field.
    press(Qt::Key_Escape);
    EXPECT_FALSE(workspace->receiptSheet() && workspace->receiptSheet()->isVisible());
    // The window manager gives the window back its activation when the sheet goes.
    QApplication::setActiveWindow(&window);
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("posSearchField"));
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(presenter.asked.isEmpty());
    ASSERT_EQ(focusName(), QStringLiteral("posSearchField"));
    type(QStringLiteral("6001001"));
    press(Qt::Key_Return);
    EXPECT_EQ(vm.cart().lines.size(), 1u);
}

// The scan field after a product is taken from the grid or a customer from the picker: it has the
// keyboard with its text selected, so a scan that follows replaces the search instead of being
// appended to it.
struct ScanAfterPointing : KeyboardTill {
    QLineEdit* search() const { return workspace->findChild<QLineEdit*>(QStringLiteral("posSearchField")); }
    QListView* grid() const { return workspace->findChild<QListView*>(QStringLiteral("productGrid")); }
    void clickOnlyTile()
    {
        ASSERT_EQ(grid()->model()->rowCount(), 1);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(grid()->model()->index(0, 0)).center());
        settle();
    }
    void expectSearchReadyFor(const QString& text)
    {
        EXPECT_EQ(focusName(), QStringLiteral("posSearchField"));
        EXPECT_EQ(search()->text(), text);
        EXPECT_EQ(search()->selectedText(), text);
    }
    double quantityOf(const QString& name) const
    {
        for (const CartLine& line : vm.cart().lines)
            if (line.product && line.product->name() == name)
                return line.quantity;
        return 0;
    }
    // Two customers on file, "Oil" searched for, then the customer picker opened from the cart with
    // the keyboard in its search field and "road" typed: Bank Road Stores, its one match.
    Customer* pickRoadFromThePicker()
    {
        Customer* bank = s.customer(QStringLiteral("Bank Road Stores"), 120);
        s.customer(QStringLiteral("Urban Cafe"));
        settle();
        press(Qt::Key_F, Qt::ControlModifier);
        type(QStringLiteral("Oil"));
        QTest::mouseClick(workspace->findChild<QPushButton*>(QStringLiteral("customerButton")), Qt::LeftButton);
        settle();
        EXPECT_TRUE(picker() && picker()->isVisible());
        EXPECT_EQ(focusName(), QStringLiteral("customerSearchField"));
        type(QStringLiteral("road"));
        return bank;
    }
    QPointer<QWidget> picker() const { return workspace->findChild<QWidget*>(QStringLiteral("customerPicker")); }
};

TEST_F(ScanAfterPointing, ATileClickedAfterANameSearchLeavesTheSearchSelectedForTheNextScan)
{
    press(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("Rice"));
    clickOnlyTile();
    EXPECT_EQ(quantityOf(QStringLiteral("Rice")), 1);
    expectSearchReadyFor(QStringLiteral("Rice"));

    type(QStringLiteral("6001002"));
    press(Qt::Key_Return);
    EXPECT_EQ(quantityOf(QStringLiteral("Oil")), 1);
    EXPECT_EQ(search()->text(), QString());

    // A product sold by measure asks its amount; when the sheet closes the search is ready again.
    s.product(QStringLiteral("Loose Sugar"), 12, 50, 0, ProductType::inventory, SellingUnit::kg);
    settle();
    type(QStringLiteral("sugar"));
    clickOnlyTile();
    ASSERT_NE(workspace->quantitySheet(), nullptr);
    type(QStringLiteral("1.5"));
    press(Qt::Key_Return);
    EXPECT_EQ(workspace->quantitySheet(), nullptr);
    EXPECT_EQ(quantityOf(QStringLiteral("Loose Sugar")), 1.5);
    QApplication::setActiveWindow(&window);
    settle();
    expectSearchReadyFor(QStringLiteral("sugar"));
    type(QStringLiteral("6001001"));
    press(Qt::Key_Return);
    EXPECT_EQ(quantityOf(QStringLiteral("Rice")), 2);
}

TEST_F(ScanAfterPointing, ReturnInTheCustomerPickerClosesItAndTheNextScanGoesIntoTheCart)
{
    Customer* bank = pickRoadFromThePicker();
    const QPointer<QWidget> picker = this->picker();
    ASSERT_NE(picker, nullptr);
    press(Qt::Key_Return);
    EXPECT_EQ(vm.cart().customer(), bank);
    ASSERT_NE(picker, nullptr) << "the picker is kept for the next time";
    EXPECT_FALSE(picker->isVisible());
    expectSearchReadyFor(QStringLiteral("Oil"));

    type(QStringLiteral("6001001"));
    press(Qt::Key_Return);
    EXPECT_EQ(quantityOf(QStringLiteral("Rice")), 1);
    EXPECT_EQ(search()->text(), QString());
}

TEST_F(ScanAfterPointing, ACustomerChosenWithAClickLeavesTheScanFieldReadyOnceThePickerCloses)
{
    Customer* bank = pickRoadFromThePicker();
    const QPointer<QWidget> picker = this->picker();
    ASSERT_NE(picker, nullptr);
    auto* list = picker->findChild<QListView*>(QStringLiteral("customerList"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    settle();
    EXPECT_EQ(vm.cart().customer(), bank);
    // The click is the choice: the picker closes and gives the keyboard back to the scan field.
    ASSERT_NE(picker, nullptr) << "the picker is kept for the next time";
    EXPECT_FALSE(picker->isVisible());
    QApplication::setActiveWindow(&window);
    settle();
    expectSearchReadyFor(QStringLiteral("Oil"));

    type(QStringLiteral("6001001"));
    press(Qt::Key_Return);
    EXPECT_EQ(quantityOf(QStringLiteral("Rice")), 1);
    EXPECT_EQ(search()->text(), QString());
}

TEST_F(KeyboardTill, ReturnInTheHeldSalesRecallsTheChosenSaleAndAsksFirstOverACart)
{
    // Rice held, then Oil held.
    for (const char* code : {"6001001", "6001002"}) {
        press(Qt::Key_F, Qt::ControlModifier);
        type(QString::fromLatin1(code));
        press(Qt::Key_Return);
        press(Qt::Key_H, Qt::ControlModifier);
    }
    ASSERT_TRUE(vm.cart().lines.empty());
    // Guarded: the sheet deletes itself once it has closed, and its rows go with it.
    const auto openHeldSales = [this] {
        press(Qt::Key_R, Qt::ControlModifier);
        const QPointer<HeldSalesView> sheet = workspace->heldSalesSheet();
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    };
    const auto rowsTopDown = [](HeldSalesView* sheet) {
        QList<QWidget*> found = sheet ? sheet->findChildren<QWidget*>(QStringLiteral("heldSaleRow")) : QList<QWidget*>();
        std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QList<QPointer<QWidget>> rows;
        for (QWidget* row : found)
            rows << row;
        return rows;
    };
    const auto amountOf = [](QWidget* row) { return row ? row->findChild<QLabel*>(QStringLiteral("heldSaleAmount"))->text() : QStringLiteral("<row gone>"); };
    const auto keyboardRow = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->parentWidget() : nullptr; };
    const auto cartTotal = [this] { return workspace->findChild<QLabel*>(QStringLiteral("totalValue"))->text(); };
    const auto backToTheWindow = [this] {
        QApplication::setActiveWindow(&window);
        settle();
    };

    // The newest is chosen as the sheet opens; Down chooses the next and Return recalls it.
    QPointer<HeldSalesView> sheet = openHeldSales();
    ASSERT_NE(sheet, nullptr);
    const QList<QPointer<QWidget>> rows = rowsTopDown(sheet);
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(focusName(), QStringLiteral("recallHeldSaleButton"));
    EXPECT_EQ(keyboardRow(), rows[0]);
    press(Qt::Key_Down);
    ASSERT_TRUE(rows[0] && rows[1]) << "the rows are still there";
    EXPECT_EQ(keyboardRow(), rows[1]);
    press(Qt::Key_Down);
    ASSERT_TRUE(rows[0] && rows[1]) << "the rows are still there";
    EXPECT_EQ(keyboardRow(), rows[1]) << "Down stops at the last row";
    const QString chosen = amountOf(rows[1]);
    const QString other = amountOf(rows[0]);
    press(Qt::Key_Return);
    EXPECT_FALSE(workspace->heldSalesSheet() && workspace->heldSalesSheet()->isVisible());
    EXPECT_TRUE(presenter.asked.isEmpty());
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(cartTotal(), chosen);
    backToTheWindow();

    // Over a cart with a line the cashier is asked first: No keeps the cart, Yes replaces it.
    sheet = openHeldSales();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(rowsTopDown(sheet).size(), 1);
    press(Qt::Key_Return);
    ASSERT_EQ(presenter.asked.size(), 1);
    EXPECT_TRUE(presenter.asked[0].startsWith(QStringLiteral("Replace the current cart?"))) << presenter.asked[0].toStdString();
    EXPECT_EQ(cartTotal(), chosen);
    backToTheWindow();
    presenter.answer = true;
    ASSERT_NE(openHeldSales(), nullptr);
    press(Qt::Key_Return);
    EXPECT_EQ(presenter.asked.size(), 2);
    EXPECT_EQ(cartTotal(), other);
    // The sale it replaced is held again, not lost, and is the one offered now.
    backToTheWindow();
    sheet = openHeldSales();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(rowsTopDown(sheet).size(), 1);
    EXPECT_EQ(amountOf(rowsTopDown(sheet)[0]), chosen);
    EXPECT_EQ(workspace->model().heldSaleCount(), 1);
}
