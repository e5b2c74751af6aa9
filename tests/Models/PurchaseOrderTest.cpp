/*
 * Tests for purchase orders and their lines: per-line outstanding quantity, the readings of each
 * stored status text, the closed-short label, and the ordered, received and outstanding values.
 * They also cover the line order, the product details a line copies, and the defaults of a new
 * order. OrderFixture gives each test its own store with one product and one draft order, and
 * addLine ties new lines to that order.
 */
#include "Models/ModelTestStore.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Supplier.h"

#include <gtest/gtest.h>

namespace {

struct OrderFixture {
    ModelTestStore store;
    Product* product = store.ctx.create<Product>("SKU-1", "111", "Flour", nullptr, 2.0, 3.0, 0.0, 0.0, 5.0, "Mill", true,
                                                 ProductType::inventory, SellingUnit::kg);
    PurchaseOrder* order = store.ctx.create<PurchaseOrder>("PO-0001", nullptr, "Mill", nullptr);

    // The received quantity and the received value are set independently, because the received
    // value is a stored figure and not derived from quantity × cost.
    PurchaseOrderLine* addLine(double ordered, double received, double unitCost, qint64 sortIndex = 0, double receivedValue = 0)
    {
        auto line = std::make_unique<PurchaseOrderLine>(product, ordered, unitCost, sortIndex);
        line->setQuantityReceived(received);
        line->setReceivedValue(receivedValue);
        line->setOrder(order);
        return store.ctx.insert(std::move(line));
    }
};

} // namespace

TEST(PurchaseOrderLineOutstanding, RoundedToThreeDecimalsAndNeverBelowZero)
{
    struct Case {
        double ordered;
        double received;
        double outstanding;
    };
    const std::vector<Case> cases{
        {10, 9.9996, 0}, {10, 9.9994, 0.001}, {10, 12, 0}, {10, 0, 10}, {10, 10, 0}, {2.5, 1.25, 1.25}, {1, 0.0005, 1}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        PurchaseOrderLine line(nullptr, c.ordered, 1, 0);
        line.setQuantityReceived(c.received);
        EXPECT_DOUBLE_EQ(line.outstanding(), c.outstanding) << c.ordered << " - " << c.received;
        EXPECT_FALSE(std::signbit(line.outstanding())) << c.ordered << " - " << c.received;
    }
}

// A text that names no status, including a different case, reads as draft. Only draft and sent are
// editable. Receiving needs both at least one line and an open status, which covers draft, sent
// and partly received.
TEST(PurchaseOrderStatus, ReadingsPerStoredText)
{
    struct Case {
        const char* raw;
        PurchaseOrderStatus status;
        const char* text;
        bool editable;
        bool open;
    };
    const std::vector<Case> cases{
        {"draft", PurchaseOrderStatus::draft, "Draft", true, true},
        {"sent", PurchaseOrderStatus::sent, "Sent", true, true},
        {"partlyReceived", PurchaseOrderStatus::partlyReceived, "Partly Received", false, true},
        {"received", PurchaseOrderStatus::received, "Received", false, false},
        {"cancelled", PurchaseOrderStatus::cancelled, "Cancelled", false, false},
        {"Sent", PurchaseOrderStatus::draft, "Draft", true, true},
        {"", PurchaseOrderStatus::draft, "Draft", true, true},
        {"closed", PurchaseOrderStatus::draft, "Draft", true, true},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps the line added for the receive check from carrying into
        // the next case.
        OrderFixture f;
        f.order->setStatusRaw(QString::fromLatin1(c.raw));
        EXPECT_EQ(f.order->status(), c.status) << c.raw;
        EXPECT_EQ(f.order->statusText(), QString::fromLatin1(c.text)) << c.raw;
        EXPECT_EQ(f.order->isEditable(), c.editable) << c.raw;
        EXPECT_FALSE(f.order->canReceive()) << c.raw << " without lines";
        f.addLine(1, 0, 1);
        EXPECT_EQ(f.order->canReceive(), c.open) << c.raw << " with a line";
        EXPECT_EQ(PurchaseOrderStatuses::isOpen(c.status), c.open) << c.raw;
    }
}

// The closed-short flag changes the status text only on received orders; every other status keeps
// its usual text.
TEST(PurchaseOrderStatus, ClosedShortOnlyShowsOnReceivedOrders)
{
    for (const char* raw : {"draft", "sent", "partlyReceived", "received", "cancelled"}) {
        OrderFixture f;
        f.order->setStatusRaw(QString::fromLatin1(raw));
        const QString before = f.order->statusText();
        f.order->setClosedShort(true);
        if (QLatin1String(raw) == QLatin1String("received"))
            EXPECT_EQ(f.order->statusText(), QStringLiteral("Received (closed short)"));
        else
            EXPECT_EQ(f.order->statusText(), before) << raw;
    }
}

TEST(PurchaseOrderValues, EmptyOrder)
{
    OrderFixture f;
    EXPECT_EQ(f.order->orderedValue(), 0);
    EXPECT_EQ(f.order->receivedValue(), 0);
    EXPECT_EQ(f.order->outstandingValue(), 0);
    EXPECT_TRUE(f.order->sortedLines().empty());
    EXPECT_FALSE(f.order->canReceive());
}

