/*
 * Checks the texts built from purchase orders: the supplier email, the printable document's
 * heading and rows, the open-orders report and the purchases-by-supplier report. OrderTextsFixture
 * builds order PO-0007 to Acme Ltd with three lines on a PurchasingTestStore, whose pinned clock
 * and US English locale fix every date and amount. Each test then changes dates, notes, statuses
 * or sort indexes and compares whole strings or single cells. purchaseMovement creates supplier
 * deliveries straight in the context, without going through receiving, so the supplier report can
 * be given exact names, costs and timestamps.
 */
#include "Services/PurchasingTestStore.h"

#include "Models/InventoryMovement.h"

#include <gtest/gtest.h>

namespace {

// Members start in declaration order, so store must come before acme, and acme before order, which
// links to it. The three lines give 2.5 × 12 = 30, 12 × 4.5 = 54 and 0.125 × 0 = 0, an order total
// of ₵84.00 that several tests rely on.
struct OrderTextsFixture {
    PurchasingTestStore store;
    Supplier* acme = store.supplier("Acme Ltd", "0244 000 111", "orders@acme.example");
    PurchaseOrder* order = store.order("PO-0007", "Acme Ltd", acme);

    OrderTextsFixture()
    {
        store.settings->setBusinessName(QStringLiteral("Kofi's Shop"));
        store.settings->setAddressLine(QStringLiteral("12 Ring Road"));
        store.settings->setPhoneNumber(QStringLiteral("0200000000"));
        Product* rice = store.product("Rice", 0, 5, "Acme Ltd", SellingUnit::kg);
        rice->setSku(QStringLiteral("RC-1"));
        store.line(*order, *rice, 2.5, 12);
        store.line(*order, *store.product("Soap"), 12, 4.5);
        // An explicit cost of 0 keeps the oil line listed, priced at ₵0.00 per L.
        store.line(*order, *store.product("Oil", 0, 5, "", SellingUnit::litre), 0.125, 0);
        store.ctx.save();
    }
};

// Makes a supplier-delivery movement whose quantity is the stock change. A nullopt cost gives a
// count without a cost, and an empty order number gives a delivery outside any order. Nothing is
// saved here; the report reads the objects it is given.
InventoryMovement* purchaseMovement(PurchasingTestStore& store, const QString& supplier, double quantity, std::optional<double> cost,
                                    const QDateTime& when, const QString& orderNumber = QString())
{
    auto* m = store.ctx.create<InventoryMovement>(nullptr, InventoryMovementType::supplierDelivery, quantity, 0.0, QString(), supplier,
                                                  nullptr, nullptr);
    m->setUnitCost(cost);
    m->setTimestamp(when);
    m->setPurchaseOrderNumber(orderNumber);
    return m;
}

} // namespace

TEST(SupplierMessage, TheWholeMessage)
{
    OrderTextsFixture f;
    f.order->setExpectedDate(QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC));
    // Notes are copied as written, with the leading and trailing spaces and the inner newline, so
    // the notes line shows a second space after the colon.
    f.order->setNotes(QStringLiteral(" Deliver to the back door.\nCall first. "));
    const QString expected = QStringLiteral(
        "Subject: Purchase Order PO-0007 from Kofi's Shop\n"
        "\n"
        "Dear Acme Ltd,\n"
        "\n"
        "Please supply the following for Kofi's Shop (our order PO-0007):\n"
        "\n"
        "  - 2.5 kg × Rice (RC-1) at ₵12.00 per kg\n"
        "  - 12 × Soap at ₵4.50\n"
        "  - 0.125 L × Oil at ₵0.00 per L\n"
        "\n"
        "Order total: ₵84.00\n"
        "Needed by: March 9, 2026\n"
        "Notes:  Deliver to the back door.\nCall first. \n"
        "\n"
        "Please confirm the order and the delivery date.\n"
        "\n"
        "Thank you,\n"
        "Ama Mensah\n"
        "Kofi's Shop\n"
        "12 Ring Road · 0200000000\n");
    EXPECT_EQ(PurchaseOrderService::emailText(*f.order, f.store.settings, f.store.admin).toStdString(), expected.toStdString());
}

