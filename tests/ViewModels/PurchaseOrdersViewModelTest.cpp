/*
 * Tests the purchase orders list screen's view model: newest-first order, the open-only switch and
 * search, a selection that outlives filtering, row texts, new drafts made one at a time or from
 * low stock, failed saves shown as errors, and following changes saved elsewhere. Each test seeds
 * a PurchasingScreenStore and advances its clock between orders so creation times differ, then
 * builds the view model over the store's environment and session. The helpers read the list row by
 * row through listModel and orderAt, so they check what the screen shows.
 */
#include "ViewModels/PurchasingScreenStore.h"

#include "ViewModels/PurchaseOrdersViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The orders the list shows, in its order.
std::vector<PurchaseOrder*> listedOrders(const PurchaseOrdersViewModel& vm)
{
    std::vector<PurchaseOrder*> out;
    // The row count comes from the filtered list model, so hidden orders are skipped.
    for (int row = 0; row < vm.listModel()->rowCount(); ++row)
        out.push_back(vm.orderAt(row));
    return out;
}

// The numbers keep the list's order, so a comparison also checks the sorting.
QStringList orderNumbers(const std::vector<PurchaseOrder*>& orders)
{
    QStringList out;
    for (const PurchaseOrder* o : orders)
        out << o->number();
    return out;
}

} // namespace

TEST(PurchaseOrdersViewModel, ListsNewestFirstFilteredBySwitchAndSearch)
{
    PurchasingScreenStore store;
    PurchaseOrder* draft = store.order("PO-0001", "Acme");
    // The SKU "OIL-9" is set here so the search cases can show that SKUs are not searched.
    store.line(*draft, *store.product("Cooking Oil 1L", 0, 5, "", SellingUnit::each, 2), 1)->product()->setSku(QStringLiteral("OIL-9"));
    // Each order is a minute newer than the one before, so newest-first has exactly one answer.
    store.clock.advanceSeconds(60);
    PurchaseOrder* received = store.order("PO-0002", "Beta Foods");
    store.setStatus(*received, PurchaseOrderStatus::received);
    store.clock.advanceSeconds(60);
    PurchaseOrder* closed = store.order("PO-0003", "Beta Foods");
    // This order is received and also closed short.
    closed->setClosedShort(true);
    store.setStatus(*closed, PurchaseOrderStatus::received);
    store.clock.advanceSeconds(60);
    PurchaseOrder* cancelled = store.order("PO-0004");
    store.setStatus(*cancelled, PurchaseOrderStatus::cancelled);
    store.clock.advanceSeconds(60);
    PurchaseOrder* partly = store.order("PO-0105");
    store.setStatus(*partly, PurchaseOrderStatus::partlyReceived);
    store.clock.advanceSeconds(60);
    PurchaseOrder* odd = store.order("PO-0106");
    // A raw status that names none of the known statuses.
    odd->setStatusRaw(QStringLiteral("archived"));
    store.ctx.save();

    PurchaseOrdersViewModel vm(&store.env, &store.session);
    EXPECT_EQ(orderNumbers(listedOrders(vm)), (QStringList{"PO-0106", "PO-0105", "PO-0004", "PO-0003", "PO-0002", "PO-0001"}));
    vm.setShowOpenOnly(true);
    // Open-only keeps the draft, the partly received order and the unknown "archived" status. It
    // hides the received, closed-short and cancelled orders.
    EXPECT_EQ(orderNumbers(listedOrders(vm)), (QStringList{"PO-0106", "PO-0105", "PO-0001"}));
    vm.setShowOpenOnly(false);

    struct Case {
        QString search;
        QStringList found;
    };
    // "po-00" matches regardless of case but not "PO-0105" or "PO-0106". "beta" matches the
    // supplier name and "oil" a line's product name. A lone space is not trimmed: it matches "Beta
    // Foods" and "Cooking Oil 1L".
    const std::vector<Case> cases{
        {"po-00", {"PO-0004", "PO-0003", "PO-0002", "PO-0001"}},
        {"beta", {"PO-0003", "PO-0002"}},
        {"oil", {"PO-0001"}},
        {"OIL-9", {}},  // a product's SKU is not searched
        {" ", {"PO-0003", "PO-0002", "PO-0001"}},
    };
    for (const Case& c : cases) {
        vm.setSearchText(c.search);
        EXPECT_EQ(orderNumbers(listedOrders(vm)), c.found) << c.search.toStdString();
    }
    // Orders exist and a search is set, so the empty-state title speaks of matching.
    EXPECT_EQ(vm.emptyTitle(), QStringLiteral("No matching orders"));
}

