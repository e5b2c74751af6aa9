/*
 * Drives the purchase-orders screen end to end through PurchasingScreenFixture (aliased POF). The
 * fixture supplies products, suppliers and orders, a settable clock, and a data context that can
 * fail a save. It also supplies fake desktop, printer, presenter and hand-over services whose
 * recorded calls the tests read back. Each test builds a PurchaseOrdersView, shows it, clicks and
 * types with QTest, usually calls settle(), then reads widgets found by object name or reads the
 * stored models. Changing an order can rebuild the detail and its line rows, so widgets kept
 * across steps are held in QPointer and checked before use.
 */
#include "Views/PurchaseOrders/PurchasingScreenFixture.h"

#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Models/InventoryMovement.h"
#include "ViewModels/PurchaseOrderDetailViewModel.h"
#include "ViewModels/PurchaseOrdersViewModel.h"
#include "Views/Navigation/BuiltSections.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/SectionScreens.h"
#include "Views/PurchaseOrders/PurchaseOrderDetailView.h"
#include "Views/PurchaseOrders/PurchaseOrderEmailSheet.h"
#include "Views/PurchaseOrders/PurchaseOrderLineRow.h"
#include "Views/PurchaseOrders/PurchaseOrderStatusBadge.h"
#include "Views/PurchaseOrders/PurchaseOrdersView.h"
#include "Views/PurchaseOrders/ReceivePurchaseOrderSheet.h"
#include "Views/Settings/SettingsView.h"
#include "Services/EditsInPlace.h"
#include "Services/POSActionBus.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using POF = PurchasingScreenFixture;

// Reads each row's title from the widget set on its index rather than from model data, in model
// order, so equality checks cover both content and sort order.
QStringList orderRowTitles(const PurchaseOrdersView& view)
{
    QStringList out;
    auto* list = POF::find<QAbstractItemView>(&view, "purchaseOrderList");
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        QWidget* row = list->indexWidget(list->model()->index(i, 0));
        out << POF::text(row, "orderRowTitle");
    }
    return out;
}

// Scrolls first so the row's visualRect lies inside the viewport and the click lands on it; the
// click goes to the viewport, where item views take mouse input.
void clickRow(PurchaseOrdersView& view, int index)
{
    auto* list = POF::find<QAbstractItemView>(&view, "purchaseOrderList");
    const QModelIndex row = list->model()->index(index, 0);
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
}

// Guarded: the detail of another order replaces it, and it is deleted.
QPointer<PurchaseOrderDetailView> shownDetail(const PurchaseOrdersView& view)
{
    // When no order is chosen the stack shows an empty state instead, so the cast yields null;
    // tests compare the result with nullptr for that case.
    auto* stack = POF::find<QStackedWidget>(&view, "purchaseOrderDetailStack");
    return qobject_cast<PurchaseOrderDetailView*>(stack->currentWidget());
}

// The same object name is also used for the badge on list rows, so searching under the detail
// keeps this read to the detail's badge.
QString detailBadge(const PurchaseOrderDetailView& detail)
{
    return POF::find<PurchaseOrderStatusBadge>(&detail, "purchaseOrderStatusBadge")->text();
}

} // namespace