TEST(SupplierMessage, MissingPartsChangeOrLeaveOutTheirLines)
{
    PurchasingTestStore store;
    // A supplier name of spaces only is neither trimmed nor replaced, so the greeting keeps its
    // spaces.
    PurchaseOrder* order = store.order("PO-0001", "   ");
    // Notes of whitespace only leave their line out, as a missing expected date does.
    order->setNotes(QStringLiteral(" \n\t "));
    store.settings->setBusinessName(QString());
    store.settings->setPhoneNumber(QStringLiteral("0200000000"));
    // With an empty business name and no user, the subject ends in "from ". The sign-off keeps an
    // empty business line and has no name line, and a phone without an address stands on its own
    // line.
    const QString withEmptyBusiness = PurchaseOrderService::emailText(*order, store.settings, nullptr);
    EXPECT_EQ(withEmptyBusiness.toStdString(),
              std::string("Subject: Purchase Order PO-0001 from \n\nDear    ,\n\nPlease supply the following for  (our order PO-0001):\n\n\n"
                          "Order total: ₵0.00\n\nPlease confirm the order and the delivery date.\n\nThank you,\n\n0200000000\n"));

    order->setSupplierName(QString());
    // An empty supplier name falls back to "Supplier". With no settings at all, the app name fills
    // the business name's places and no contact line follows.
    const QString noSettings = PurchaseOrderService::emailText(*order, nullptr, nullptr);
    EXPECT_TRUE(noSettings.startsWith(QStringLiteral("Subject: Purchase Order PO-0001 from Merovant\n\nDear Supplier,\n")));
    EXPECT_TRUE(noSettings.endsWith(QStringLiteral("Thank you,\nMerovant\n")));

    // A user whose name is empty adds no name line either.
    auto* nameless = store.ctx.create<User>(QString(), QStringLiteral("x"), QStringLiteral("h"), QStringLiteral("s"), UserRole::cashier);
    EXPECT_TRUE(PurchaseOrderService::emailText(*order, nullptr, nameless).endsWith(QStringLiteral("Thank you,\nMerovant\n")));
}

TEST(SupplierMessage, AnUnknownUnitReadsLikePieces)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001", "Acme");
    // An unknown raw unit is written like pieces: no unit after the quantity and no "per" after
    // the price.
    store.line(*order, *store.product("Thing"), 3, 1)->setSellingUnitRaw(QStringLiteral("crate"));
    EXPECT_TRUE(PurchaseOrderService::emailText(*order, nullptr, nullptr).contains(QStringLiteral("\n  - 3 × Thing at ₵1.00\n")));
}

TEST(PurchaseOrderDocumentRows, LinesTotalAndHeading)
{
    OrderTextsFixture f;
    const PurchaseOrderDocument doc = PurchaseOrderService::document(*f.order);
    EXPECT_EQ(doc.title, QStringLiteral("Purchase Order PO-0007"));
    EXPECT_EQ(doc.headers, (QStringList{"#", "Product", "SKU", "Qty", "Unit Cost", "Amount"}));
    ASSERT_EQ(doc.rows.size(), 4u);
    EXPECT_EQ(doc.rows[0], (QStringList{"1", "Rice", "RC-1", "2.5 kg", "₵12.00", "₵30.00"}));
    // A product without a SKU leaves that cell empty, and a quantity in pieces carries no unit.
    EXPECT_EQ(doc.rows[1], (QStringList{"2", "Soap", "", "12", "₵4.50", "₵54.00"}));
    EXPECT_EQ(doc.rows[3], (QStringList{"Total", "", "", "", "", "₵84.00"}));
    // The heading takes contact details from the linked Supplier record and the order date from
    // the pinned clock.
    EXPECT_EQ(doc.period, QStringLiteral("To: Acme Ltd (0244 000 111, orders@acme.example) · Order date: March 2, 2026 · Status: Draft"));

    // Sent, needed by, notes on a line of their own; lines numbered by their place, not their index.
    f.order->sortedLines()[1]->setSortIndex(5);
    f.order->sortedLines()[2]->setSortIndex(9);
    // A day later, markSent stamps March 3, and the heading then shows that as the order date.
    f.store.clock.advanceSeconds(86400);
    f.store.service.markSent(*f.order);
    f.order->setExpectedDate(QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC));
    f.order->setNotes(QStringLiteral(" Back door "));
    f.acme->setPhone(QString());
    const PurchaseOrderDocument sent = PurchaseOrderService::document(*f.order);
    EXPECT_EQ(sent.period, QStringLiteral("To: Acme Ltd (orders@acme.example) · Order date: March 3, 2026 · Needed by: March 9, 2026 · "
                                          "Status: Sent\nNotes:  Back door "));
    EXPECT_EQ(sent.rows[2][0], QStringLiteral("3"));
}