TEST(PurchaseOrdersViewModel, ASelectedOrderStaysWhenTheFilterHidesIt)
{
    PurchasingScreenStore store;
    PurchaseOrder* order = store.order("PO-0001", "Acme");
    PurchaseOrdersViewModel vm(&store.env, &store.session);
    vm.select(order->id());
    vm.setSearchText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(listedOrders(vm).empty());
    // The selection stays even though its row is filtered out.
    EXPECT_EQ(vm.selected(), order);
    store.ctx.remove(order);
    store.ctx.save();
    // After the order is removed and saved, refresh finds no order for the selected id and clears
    // the selection.
    vm.refresh();
    EXPECT_EQ(vm.selected(), nullptr);
    // The search text is still set, but with no orders stored the title changes.
    EXPECT_EQ(vm.emptyTitle(), QStringLiteral("No purchase orders yet"));
}

TEST(PurchaseOrdersViewModel, RowTexts)
{
    PurchasingScreenStore store;
    PurchaseOrder* order = store.order("PO-0001");
    PurchaseOrdersViewModel::RowText row = PurchaseOrdersViewModel::rowText(*order);
    EXPECT_EQ(row.title, QStringLiteral("PO-0001 · No supplier"));
    EXPECT_EQ(row.subtitle, QStringLiteral("0 line(s) · Mar 2, 2026"));
    EXPECT_EQ(row.value, QStringLiteral("₵0.00"));
    store.line(*order, *store.product("Oil"), 3, 411.5);
    order->setSupplierName(QStringLiteral("Acme"));
    row = PurchaseOrdersViewModel::rowText(*order);
    EXPECT_EQ(row.title, QStringLiteral("PO-0001 · Acme"));
    EXPECT_EQ(row.subtitle, QStringLiteral("1 line(s) · Mar 2, 2026"));
    // 3 × 411.5 = 1234.5, which is shown with a group separator and two decimals.
    EXPECT_EQ(row.value, QStringLiteral("₵1,234.50"));
}

TEST(PurchaseOrdersViewModel, NewOrdersAreConsecutiveDraftsSelectedAtTheTop)
{
    PurchasingScreenStore store;
    PurchaseOrdersViewModel vm(&store.env, &store.session);
    vm.newOrder();
    // Something in it, so the next New keeps it rather than remove a blank draft.
    vm.selected()->setNotes(QStringLiteral("Call first"));
    store.ctx.save();
    // The second order is a second newer, so it sorts first.
    store.clock.advanceSeconds(1);
    vm.newOrder();
    ASSERT_EQ(vm.orders().size(), 2u);
    // Numbers are consecutive, and the new order sits at the top and is selected.
    EXPECT_EQ(vm.orders()[0]->number(), QStringLiteral("PO-0002"));
    EXPECT_EQ(vm.selected(), vm.orders()[0]);
    EXPECT_EQ(vm.selected()->createdBy(), store.admin);
    EXPECT_EQ(vm.selected()->statusText(), QStringLiteral("Draft"));
}

TEST(PurchaseOrdersViewModel, AFailedSaveOfANewOrderIsShownAndLeavesNothing)
{
    PurchasingScreenStore store;
    PurchaseOrdersViewModel vm(&store.env, &store.session);
    // The next save fails, so the new order must not survive.
    store.ctx.failNextSaveAtStatement(1);
    vm.newOrder();
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_TRUE(vm.orders().empty());
    EXPECT_EQ(store.ctx.count<PurchaseOrder>(), 0);
    // After the failure nothing is listed, stored or selected.
    EXPECT_TRUE(vm.selectedOrderID().isNull());
    vm.clearError();
    vm.newOrder();
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    // The failed attempt did not use up PO-0001.
    EXPECT_EQ(vm.selected()->number(), QStringLiteral("PO-0001"));
}