// Runs one order through its life. Two products below their level make one draft for their
// supplier, a line is edited, and the order is sent and shared. Part of it is then received, and
// stock, cost and status are checked after each step.
TEST(PurchaseOrdersView, FromLowStockToAPartDelivery)
{
    POF f;
    Supplier* acme = f.supplier("Acme", "0244 000 111", "orders@acme.example");
    Product* rice = f.product("Rice 5kg", 2, 5, "Acme", SellingUnit::each, 40);
    // This product's supplier is written in lower case, yet the draft below holds both products
    // for Acme, so the low-stock grouping here matches supplier names regardless of case.
    Product* oil = f.product("Cooking Oil", 1, 4, "acme", SellingUnit::each, 25);
    PurchaseOrdersView view(&f.env, f.session);
    POF::show(view);

    auto* empty = POF::find<EmptyStateView>(&view, "noPurchaseOrdersState");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), QStringLiteral("No purchase orders yet"));
    EXPECT_TRUE(POF::find<EmptyStateView>(&view, "noOrderSelectedState")->isVisible());
    auto* lowStock = POF::find<QPushButton>(&view, "newFromLowStockButton");
    // The count is the two products whose stock (second argument) is under their level (third
    // argument): rice has 2 of 5 and oil has 1 of 4.
    EXPECT_EQ(lowStock->text(), QStringLiteral("New from Low Stock (2)"));
    ASSERT_TRUE(lowStock->isEnabled());

    // One draft for Acme, both products on it, opened in the detail.
    QTest::mouseClick(lowStock, Qt::LeftButton);
    f.settle();
    EXPECT_EQ(POF::text(&view, "lowStockResultLabel"),
              QStringLiteral("Created 1 draft order(s): PO-0001. Check the quantities, then Mark as Sent."));
    EXPECT_EQ(orderRowTitles(view), QStringList{"PO-0001 · Acme"});
    const QPointer<PurchaseOrderDetailView> detail = shownDetail(view);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(POF::text(detail, "orderNumberLabel"), QStringLiteral("PO-0001"));
    EXPECT_EQ(detailBadge(*detail), QStringLiteral("Draft"));
    EXPECT_EQ(POF::find<QComboBox>(detail, "supplierPicker")->currentText(), QStringLiteral("Acme"));
    EXPECT_EQ(POF::text(detail, "supplierContactLabel"), QStringLiteral("0244 000 111 · orders@acme.example"));
    const auto rows = detail->findChildren<PurchaseOrderLineRow*>();
    ASSERT_EQ(rows.size(), 2);
    // Cooking Oil first (by name): 2 × 4 − 1 = 7 at ₵25.00; Rice: 8 at ₵40.00.
    EXPECT_EQ(POF::text(detail, "orderValueLabel"), QStringLiteral("₵495.00"));

    // Edit the rice line: 10 instead of 8.
    QPointer<PurchaseOrderLineRow> riceRow;
    // The rice row is picked by its product rather than by index, so the edit does not depend on
    // the order findChildren returns.
    for (PurchaseOrderLineRow* r : rows)
        if (r->line().product() == rice)
            riceRow = r;
    ASSERT_NE(riceRow, nullptr);
    auto* quantity = POF::find<QLineEdit>(riceRow, "lineQuantityField");
    EXPECT_EQ(quantity->text(), QStringLiteral("8"));
    // Focus and select-all make the typed 10 replace the 8 rather than append to it; Return
    // commits the edit.
    quantity->setFocus();
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("10"));
    QTest::keyClick(quantity, Qt::Key_Return);
    f.settle();
    // Committing may rebuild the detail or its rows, so both guarded pointers are checked before
    // anything is read through them.
    ASSERT_TRUE(detail && riceRow) << "the order's detail and its rice line are still up";
    // The rice line is 10 × ₵40.00 = ₵400.00, and the order value becomes 7 × 25 + 400 = ₵575.00.
    EXPECT_EQ(POF::text(riceRow, "lineAmountLabel"), QStringLiteral("₵400.00"));
    EXPECT_EQ(POF::text(detail, "orderValueLabel"), QStringLiteral("₵575.00"));

    // Send it: the message goes to the supplier's mail through the hand-over.
    QTest::mouseClick(POF::find<QPushButton>(detail, "markSentButton"), Qt::LeftButton);
    f.settle();
    ASSERT_NE(detail, nullptr) << "the order's detail is still up";
    EXPECT_EQ(detailBadge(*detail), QStringLiteral("Sent"));
    EXPECT_FALSE(POF::find<QPushButton>(detail, "markSentButton")->isVisible());
    QTest::mouseClick(POF::find<QPushButton>(detail, "emailTextButton"), Qt::LeftButton);
    const QPointer<PurchaseOrderEmailSheet> sheet = detail->emailSheet();
    ASSERT_NE(sheet, nullptr);
    const QString message = POF::find<QPlainTextEdit>(sheet, "emailTextView")->toPlainText();
    EXPECT_TRUE(message.contains(QStringLiteral("  - 10 × Rice 5kg at ₵40.00\n")));
    QTest::mouseClick(POF::find<QPushButton>(sheet, "copyToClipboardButton"), Qt::LeftButton);
    // Copy puts exactly the sheet's text on the system clipboard and shows the copied note.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);
    EXPECT_TRUE(POF::find<QLabel>(sheet, "copiedLabel")->isVisible());
    QTest::mouseClick(POF::find<QPushButton>(sheet, "openMailButton"), Qt::LeftButton);
    // The fake hand-over records each mail and message request in place of opening an application,
    // so one click gives one record.
    ASSERT_EQ(f.handOver.emails.size(), 1u);
    EXPECT_EQ(f.handOver.emails[0].recipients, QStringList{"orders@acme.example"});
    EXPECT_EQ(f.handOver.emails[0].subject, QStringLiteral("Purchase Order PO-0001"));
    QTest::mouseClick(POF::find<QPushButton>(sheet, "openMessagesButton"), Qt::LeftButton);
    ASSERT_EQ(f.handOver.messages.size(), 1u);
    // The stored number 0244 000 111 reaches the message with its spaces removed and its leading 0
    // replaced by +233.
    EXPECT_EQ(f.handOver.messages[0].recipient, QStringLiteral("+233244000111"));
    QTest::mouseClick(POF::find<QPushButton>(sheet, "closeEmailButton"), Qt::LeftButton);
    f.settle();
    ASSERT_NE(detail, nullptr) << "the order's detail is still up";
    EXPECT_EQ(detail->emailSheet(), nullptr);
    // Close deletes the sheet, as the QPointer turning null shows. The detail also drops its
    // reference, so emailSheet() returns null afterwards.
    EXPECT_EQ(sheet, nullptr) << "the sheet is deleted once closed";

    // Part of the delivery arrives, the rice at a lower cost.
    QTest::mouseClick(POF::find<QPushButton>(detail, "receiveDeliveryButton"), Qt::LeftButton);
    const QPointer<ReceivePurchaseOrderSheet> receive = detail->receiveSheet();
    ASSERT_NE(receive, nullptr);
    // The fields come in line order with Cooking Oil first, so index 0 is oil and index 1 is rice.
    // Rice's arrived field starts at its ordered 10.
    const auto arrived = receive->findChildren<QLineEdit*>(QStringLiteral("arrivedField"));
    const auto costs = receive->findChildren<QLineEdit*>(QStringLiteral("unitCostField"));
    ASSERT_EQ(arrived.size(), 2);
    EXPECT_EQ(arrived[1]->text(), QStringLiteral("10"));
    // No oil arrives, and 6 rice arrive at ₵36.00 in place of the ordered ₵40.00.
    arrived[0]->selectAll();
    QTest::keyClicks(arrived[0], QStringLiteral("0"));
    arrived[1]->selectAll();
    QTest::keyClicks(arrived[1], QStringLiteral("6"));
    costs[1]->selectAll();
    QTest::keyClicks(costs[1], QStringLiteral("36"));
    const auto previews = receive->findChildren<QLabel*>(QStringLiteral("receivePreview"));
    // Stock goes 2 + 6 = 8. The cost is averaged by quantity: (2 × 40 + 6 × 36) / 8 = 296 / 8 =
    // ₵37.00. The delivery is worth 6 × 36 = ₵216.00.
    EXPECT_EQ(previews[1]->text(), QStringLiteral("Stock 2 → 8 · cost ₵40.00 → ₵37.00"));
    EXPECT_EQ(POF::text(receive, "deliveryValueLabel"), QStringLiteral("₵216.00"));
    QTest::mouseClick(POF::find<QPushButton>(receive, "receiveIntoStockButton"), Qt::LeftButton);
    f.settle();
    ASSERT_NE(detail, nullptr) << "the order's detail is still up";
    EXPECT_EQ(detail->receiveSheet(), nullptr);
    // Receiving writes to the products: rice takes the preview's stock and cost, and oil, with 0
    // arrived, stays at 1.
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 8);
    EXPECT_DOUBLE_EQ(rice->costPrice(), 37);
    EXPECT_DOUBLE_EQ(oil->stockQuantity(), 1);
    // Only part of the order arrived, so the status is Partly Received and the total received so
    // far equals this delivery's ₵216.00.
    EXPECT_EQ(detailBadge(*detail), QStringLiteral("Partly Received"));
    EXPECT_EQ(POF::text(detail, "receivedSoFarLabel"), QStringLiteral("₵216.00"));
    EXPECT_TRUE(POF::find<QWidget>(detail, "deliveriesSection")->isVisible());
    const auto deliveries = detail->findChildren<QLabel*>(QStringLiteral("deliveryTitle"));
    ASSERT_EQ(deliveries.size(), 1);
    EXPECT_EQ(deliveries[0]->text(), QStringLiteral("6 × Rice 5kg"));
    EXPECT_EQ(POF::text(detail, "deliveryCostLine"), QStringLiteral("Delivered at ₵36.00 · cost ₵40.00 → ₵37.00"));
    // Lines are read-only once goods arrived; Close Order is offered, Cancel is not.
    ASSERT_NE(riceRow, nullptr) << "the rice line is still up";
    EXPECT_FALSE(POF::find<QLineEdit>(riceRow, "lineQuantityField")->isVisible());
    EXPECT_TRUE(POF::find<QPushButton>(detail, "closeOrderButton")->isVisible());
    EXPECT_FALSE(POF::find<QPushButton>(detail, "cancelOrderButton")->isVisible());
    (void)acme;
}