TEST(PurchaseOrderDocumentRows, AReceivedColumnOnceSomethingArrived)
{
    OrderTextsFixture f;
    // Four of the soap line arrive at its agreed 4.5.
    f.store.service.receive(*f.order, {{f.order->sortedLines()[1], 4, 4.5}}, nullptr);
    const PurchaseOrderDocument doc = PurchaseOrderService::document(*f.order);
    EXPECT_EQ(doc.headers.back(), QStringLiteral("Received"));
    // Lines with nothing received still show 0 with their unit.
    EXPECT_EQ(doc.rows[0].back(), QStringLiteral("0 kg"));
    EXPECT_EQ(doc.rows[1].back(), QStringLiteral("4"));
    EXPECT_EQ(doc.rows.back(), (QStringList{"Total", "", "", "", "", "₵84.00", ""}));
    EXPECT_TRUE(doc.period.endsWith(QStringLiteral("Status: Partly Received")));
}

TEST(PurchaseOrderDocumentRows, NoLinesAndNoSupplier)
{
    PurchasingTestStore store;
    Supplier* gone = store.supplier("Gone Ltd", "0555");
    PurchaseOrder* order = store.order("PO-0001");
    const PurchaseOrderDocument doc = PurchaseOrderService::document(*order);
    ASSERT_EQ(doc.rows.size(), 1u);
    EXPECT_EQ(doc.rows[0], (QStringList{"Total", "", "", "", "", "₵0.00"}));
    EXPECT_TRUE(doc.period.startsWith(QStringLiteral("To: (no supplier chosen) · ")));
    // A supplier deleted after the order was made: its name stays, without contact.
    store.service.setSupplier(gone, *order);
    store.ctx.remove(gone);
    store.ctx.save();
    EXPECT_TRUE(PurchaseOrderService::document(*order).period.startsWith(QStringLiteral("To: Gone Ltd · Order date")));
}

TEST(OpenPurchaseOrdersReport, OpenOrdersOldestFirstWithTotals)
{
    OrderTextsFixture f;
    PurchasingTestStore& store = f.store;
    // PO-0007 is created at the pinned March 2. Receiving 4 soap at 4.5 puts ₵18.00 against its
    // ₵84.00, which leaves ₵66.00 still to come.
    f.order->setExpectedDate(QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC));
    store.service.receive(*f.order, {{f.order->sortedLines()[1], 4, 4.5}}, nullptr);
    // Back a day to March 1, so PO-0003 is the oldest. Its unknown raw status reads as Draft, so
    // it still counts as open.
    store.clock.advanceSeconds(-86400);
    PurchaseOrder* older = store.order("PO-0003");
    older->setStatusRaw(QStringLiteral("archived"));
    // Forward to March 3. PO-0009 and PO-0008 share one instant, and the received and cancelled
    // orders are left out.
    store.clock.advanceSeconds(2 * 86400);
    PurchaseOrder* b = store.order("PO-0009", "Beta");
    PurchaseOrder* a = store.order("PO-0008", "Alpha");  // the same instant: by number
    PurchaseOrder* received = store.order("PO-0010", "Beta");
    store.setStatus(*received, PurchaseOrderStatus::received);
    PurchaseOrder* cancelled = store.order("PO-0011", "Beta");
    store.setStatus(*cancelled, PurchaseOrderStatus::cancelled);

    const auto rows = PurchaseOrderService::openOrdersReport({b, received, f.order, a, cancelled, older});
    EXPECT_EQ(PurchaseOrderService::openOrdersHeaders(),
              (QStringList{"PO", "Supplier", "Status", "Created", "Needed By", "Lines", "Ordered", "Received", "Still to Come"}));
    ASSERT_EQ(rows.size(), 5u);
    // An empty supplier and a missing expected date both show as a dash.
    EXPECT_EQ(rows[0], (QStringList{"PO-0003", "—", "Draft", "2026-03-01", "—", "0", "₵0.00", "₵0.00", "₵0.00"}));
    EXPECT_EQ(rows[1], (QStringList{"PO-0007", "Acme Ltd", "Partly Received", "2026-03-02", "2026-03-09", "3", "₵84.00", "₵18.00", "₵66.00"}));
    EXPECT_EQ(rows[2][0], QStringLiteral("PO-0008"));
    EXPECT_EQ(rows[3][0], QStringLiteral("PO-0009"));
    // Only open orders are summed: PO-0008 and PO-0009 have no lines, so the Ordered total is 84 +
    // 0 + 0 + 0 = 84.
    EXPECT_EQ(rows[4], (QStringList{"Total", "", "", "", "", "", "₵84.00", "₵18.00", "₵66.00"}));
    // With no open order there is no Total row either.
    EXPECT_TRUE(PurchaseOrderService::openOrdersReport({received, cancelled}).empty());
}