TEST(PurchaseOrdersViewModel, NewFromLowStockDescribesWhatItMade)
{
    PurchasingScreenStore store;
    store.product("Rice", 0, 5, "Acme");
    store.product("Soap", 5, 5, "Beta");
    store.product("Inactive", 0, 5, "Acme")->setIsActive(false);
    store.product("Service", 0, 5, "Acme", SellingUnit::each, 2, ProductType::service);
    store.product("Plenty", 50, 5, "Acme");
    store.ctx.save();
    PurchaseOrdersViewModel vm(&store.env, &store.session);
    // Rice counts, and so does Soap, whose two figures are equal. The inactive product, the
    // service and Plenty do not count.
    EXPECT_EQ(vm.lowStockCount(), 2);
    EXPECT_EQ(vm.lowStockButtonTitle(), QStringLiteral("New from Low Stock (2)"));
    vm.newFromLowStock();
    // The two low products have different suppliers and come out as two drafts. The first of them
    // is selected.
    EXPECT_EQ(vm.message(), QStringLiteral("Created 2 draft order(s): PO-0001, PO-0002. Check the quantities, then Mark as Sent."));
    EXPECT_EQ(vm.selected()->number(), QStringLiteral("PO-0001"));
    // Still low, so still counted; all are on order now.
    EXPECT_EQ(vm.lowStockCount(), 2);
    // With the selection cleared, the next check can show that a run that makes nothing selects
    // nothing.
    vm.clearSelection();
    vm.newFromLowStock();
    // Both products are already on open orders, so the second run makes nothing and names them.
    EXPECT_EQ(vm.message(), QStringLiteral("Nothing new to order. Already on an open order: Rice, Soap."));
    EXPECT_TRUE(vm.selectedOrderID().isNull());
    // New Purchase Order clears the message.
    vm.newOrder();
    EXPECT_TRUE(vm.message().isEmpty());
}

TEST(PurchaseOrdersViewModel, AFailedLowStockRunIsShown)
{
    PurchasingScreenStore store;
    store.product("Bad", 0, 5, "Acme", SellingUnit::each, -1);
    PurchaseOrdersViewModel vm(&store.env, &store.session);
    vm.newFromLowStock();
    // The product's negative figure is refused with the service's invalid-cost message, and no
    // success message is set.
    EXPECT_EQ(vm.errorMessage(), PurchaseOrderError::invalidCost("Bad").message());
    EXPECT_TRUE(vm.message().isEmpty());
    // The failed run leaves no order saved.
    EXPECT_EQ(store.ctx.count<PurchaseOrder>(), 0);
}

TEST(PurchaseOrdersViewModel, WithoutAStoreTheButtonsDoNothing)
{
    // With no environment or session, both buttons do nothing and report no error.
    PurchaseOrdersViewModel vm(nullptr, nullptr);
    vm.newOrder();
    vm.newFromLowStock();
    EXPECT_TRUE(vm.orders().empty());
    EXPECT_EQ(vm.lowStockCount(), 0);
    EXPECT_TRUE(vm.errorMessage().isEmpty());
}

TEST(PurchaseOrdersViewModel, FollowsTheStoreAndChangesItsRowsInPlace)
{
    PurchasingScreenStore store;
    PurchaseOrder* first = store.order("PO-0001", "Acme");
    PurchaseOrdersViewModel vm(&store.env, &store.session);
    QAbstractItemModel* rows = vm.listModel();
    ASSERT_EQ(rows->rowCount(), 1);
    QStringList heard;
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { heard << QStringLiteral("reset"); });
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int from) { heard << QStringLiteral("insert %1").arg(from); });
    QObject::connect(rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from) { heard << QStringLiteral("change %1").arg(from.row()); });

    // Saved elsewhere (another screen, a service): the list follows on the next turn.
    store.clock.advanceSeconds(60);
    store.order("PO-0002", "Beta");
    store.setStatus(*first, PurchaseOrderStatus::sent);
    // Change notifications are flushed, then the event loop is run once, because the list follows
    // on the next turn.
    store.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    EXPECT_EQ(orderNumbers(vm.orders()), (QStringList{"PO-0002", "PO-0001"}));
    // The new order is inserted at row 0 and the sent one is changed in place at row 1, with no
    // reset.
    EXPECT_EQ(heard, (QStringList{"insert 0", "change 1"}));
    EXPECT_EQ(vm.orderAt(1), first);
    // The badge role shows the changed status text.
    EXPECT_EQ(rows->index(1, 0).data(RecordTableModel::BadgeRole).toString(), QStringLiteral("Sent"));
}