// Covers newest-first ordering, the actions that wait until an order has lines, cancelling, the
// open-orders filter and the search.
TEST(PurchaseOrdersView, NewOrdersStandFirstAndTheFilterAndSearchHideOthers)
{
    POF f;
    PurchaseOrdersView view(&f.env, f.session);
    POF::show(view);
    auto* newOrder = POF::find<QPushButton>(&view, "newPurchaseOrderButton");
    // With no products at all nothing is low on stock, so the low-stock button starts disabled.
    EXPECT_FALSE(POF::find<QPushButton>(&view, "newFromLowStockButton")->isEnabled());
    // Notes keep each from being removed as a blank draft when it is left.
    const auto typeNotes = [&view] { QTest::keyClicks(POF::find<QLineEdit>(shownDetail(view), "orderNotesField"), QStringLiteral("Call first")); };
    QTest::mouseClick(newOrder, Qt::LeftButton);
    typeNotes();
    // The second order is created one second later, and that later time is what puts it first in
    // the newest-first list.
    f.clock.advanceSeconds(1);
    QTest::mouseClick(newOrder, Qt::LeftButton);
    typeNotes();
    f.settle();
    EXPECT_EQ(orderRowTitles(view), (QStringList{"PO-0002 · No supplier", "PO-0001 · No supplier"}));
    ASSERT_NE(shownDetail(view), nullptr);
    EXPECT_EQ(POF::text(shownDetail(view), "orderNumberLabel"), QStringLiteral("PO-0002"));
    // Without lines, sending, receiving, PDF, print and e-mail wait.
    for (const char* name : {"markSentButton", "exportPDFButton", "printOrderButton", "emailTextButton"})
        EXPECT_FALSE(POF::find<QPushButton>(shownDetail(view), name)->isEnabled()) << name;
    EXPECT_TRUE(POF::find<QLabel>(shownDetail(view), "noLinesLabel")->isVisible());

    // Row 1 holds PO-0001, the older order.
    clickRow(view, 1);
    f.settle();
    EXPECT_EQ(POF::text(shownDetail(view), "orderNumberLabel"), QStringLiteral("PO-0001"));
    QTest::mouseClick(POF::find<QPushButton>(shownDetail(view), "cancelOrderButton"), Qt::LeftButton);
    f.settle();
    // The recorded confirmation joins its parts with " | ". Since nothing was received on PO-0001,
    // the text says stock won't change. The list below, which drops PO-0001 under the open-orders
    // filter, shows that the cancel went through.
    EXPECT_EQ(f.desktop.confirmations.last(),
              QStringLiteral("Cancel PO-0001? | Cancel PO-0001?\n\nThe order stays in the list as Cancelled. Nothing has been received "
                             "on it, so stock doesn't change. | Cancel Order"));
    QTest::mouseClick(POF::find<QToolButton>(&view, "openOrdersButton"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(orderRowTitles(view), QStringList{"PO-0002 · No supplier"});
    // The selected order stays in the detail although the list hides it.
    EXPECT_EQ(POF::text(shownDetail(view), "orderNumberLabel"), QStringLiteral("PO-0001"));
    // A search that matches no order changes the empty state's title from the no-orders text to No
    // matching orders.
    QTest::keyClicks(POF::find<QLineEdit>(&view, "purchaseOrderSearchField"), QStringLiteral("nothing"));
    EXPECT_EQ(POF::find<EmptyStateView>(&view, "noPurchaseOrdersState")->title(), QStringLiteral("No matching orders"));
}

// Makes the first statement of the next save fail, which the New click below triggers.
TEST(PurchaseOrdersView, AFailedNewOrderIsShownInTheAlert)
{
    POF f;
    PurchaseOrdersView view(&f.env, f.session);
    POF::show(view);
    f.ctx.failNextSaveAtStatement(1);
    QTest::mouseClick(POF::find<QPushButton>(&view, "newPurchaseOrderButton"), Qt::LeftButton);
    f.settle();
    ASSERT_EQ(f.desktop.messages.size(), 1);
    // The failure reaches the user as a desktop alert prefixed with the screen's name, not through
    // the view model's error. Nothing is stored, so the list stays empty.
    EXPECT_TRUE(f.desktop.messages[0].startsWith(QStringLiteral("Purchase Orders: ")));
    EXPECT_TRUE(view.viewModel().errorMessage().isEmpty());
    EXPECT_EQ(f.ctx.count<PurchaseOrder>(), 0);
    EXPECT_TRUE(POF::find<EmptyStateView>(&view, "noPurchaseOrdersState")->isVisible());
}

// A four-decimal cost must survive being shown, committed with Return and left. Bad input in a
// line's fields must be refused without touching the stored line.
TEST(PurchaseOrdersView, AFourDecimalCostIsNotRewrittenByPassingThroughTheRow)
{
    POF f;
    PurchaseOrder* order = f.order("PO-0001", "Acme");
    // The line is 3 kg of Sugar at a unit cost of 4.3333, as the later checks of quantityOrdered
    // and unitCost confirm.
    PurchaseOrderLine* line = f.line(*order, *f.product("Sugar", 0, 5, "Acme", SellingUnit::kg), 3, 4.3333);
    PurchaseOrdersView view(&f.env, f.session);
    POF::show(view);
    view.viewModel().select(order->id());
    f.settle();
    // Guarded: the line's row and its fields go when the lines are made again.
    const QPointer<PurchaseOrderLineRow> row = shownDetail(view)->findChild<PurchaseOrderLineRow*>();
    ASSERT_NE(row, nullptr);
    const QPointer<QLineEdit> cost = POF::find<QLineEdit>(row, "lineCostField");
    EXPECT_EQ(cost->text(), QStringLiteral("4.3333"));
    cost->setFocus();
    // Return with the text unchanged, then moving focus to another field, both give the row a
    // chance to commit; neither may round the cost to two places.
    QTest::keyClick(cost, Qt::Key_Return);
    POF::find<QLineEdit>(shownDetail(view), "addProductField")->setFocus();
    f.settle();
    EXPECT_DOUBLE_EQ(line->unitCost(), 4.3333);
    ASSERT_NE(cost, nullptr) << "the line's row is still up";
    EXPECT_EQ(cost->text(), QStringLiteral("4.3333"));
    // Replaces the field's text, then settles so the row's handling of the new text has run before
    // the checks.
    const auto retypeLine = [&f](QLineEdit* field, const QString& text) {
        ScreenTest::retype(field, text, true);
        f.settle();
    };
    // A cost that is no number is refused with the line's message, under the line, and stays in
    // its field to be corrected; the stored cost stays. Put back, the message goes. The order's
    // own message does not say it again.
    const QPointer<MessageLabel> lineMessage = POF::find<MessageLabel>(row, "orderLineMessage");
    const QPointer<MessageLabel> orderMessage = POF::find<MessageLabel>(shownDetail(view), "orderErrorLabel");
    const auto stillUp = [&] { return row && cost && lineMessage && orderMessage; };
    retypeLine(cost, QStringLiteral("1.50x"));
    ASSERT_TRUE(stillUp()) << "the order's detail and its line are still up";
    EXPECT_EQ(lineMessage->message(), PurchaseOrderError::invalidCost("Sugar").message());
    EXPECT_TRUE(orderMessage->message().isEmpty());
    EXPECT_EQ(cost->text(), QStringLiteral("1.50x"));
    EXPECT_DOUBLE_EQ(line->unitCost(), 4.3333);
    retypeLine(cost, QStringLiteral("4.3333"));
    ASSERT_TRUE(stillUp()) << "the order's detail and its line are still up";
    EXPECT_TRUE(lineMessage->message().isEmpty());
    // Grouped thousands, in either field, are refused with their own message and change nothing.
    const QPointer<QLineEdit> quantity = POF::find<QLineEdit>(row, "lineQuantityField");
    // Each pair is a field and the text it held before, which is typed back afterwards. The line's
    // message must clear once the stored text returns.
    for (const auto& [field, stored] : {std::pair{cost, QStringLiteral("4.3333")}, std::pair{quantity, QStringLiteral("3")}}) {
        ASSERT_TRUE(stillUp() && field) << "the order's detail and its line are still up";
        retypeLine(field, QStringLiteral("1,500"));
        ASSERT_TRUE(stillUp() && field) << "the order's detail and its line are still up";
        EXPECT_EQ(lineMessage->message(), QStringLiteral("Type the amount without thousands separators, like 1000.00."));
        EXPECT_TRUE(orderMessage->message().isEmpty());
        EXPECT_EQ(field->text(), QStringLiteral("1,500"));
        EXPECT_DOUBLE_EQ(line->unitCost(), 4.3333);
        EXPECT_DOUBLE_EQ(line->quantityOrdered(), 3);
        retypeLine(field, stored);
        ASSERT_TRUE(stillUp() && field) << "the order's detail and its line are still up";
        EXPECT_TRUE(lineMessage->message().isEmpty());
        EXPECT_EQ(field->text(), stored);
    }
    // A decimal comma reads.
    ASSERT_TRUE(stillUp()) << "the order's detail and its line are still up";
    // 4,5 is read with the comma as the decimal point and stored as 4.5, with no message on the
    // line or on the order.
    cost->setFocus();
    cost->selectAll();
    QTest::keyClicks(cost, QStringLiteral("4,5"));
    QTest::keyClick(cost, Qt::Key_Return);
    f.settle();
    EXPECT_DOUBLE_EQ(line->unitCost(), 4.5);
    ASSERT_TRUE(stillUp()) << "the order's detail and its line are still up";
    EXPECT_TRUE(lineMessage->message().isEmpty());
    EXPECT_TRUE(orderMessage->message().isEmpty());
}

// Return in the add-product field adds a product only when the search narrows to exactly one.
TEST(PurchaseOrdersView, ReturnInTheProductFieldAddsTheProductWhenOnlyOneMatches)
{
    POF f;
    PurchaseOrder* order = f.order("PO-0007", "Acme");
    f.product("Soap Bar", 1, 5, "", SellingUnit::each, 3);
    f.product("Soap Flakes", 1, 5, "", SellingUnit::each, 2);
    PurchaseOrdersView view(&f.env, f.session);
    POF::show(view);
    view.viewModel().select(order->id());
    f.settle();
    const QPointer<PurchaseOrderDetailView> detail = shownDetail(view);
    const QPointer<QLineEdit> field = POF::find<QLineEdit>(detail, "addProductField");
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Two products match: Return adds neither and the search stays.
    QTest::keyClicks(field, QStringLiteral("soap"));
    QTest::keyClick(field, Qt::Key_Return);
    f.settle();
    EXPECT_TRUE(order->lines().empty());
    ASSERT_NE(field, nullptr) << "the order's detail is still up";
    EXPECT_EQ(field->text(), QStringLiteral("soap"));

    // Appending " fl" makes the search "soap fl", which only Soap Flakes matches. Once that
    // product is added, the field clears and the no-lines label hides.
    QTest::keyClicks(field, QStringLiteral(" fl"));
    QTest::keyClick(field, Qt::Key_Return);
    f.settle();
    ASSERT_EQ(order->lines().size(), 1u);
    EXPECT_EQ(order->lines()[0]->productName(), QStringLiteral("Soap Flakes"));
    ASSERT_NE(field, nullptr) << "the order's detail is still up";
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(POF::find<QLabel>(detail, "noLinesLabel")->isVisible());
}

// Adds a product with the button, exports and prints the order, and removes its only line. It then
// deletes the order after one refused and one accepted confirmation.
TEST(PurchaseOrdersView, AddingAProductRemovingALineExportingPrintingAndDeleting)
{
    POF f;
    PurchaseOrder* order = f.order("PO-0007", "Acme");
    f.product("Soap Bar", 1, 5, "", SellingUnit::each, 3);
    PurchaseOrdersView view(&f.env, f.session);
    POF::show(view);
    view.viewModel().select(order->id());
    f.settle();
    const QPointer<PurchaseOrderDetailView> detail = shownDetail(view);
    QTest::keyClicks(POF::find<QLineEdit>(detail, "addProductField"), QStringLiteral("soap"));
    auto* add = POF::find<QPushButton>(detail, "addProductButton");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    f.settle();
    ASSERT_EQ(order->lines().size(), 1u);
    // Soap Bar has stock 1 under a level of 5, so the suggested quantity is 2 × 5 − 1 = 9, the
    // same rule the low-stock draft used for its lines.
    EXPECT_DOUBLE_EQ(order->lines()[0]->quantityOrdered(), 9);
    ASSERT_NE(detail, nullptr) << "the order's detail is still up";
    EXPECT_TRUE(POF::find<QLineEdit>(detail, "addProductField")->text().isEmpty());

    QTemporaryDir out;
    // The fake desktop answers the save dialog with this path and records the file name it was
    // offered.
    f.desktop.savePath = out.filePath(QStringLiteral("po.pdf"));
    QTest::mouseClick(POF::find<QPushButton>(detail, "exportPDFButton"), Qt::LeftButton);
    EXPECT_EQ(f.desktop.proposedNames.last(), QStringLiteral("Purchase Order PO-0007.pdf"));
    QFile pdf(*f.desktop.savePath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with the %PDF header, so this checks that a PDF was actually written.
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    EXPECT_EQ(f.desktop.messages.last(), QStringLiteral("Export PDF: Saved po.pdf."));
    QTest::mouseClick(POF::find<QPushButton>(detail, "printOrderButton"), Qt::LeftButton);
    ASSERT_EQ(f.printer.jobs.size(), 1u);
    EXPECT_EQ(f.printer.jobs[0].jobTitle, QStringLiteral("Merovant — Purchase Order PO-0007"));
    const QPointer<QLabel> printStatus = POF::find<QLabel>(detail, "orderPrintStatusLabel");
    ASSERT_NE(printStatus, nullptr);
    EXPECT_FALSE(printStatus->isHidden());
    EXPECT_EQ(printStatus->text(), QStringLiteral("Sent to the printer."));
    // Save as PDF File… in the print dialog: a save, told as one.
    f.printer.saveAs = out.filePath(QStringLiteral("Purchase Order PO-0007.pdf"));
    QTest::mouseClick(POF::find<QPushButton>(detail, "printOrderButton"), Qt::LeftButton);
    // Saving to a file from the print dialog adds no print job, so the count stays at 1 and the
    // status reports the save instead.
    EXPECT_EQ(f.printer.jobs.size(), 1u);
    EXPECT_TRUE(QFile::exists(f.printer.saveAs));
    ASSERT_NE(printStatus, nullptr) << "the order's detail is still up";
    EXPECT_EQ(printStatus->text(), QStringLiteral("Saved as Purchase Order PO-0007.pdf."));
    // Cleared so that later prints go to the printer again.
    f.printer.saveAs.clear();

    QTest::mouseClick(POF::find<QToolButton>(detail, "removeLineButton"), Qt::LeftButton);
    f.settle();
    EXPECT_TRUE(order->lines().empty());
    ASSERT_NE(detail, nullptr) << "the order's detail is still up";
    EXPECT_TRUE(POF::find<QLabel>(detail, "noLinesLabel")->isVisible());

    // A no to the confirmation leaves the order stored and the detail up. The later yes deletes
    // it, and the stack falls back to the no-order-selected state.
    f.desktop.confirmAnswer = false;
    QTest::mouseClick(POF::find<QPushButton>(detail, "deleteOrderButton"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.ctx.count<PurchaseOrder>(), 1);
    ASSERT_NE(detail, nullptr) << "the order's detail is still up";
    f.desktop.confirmAnswer = true;
    QTest::mouseClick(POF::find<QPushButton>(detail, "deleteOrderButton"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.ctx.count<PurchaseOrder>(), 0);
    EXPECT_TRUE(POF::find<EmptyStateView>(&view, "noOrderSelectedState")->isVisible());
}

// Cancel, close and delete each ask with their own pair of buttons. The presenter answers no, so
// every order keeps its status.
TEST(PurchaseOrdersView, EachQuestionOffersItsOwnWayOut)
{
    POF f;
    FakeMessagePresenter presenter;  // records both buttons of every question; answers no
    f.env.setMessagePresenter(&presenter);
    PurchaseOrder* order = f.order("PO-0001", "Acme");
    f.line(*order, *f.product("Rice"), 10);
    // status is the raw stored value set before the view is shown, button is the action clicked,
    // and buttons is the recorded pair written as action / way out.
    struct Case {
        const char* status;
        const char* button;
        QString buttons;
    };
    const std::vector<Case> cases{
        {"sent", "cancelOrderButton", QStringLiteral("Cancel Order / Keep Order")},
        {"partlyReceived", "closeOrderButton", QStringLiteral("Close Order / Keep Waiting")},
        {"draft", "deleteOrderButton", QStringLiteral("Delete / Cancel")},
    };
    for (const Case& c : cases) {
        // The raw status is written and saved first, and a fresh view is then built so the detail
        // offers the actions for that status.
        order->setStatusRaw(QString::fromLatin1(c.status));
        f.ctx.save();
        PurchaseOrdersView view(&f.env, f.session);
        POF::show(view);
        view.viewModel().select(order->id());
        f.settle();
        QTest::mouseClick(POF::find<QPushButton>(shownDetail(view), c.button), Qt::LeftButton);
        f.settle();
        // Every question asked has recorded its buttons, so the last entry belongs to this click.
        ASSERT_EQ(presenter.buttons.size(), presenter.asked.size());
        ASSERT_FALSE(presenter.buttons.isEmpty()) << c.button;
        EXPECT_EQ(presenter.buttons.last(), c.buttons) << c.button;
        EXPECT_EQ(order->statusRaw(), QString::fromLatin1(c.status));
    }
    // One question per case, so three in all.
    EXPECT_EQ(presenter.asked.size(), 3);
}

// A failed save keeps the same detail shown with its error and stores no notes; a later successful
// save stores them and closes the detail.
TEST(PurchaseOrdersView, SaveClosesTheDetailAndAFailedSaveKeepsItOpenWithTheMessage)
{
    POF f;
    PurchaseOrder* order = f.order("PO-0001", "Acme");
    PurchaseOrdersView view(&f.env, f.session);
    POF::show(view);
    view.viewModel().select(order->id());
    f.settle();
    const QPointer<PurchaseOrderDetailView> detail = shownDetail(view);
    QTest::keyClicks(POF::find<QLineEdit>(detail, "orderNotesField"), QStringLiteral("Back door"));
    // Fails the first statement of the next save, which the Save click below triggers.
    f.ctx.failNextSaveAtStatement(1);
    QTest::mouseClick(POF::find<QPushButton>(detail, "saveOrderButton"), Qt::LeftButton);
    f.settle();
    ASSERT_NE(detail, nullptr) << "the order's detail is still up";
    EXPECT_EQ(shownDetail(view), detail);
    EXPECT_FALSE(POF::find<MessageLabel>(detail, "orderErrorLabel")->message().isEmpty());
    EXPECT_TRUE(order->notes().isEmpty());
    QTest::keyClicks(POF::find<QLineEdit>(detail, "orderNotesField"), QStringLiteral("!"));
    QTest::mouseClick(POF::find<QPushButton>(detail, "saveOrderButton"), Qt::LeftButton);
    f.settle();
    EXPECT_FALSE(order->notes().isEmpty());
    EXPECT_TRUE(POF::find<EmptyStateView>(&view, "noOrderSelectedState")->isVisible());
}

// The section registry is global, so it is cleared, filled with the built sections, and cleared
// again so that other tests start without them.
TEST(PurchaseOrdersView, ThePurchasingSectionsShowTheirScreens)
{
    SectionScreens::clear();
    registerBuiltSections();
    POF f;
    POSActionBus bus;
    MainNavigationView nav(f.env, f.session, bus);
    POF::show(nav);
    nav.select(AppSection::purchaseOrders);
    EXPECT_EQ(nav.currentScreen()->objectName(), QStringLiteral("purchaseOrdersView"));
    nav.select(AppSection::suppliers);
    EXPECT_EQ(nav.currentScreen()->objectName(), QStringLiteral("suppliersView"));
    SectionScreens::clear();
    // The built sections also fill the settings screen's slots; later tests expect them empty.
    for (auto slot : {SettingsView::Slot::stores, SettingsView::Slot::accounting, SettingsView::Slot::backup})
        SettingsView::registerSection(slot, {});
}

// Marking a chosen order sent must keep it selected, keep its detail as the same widget, and leave
// the list's scroll position unchanged.
TEST(PurchaseOrdersView, MarkAsSentKeepsTheOrderSelectedAndTheListWhereItWas)
{
    POF f;
    Product* rice = f.product("Rice 5kg", 2, 5, "Acme", SellingUnit::each, 40);
    std::vector<PurchaseOrder*> orders;
    // Forty orders one minute apart, numbered PO-0001 to PO-0040, each with one line so that Mark
    // as Sent is enabled for it.
    for (int i = 1; i <= 40; ++i) {
        f.clock.advanceSeconds(60);
        orders.push_back(f.order(QStringLiteral("PO-%1").arg(i, 4, 10, QLatin1Char('0')), "Acme"));
        f.line(*orders.back(), *rice, 1);
    }
    PurchaseOrdersView view(&f.env, f.session);
    POF::show(view);
    auto* list = POF::find<QAbstractItemView>(&view, "purchaseOrderList");
    // Newest first: PO-0020 is the 21st row, scrolled into the middle of the list and chosen.
    PurchaseOrder* chosen = orders[19];
    // Newest first puts PO-0040 at row 0, so PO-0020 sits at row 40 − 20 = 20, and orders[19]
    // holds it.
    const QModelIndex row = list->model()->index(20, 0);
    ASSERT_EQ(POF::text(list->indexWidget(row), "orderRowTitle"), QStringLiteral("PO-0020 · Acme"));
    list->scrollTo(row, QAbstractItemView::PositionAtCenter);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    f.settle();
    const QPointer<PurchaseOrderDetailView> detail = shownDetail(view);
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(POF::text(detail, "orderNumberLabel"), QStringLiteral("PO-0020"));
    const int scrolled = list->verticalScrollBar()->value();
    // A nonzero scroll value is what gives the unchanged-position check below its meaning.
    ASSERT_GT(scrolled, 0);

    QTest::mouseClick(POF::find<QPushButton>(detail, "markSentButton"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(chosen->status(), PurchaseOrderStatus::sent);
    // The same order stays chosen, in the list and in its detail, and the list did not move.
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(POF::text(list->indexWidget(selected.front()), "orderRowTitle"), QStringLiteral("PO-0020 · Acme"));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    ASSERT_NE(detail, nullptr) << "the order's detail is still up";
    EXPECT_EQ(shownDetail(view), detail);
    EXPECT_EQ(detailBadge(*detail), QStringLiteral("Sent"));
    EXPECT_EQ(POF::find<PurchaseOrderStatusBadge>(list->indexWidget(selected.front()), "purchaseOrderStatusBadge")->text(),
              QStringLiteral("Sent"));
    // Its receipt is the next step, on the same order.
    EXPECT_TRUE(POF::find<QPushButton>(detail, "receiveDeliveryButton")->isEnabled());
}

// A new order left without lines is removed when New is pressed again or when the screen is left;
// one with a line stays.
TEST(PurchaseOrdersView, AnOrderNewMadeAndLeftBlankGoesFromTheList)
{
    POF f;
    Product* rice = f.product("Rice", 0, 5);
    PurchaseOrdersView view(&f.env, f.session);
    POF::show(view);
    auto* newOrder = POF::find<QPushButton>(&view, "newPurchaseOrderButton");

    // New twice: only the second stays, shown; left for another section, it goes as well.
    QTest::mouseClick(newOrder, Qt::LeftButton);
    f.clock.advanceSeconds(1);
    QTest::mouseClick(newOrder, Qt::LeftButton);
    f.settle();
    EXPECT_EQ(orderRowTitles(view), QStringList{"PO-0002 · No supplier"});
    EXPECT_EQ(POF::text(shownDetail(view), "orderNumberLabel"), QStringLiteral("PO-0002"));
    // leave() returns true here, and the blank PO-0002 is removed, which leaves the list empty and
    // no detail shown.
    EXPECT_TRUE(f.env.editsInPlace().leave());
    f.settle();
    EXPECT_TRUE(orderRowTitles(view).isEmpty());
    EXPECT_EQ(shownDetail(view), nullptr);
    EXPECT_EQ(POF::find<EmptyStateView>(&view, "noPurchaseOrdersState")->title(), QStringLiteral("No purchase orders yet"));

    // With a line it stays when New is pressed again.
    QTest::mouseClick(newOrder, Qt::LeftButton);
    // Adds the line through the detail's view model rather than through the add-product field.
    shownDetail(view)->viewModel().addProduct(*rice);
    f.clock.advanceSeconds(1);
    QTest::mouseClick(newOrder, Qt::LeftButton);
    f.settle();
    // Numbering goes on from PO-0003 although PO-0001 and PO-0002 were removed, so removed numbers
    // are not reused. No message was shown to the user along the way.
    EXPECT_EQ(orderRowTitles(view), (QStringList{"PO-0004 · No supplier", "PO-0003 · No supplier"}));
    EXPECT_EQ(f.ctx.count<PurchaseOrder>(), 2);
    EXPECT_TRUE(f.desktop.messages.isEmpty());
}