TEST(PurchasesBySupplierReport, DeliveriesWithACostInTheDaysChosen)
{
    PurchasingTestStore store;
    const QDate from(2026, 3, 1), to(2026, 3, 2);
    const QDateTime start(from, QTime(0, 0), Qt::UTC);
    const QDateTime lastSecond(to, QTime(23, 59, 59), Qt::UTC);
    std::vector<InventoryMovement*> movements{
        purchaseMovement(store, "Acme", 3, 2.0, start, "PO-0001"),
        purchaseMovement(store, " ACME\t", 2, 2.5, lastSecond, "PO-0001"),
        purchaseMovement(store, "acme", 1, 1.0, lastSecond.addMSecs(500), "PO-0002"),  // still the To day: counts
        purchaseMovement(store, "acme", 10, 1.0, lastSecond.addSecs(1)),                 // the next day
        purchaseMovement(store, "acme", 10, 1.0, start.addMSecs(-1)),                    // the day before
        purchaseMovement(store, "Beta", 4, std::nullopt, start),                         // a count without a cost
        purchaseMovement(store, "Beta", -4, 3.0, start),                                 // stock going out
        purchaseMovement(store, "Beta", 1, 0.0, start),                                  // a free delivery counts
        purchaseMovement(store, "  ", 2, 3.0, start),
        purchaseMovement(store, "", 1, 6.0, start, "PO-0001"),
        purchaseMovement(store, "Gamma", 6, 2.0, start),
    };
    EXPECT_EQ(PurchaseOrderService::purchasesBySupplierHeaders(), (QStringList{"Supplier", "Deliveries", "Purchase Orders", "Value Received"}));
    // Acme joins "Acme", " ACME\t" and "acme" by trimmed, case-blind name: 6 + 5 + 1 = ₵12.00 over
    // 3 deliveries and 2 order numbers. The blank and empty names form "No supplier named" with 6
    // + 6 = ₵12.00. Gamma has 6 × 2 = ₵12.00. Beta's free delivery counts at ₵0.00, while its
    // costless and outgoing movements are dropped. The delivery half a second into the To day's
    // last second counts, and the millisecond before From does not.
    const auto rows = PurchaseOrderService::purchasesBySupplier(movements, from, to);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (QStringList{"Acme", "3", "2", "₵12.00"}));
    // Equal values: by name.
    EXPECT_EQ(rows[1], (QStringList{"Gamma", "1", "0", "₵12.00"}));
    EXPECT_EQ(rows[2], (QStringList{"No supplier named", "2", "1", "₵12.00"}));
    EXPECT_EQ(rows[3], (QStringList{"Beta", "1", "0", "₵0.00"}));
    // The order counts are added per row, 2 + 0 + 1 + 0 = 3, even though PO-0001 appears in two
    // groups.
    EXPECT_EQ(rows[4], (QStringList{"Total", "7", "3", "₵36.00"}));
    // From after To gives no rows, not even a Total.
    EXPECT_TRUE(PurchaseOrderService::purchasesBySupplier(movements, to, from).empty());
    EXPECT_TRUE(PurchaseOrderService::purchasesBySupplier({}, from, to).empty());
}