// Ordered value is 10×2 + 3×1.5 = 24.5, and received value is the stored 8.4 + 7.5 = 15.9.
// Outstanding value is outstanding quantity × cost: (10−4)×2 = 12, and the over-received line adds
// 0. It drops to 0 for received-closed-short and for cancelled, while an unknown text reads as
// draft and keeps 12.
TEST(PurchaseOrderValues, OrderedReceivedAndOutstandingPerStatus)
{
    struct Case {
        const char* raw;
        bool closedShort;
        double outstanding;
    };
    // Lines: 10 ordered at 2 with 4 received (value 8.4); 3 ordered at 1.5 with 5 received (value 7.5).
    const std::vector<Case> cases{
        {"draft", false, 12}, {"sent", false, 12}, {"partlyReceived", false, 12}, {"received", true, 0}, {"cancelled", false, 0},
        {"unknown", false, 12},
    };
    for (const Case& c : cases) {
        OrderFixture f;
        f.addLine(10, 4, 2, 0, 8.4);
        f.addLine(3, 5, 1.5, 1, 7.5);
        f.order->setStatusRaw(QString::fromLatin1(c.raw));
        f.order->setClosedShort(c.closedShort);
        EXPECT_DOUBLE_EQ(f.order->orderedValue(), 24.5) << c.raw;
        EXPECT_DOUBLE_EQ(f.order->receivedValue(), 15.9) << c.raw;
        EXPECT_DOUBLE_EQ(f.order->outstandingValue(), c.outstanding) << c.raw;
    }
}

// A later unit cost change reaches ordered (10×5 = 50) and outstanding (6×5 = 30) but leaves the
// stored received value at 8.4.
TEST(PurchaseOrderValues, ReceivedValueIsTheStoredSumNotRecomputed)
{
    OrderFixture f;
    PurchaseOrderLine* line = f.addLine(10, 4, 2, 0, 8.4);
    line->setUnitCost(5);
    EXPECT_DOUBLE_EQ(f.order->receivedValue(), 8.4);
    EXPECT_DOUBLE_EQ(f.order->orderedValue(), 50);
    EXPECT_DOUBLE_EQ(f.order->outstandingValue(), 30);
}

// Lines sort ascending by index, and the sort is stable: −1 comes first, and equal indices keep
// their insertion order (b before e, a before c).
TEST(PurchaseOrderLines, SortedByIndexWithTiesInCollectionOrder)
{
    OrderFixture f;
    PurchaseOrderLine* a = f.addLine(1, 0, 1, 2);
    PurchaseOrderLine* b = f.addLine(1, 0, 1, 0);
    PurchaseOrderLine* c = f.addLine(1, 0, 1, 2);
    PurchaseOrderLine* d = f.addLine(1, 0, 1, -1);
    PurchaseOrderLine* e = f.addLine(1, 0, 1, 0);
    const std::vector<PurchaseOrderLine*> expected{d, b, e, a, c};
    EXPECT_EQ(f.order->sortedLines(), expected);
    EXPECT_EQ(f.order->lines().size(), 5u);
}

// The line copies the product's name, code and unit text when it is built, so a later rename of
// the product leaves the line unchanged; ordered value is 6 × 1.25 = 7.5.
TEST(PurchaseOrderLines, LineCopiesTheProductAtCreation)
{
    OrderFixture f;
    PurchaseOrderLine* line = f.addLine(6, 0, 1.25, 0);
    f.product->setName("Flour (new)");
    EXPECT_EQ(line->productName(), QStringLiteral("Flour"));
    EXPECT_EQ(line->sku(), QStringLiteral("SKU-1"));
    EXPECT_EQ(line->sellingUnitRaw(), QStringLiteral("kg"));
    EXPECT_EQ(line->order(), f.order);
    EXPECT_EQ(line->quantityReceived(), 0);
    EXPECT_EQ(line->receivedValue(), 0);
    EXPECT_DOUBLE_EQ(line->orderedValue(), 7.5);
}

TEST(PurchaseOrderRecord, NewOrderIsAnEmptyDraft)
{
    PurchaseOrder o("PO-0007", nullptr, "", nullptr);
    EXPECT_EQ(o.number(), QStringLiteral("PO-0007"));
    EXPECT_EQ(o.statusRaw(), QStringLiteral("draft"));
    EXPECT_FALSE(o.closedShort());
    EXPECT_FALSE(o.sentAt().has_value());
    EXPECT_FALSE(o.receivedAt().has_value());
    EXPECT_FALSE(o.cancelledAt().has_value());
    EXPECT_FALSE(o.expectedDate().has_value());
    EXPECT_TRUE(o.lines().empty());
}

// Unlike an order's status reading, which falls back to draft, the static reading returns no value
// for an unmatched text such as "Sent".
TEST(PurchaseOrderStatusText, RawValuesRoundTrip)
{
    const std::vector<std::pair<PurchaseOrderStatus, const char*>> cases{
        {PurchaseOrderStatus::draft, "draft"},
        {PurchaseOrderStatus::sent, "sent"},
        {PurchaseOrderStatus::partlyReceived, "partlyReceived"},
        {PurchaseOrderStatus::received, "received"},
        {PurchaseOrderStatus::cancelled, "cancelled"},
    };
    for (const auto& [status, raw] : cases) {
        EXPECT_EQ(PurchaseOrderStatuses::rawValue(status), QString::fromLatin1(raw));
        EXPECT_EQ(PurchaseOrderStatuses::fromRaw(QString::fromLatin1(raw)), status);
    }
    EXPECT_FALSE(PurchaseOrderStatuses::fromRaw(QStringLiteral("Sent")).has_value());
}
