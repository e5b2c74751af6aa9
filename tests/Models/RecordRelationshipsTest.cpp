/*
 * Checks what removing a record from a ModelContext does to the records linked to it: which links
 * become null, which dependents are deleted with it, and which collections on the other side drop
 * it. The History fixture builds one linked trading history in a ModelTestStore and saves it. Most
 * tests remove one record from it and check the in-memory pointers and inverse collections. They
 * then save, call store.reopen() and check the counts and links read back. One test builds its own
 * larger store to check that removing a product loads just that product's history, not whole
 * tables.
 */
#include "Models/CashMovement.h"
#include "Models/Category.h"
#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/InventoryMovement.h"
#include "Models/LoyaltyEntry.h"
#include "Models/ModelTestStore.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Supplier.h"
#include "Models/Tax.h"
#include "Models/TillShift.h"
#include "Models/User.h"

#include <gtest/gtest.h>

namespace {

// A small trading history: one product sold, moved and ordered; one customer with a sale, an
// account payment and loyalty points.
struct History {
    // ctx is a reference into store, and members are initialised in declaration order, so store
    // must stay declared first; every record member below uses ctx in its initialiser.
    ModelTestStore store;
    ModelContext& ctx = store.ctx;
    User* cashier = ctx.create<User>("Ama", "ama", "h", "s", UserRole::cashier);
    Category* category = ctx.create<Category>("Food", "#112233", 0);
    Tax* nhil = ctx.create<Tax>("NHIL", 0.025, false, 0);
    Tax* vat = ctx.create<Tax>("VAT", 0.15, false, 2);
    // The group holds both taxes; makeProduct gives the product this group, so the sale line
    // created below copies a two-part tax mix from it.
    TaxGroup* group = ctx.create<TaxGroup>("Standard", std::vector<Tax*>{nhil, vat}, 0);
    // makeProduct runs during member initialisation and reads category and group, which are
    // declared above product and so are already set; moving product above them would read
    // uninitialised pointers.
    Product* product = makeProduct();
    Customer* customer = ctx.create<Customer>("Kwame", "024", "k@example.com", "", 40);
    TillShift* shift = ctx.create<TillShift>(cashier, 100.0);
    Sale* sale = ctx.create<Sale>("R-1", cashier, customer, shift);
    // Quantity 2 at 5.0 with rate 0.175 and no discount, tax exclusive: gross 10, tax 1.75, total
    // 11.75. That total matches the payment below, where 20 - 11.75 = 8.25.
    SaleItem* line = ctx.create<SaleItem>(product, 2.0, 5.0, 3.0, 0.175, 0.0, false);
    Payment* payment = ctx.create<Payment>(PaymentMethodType::cash, 11.75, 20.0, 8.25, "");
    InventoryMovement* movement =
        ctx.create<InventoryMovement>(product, InventoryMovementType::saleDeduction, -2.0, 8.0, "Sale R-1", "", sale, cashier);
    Supplier* supplier = ctx.create<Supplier>("Mill Ltd", "", "", "", "", true);
    PurchaseOrder* order = ctx.create<PurchaseOrder>("PO-0001", supplier, "Mill Ltd", cashier);
    // makeOrderLine reads product and order, so orderLine must stay declared after both of them.
    PurchaseOrderLine* orderLine = makeOrderLine();
    CustomerPayment* accountPayment =
        ctx.create<CustomerPayment>(customer, 5.0, PaymentMethodType::cash, "", "", cashier, shift);
    LoyaltyEntry* points = ctx.create<LoyaltyEntry>(customer, 1, 41, LoyaltyEntryKind::earned, "R-1", "", 0.0, cashier, QDateTime());
    CashMovement* payIn = ctx.create<CashMovement>(shift, CashMovementType::payIn, 20.0, "Float top-up", cashier);

    // The line and payment join the sale only here, once every member exists. The save makes the
    // whole history readable after store.reopen().
    History()
    {
        line->setSale(sale);
        payment->setSale(sale);
        ctx.save();
    }

    Product* makeProduct()
    {
        Product* p = ctx.create<Product>("SKU-1", "123", "Cola", category, 3.0, 5.0, 0.175, 8.0, 2.0, "Mill Ltd", true,
                                         ProductType::inventory, SellingUnit::each);
        p->setTaxGroup(group);
        return p;
    }
    // The line is linked to its order before ctx.insert takes ownership of it; the pointer insert
    // returns is what the fixture keeps.
    PurchaseOrderLine* makeOrderLine()
    {
        auto l = std::make_unique<PurchaseOrderLine>(product, 12.0, 2.5, 0);
        l->setOrder(order);
        return ctx.insert(std::move(l));
    }
};

} // namespace

// Forty sales, each with one line and one stock movement; i % 4 == 0 picks i = 0, 4, ..., 36, so
// Cola gets 10 of each and Rice 30.
TEST(RecordRelationships, DeletingAProductReadsOnlyItsOwnHistory)
{
    ModelTestStore store;
    {
        ModelContext& ctx = store.ctx;
        User* cashier = ctx.create<User>("Ama", "ama", "h", "s", UserRole::cashier);
        Product* cola = ctx.create<Product>("C", "1", "Cola", nullptr, 3.0, 5.0, 0.0, 100.0, 2.0, "", true, ProductType::inventory,
                                            SellingUnit::each);
        Product* rice = ctx.create<Product>("R", "2", "Rice", nullptr, 3.0, 5.0, 0.0, 100.0, 2.0, "", true, ProductType::inventory,
                                            SellingUnit::each);
        for (int i = 0; i < 40; ++i) {
            Sale* sale = ctx.create<Sale>(QStringLiteral("R-%1").arg(i), cashier, nullptr, nullptr);
            Product* p = i % 4 == 0 ? cola : rice;
            ctx.create<SaleItem>(p, 1.0, 5.0, 3.0, 0.0, 0.0, false)->setSale(sale);
            ctx.create<InventoryMovement>(p, InventoryMovementType::saleDeduction, -1.0, 99.0, "Sale", "", sale, cashier);
        }
        // Saving inside the scope and then reopening starts from a context with nothing loaded, so
        // isLoaded below reflects only what the remove had to read.
        ctx.save();
    }
    ModelContext& ctx = store.reopen();
    // Cola is fetched by name, so the Product table is queried but the history tables are not read
    // in full.
    ctx.remove(ctx.first(FetchDescriptor<Product>{}.where("name", QStringLiteral("Cola"))));
    // Cola's ten lines and movements and their sales, through the owner indexes; not the rest.
    for (const EntityDescriptor* history : {&Sale::entityDescriptor(), &SaleItem::entityDescriptor(), &InventoryMovement::entityDescriptor()})
        EXPECT_FALSE(ctx.isLoaded(*history)) << history->name.toStdString();
    // The bound allows three records plus ten each of Cola's sales, lines and movements, well
    // below the 120 history records in the store.
    EXPECT_LE(ctx.recordsInMemory(), 1u + 2u + 10u + 10u + 10u);
    ctx.save();

    ModelContext& again = store.reopen();
    // Cola's 10 lines and 10 movements are still stored after the save, now matched by an empty
    // product value.
    EXPECT_EQ(again.count(FetchDescriptor<SaleItem>{}.where("product", Value())), 10);
    EXPECT_EQ(again.count(FetchDescriptor<InventoryMovement>{}.where("product", Value())), 10);
    // Rice is the only product left, so first<Product> returns it; its 30 lines and 30 movements
    // must be untouched.
    Product* rice = again.first<Product>();
    ASSERT_NE(rice, nullptr);
    EXPECT_EQ(rice->saleItems().size(), 30u);
    EXPECT_EQ(rice->movements().size(), 30u);
}

TEST(RecordRelationships, DeletingAProductKeepsItsHistoryWithNoProduct)
{
    History h;
    // The tax mix text is taken before the removal so it can be compared after reopen.
    const QString mix = h.line->taxComponentsRaw();
    h.ctx.remove(h.product);
    EXPECT_EQ(h.line->product(), nullptr);
    EXPECT_EQ(h.movement->product(), nullptr);
    EXPECT_EQ(h.orderLine->product(), nullptr);
    EXPECT_TRUE(h.category->products().empty());
    EXPECT_TRUE(h.group->products().empty());
    h.ctx.save();

    ModelContext& ctx = h.store.reopen();
    EXPECT_EQ(ctx.count<Product>(), 0);
    auto lines = ctx.fetch<SaleItem>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->product(), nullptr);
    // The line still reads as sold because name, SKU, cost and tax mix were copied onto it when it
    // was created, not read through the product.
    EXPECT_EQ(lines[0]->productNameSnapshot(), QStringLiteral("Cola"));
    EXPECT_EQ(lines[0]->skuSnapshot(), QStringLiteral("SKU-1"));
    EXPECT_EQ(lines[0]->unitCostSnapshot(), 3.0);
    EXPECT_EQ(lines[0]->taxComponentsRaw(), mix);
    // 11.75 is the fixture's 2 x 5.0 plus 17.5% tax, still computed from the line's own fields.
    EXPECT_NEAR(lines[0]->lineTotal(), 11.75, 1e-9);
    ASSERT_NE(lines[0]->sale(), nullptr);
    EXPECT_EQ(lines[0]->sale()->invoiceNumber(), QStringLiteral("R-1"));
    auto movements = ctx.fetch<InventoryMovement>();
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0]->product(), nullptr);
    EXPECT_EQ(movements[0]->type(), InventoryMovementType::saleDeduction);
    EXPECT_EQ(movements[0]->quantityChange(), -2.0);
    EXPECT_EQ(movements[0]->stockAfter(), 8.0);
    ASSERT_NE(movements[0]->relatedSale(), nullptr);
    EXPECT_EQ(movements[0]->performedBy()->name(), QStringLiteral("Ama"));
    auto orderLines = ctx.fetch<PurchaseOrderLine>();
    ASSERT_EQ(orderLines.size(), 1u);
    EXPECT_EQ(orderLines[0]->product(), nullptr);
    // Order lines keep their own copies of the product name and SKU.
    EXPECT_EQ(orderLines[0]->productName(), QStringLiteral("Cola"));
    EXPECT_EQ(orderLines[0]->sku(), QStringLiteral("SKU-1"));
}

TEST(RecordRelationships, DeletingACustomerNullifiesSalesAndOneWayReferences)
{
    History h;
    h.ctx.remove(h.customer);
    h.ctx.save();
    // These checks use the fixture's old pointers after the save, so the nulled links must already
    // hold in memory, not only on disk.
    EXPECT_EQ(h.sale->customer(), nullptr);
    // The sale stays; only its customer link is cleared.
    EXPECT_FALSE(h.sale->isDeleted());
    EXPECT_EQ(h.accountPayment->customer(), nullptr);
    EXPECT_EQ(h.points->customer(), nullptr);

    ModelContext& ctx = h.store.reopen();
    EXPECT_EQ(ctx.count<Customer>(), 0);
    ASSERT_EQ(ctx.count<Sale>(), 1);
    EXPECT_EQ(ctx.first<Sale>()->customer(), nullptr);
    EXPECT_EQ(ctx.first<Sale>()->items().size(), 1u);
    ASSERT_EQ(ctx.count<CustomerPayment>(), 1);
    EXPECT_EQ(ctx.first<CustomerPayment>()->customer(), nullptr);
    EXPECT_EQ(ctx.first<CustomerPayment>()->amount(), 5.0);
    ASSERT_EQ(ctx.count<LoyaltyEntry>(), 1);
    EXPECT_EQ(ctx.first<LoyaltyEntry>()->customer(), nullptr);
}

TEST(RecordRelationships, DeletingASupplierNullifiesItsOrders)
{
    History h;
    ASSERT_EQ(h.supplier->purchaseOrders().size(), 1u);
    h.ctx.remove(h.supplier);
    h.ctx.save();
    EXPECT_EQ(h.order->supplier(), nullptr);
    // supplierName is a text copy kept on the order, so it outlives the supplier record.
    EXPECT_EQ(h.order->supplierName(), QStringLiteral("Mill Ltd"));
    EXPECT_EQ(h.order->lines().size(), 1u);
    // The product's supplier is plain text, not a link, so deleting the supplier does not touch
    // it.
    EXPECT_EQ(h.product->supplier(), QStringLiteral("Mill Ltd"));

    ModelContext& ctx = h.store.reopen();
    PurchaseOrder* order = ctx.first<PurchaseOrder>();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->supplier(), nullptr);
    EXPECT_EQ(order->supplierName(), QStringLiteral("Mill Ltd"));
    EXPECT_EQ(order->lines().size(), 1u);
}

TEST(RecordRelationships, RenamingASupplierLeavesOrdersAndProductsAlone)
{
    History h;
    h.supplier->setName("Mill Group");
    h.ctx.save();
    // Renaming the supplier does not reach the order's supplierName or the product's supplier
    // text, since both are copies.
    EXPECT_EQ(h.order->supplierName(), QStringLiteral("Mill Ltd"));
    EXPECT_EQ(h.product->supplier(), QStringLiteral("Mill Ltd"));
}

TEST(RecordRelationships, DeletingATaxRemovesItFromItsGroups)
{
    History h;
    ASSERT_EQ(h.group->components().size(), 2u);
    h.ctx.remove(h.vat);
    EXPECT_FALSE(h.group->containsTax(h.vat));
    // Each component pairs a label built from the tax name and its percentage with the rate, so
    // 0.025 reads as "NHIL (2.5%)".
    EXPECT_EQ(h.group->components(), (std::vector<TaxComponent>{{"NHIL (2.5%)", 0.025}}));
    // The product's tax components follow its group, so they drop to one.
    EXPECT_EQ(h.product->taxComponents().size(), 1u);
    h.ctx.save();

    ModelContext& ctx = h.store.reopen();
    EXPECT_EQ(ctx.count<Tax>(), 1);
    TaxGroup* group = ctx.first<TaxGroup>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->taxes().size(), 1u);
    EXPECT_EQ(group->taxes()[0]->name(), QStringLiteral("NHIL"));
    // Sale lines keep the taxes they were charged.
    EXPECT_EQ(ctx.first<SaleItem>()->taxBreakdown().size(), 2u);
}

TEST(RecordRelationships, DeletingATaxGroupLeavesItsTaxesAndProducts)
{
    History h;
    h.ctx.remove(h.group);
    // Removing the group clears the link on both sides: the taxes forget it, and the product loses
    // its group while both taxes remain.
    EXPECT_TRUE(h.vat->groups().empty());
    EXPECT_TRUE(h.nhil->groups().empty());
    EXPECT_EQ(h.product->taxGroup(), nullptr);
    h.ctx.save();

    ModelContext& ctx = h.store.reopen();
    EXPECT_EQ(ctx.count<TaxGroup>(), 0);
    EXPECT_EQ(ctx.count<Tax>(), 2);
    for (Tax* t : ctx.fetch<Tax>())
        EXPECT_TRUE(t->groups().empty());
    EXPECT_EQ(ctx.first<Product>()->taxGroup(), nullptr);
}

TEST(RecordRelationships, RemovingATaxFromAGroupKeepsBothRecords)
{
    History h;
    // removeTax only unlinks the tax from the group; neither record is deleted.
    h.group->removeTax(h.nhil);
    EXPECT_TRUE(h.nhil->groups().empty());
    EXPECT_EQ(h.group->taxes().size(), 1u);
    h.ctx.save();
    ModelContext& ctx = h.store.reopen();
    EXPECT_EQ(ctx.count<Tax>(), 2);
    EXPECT_EQ(ctx.first<TaxGroup>()->taxes().size(), 1u);
}

TEST(RecordRelationships, DeletingAnOrderDeletesItsLines)
{
    History h;
    // A second line for the same product makes the cascade delete more than one line; product then
    // has two order lines.
    auto extra = std::make_unique<PurchaseOrderLine>(h.product, 1.0, 1.0, 1);
    extra->setOrder(h.order);
    h.ctx.insert(std::move(extra));
    h.ctx.save();
    ASSERT_EQ(h.product->purchaseOrderLines().size(), 2u);
    h.ctx.remove(h.order);
    EXPECT_TRUE(h.orderLine->isDeleted());
    // The count already drops to zero before the save, so removed records are left out of count in
    // the live context.
    EXPECT_EQ(h.ctx.count<PurchaseOrderLine>(), 0);
    EXPECT_TRUE(h.product->purchaseOrderLines().empty());
    // Deleting the order also takes it out of the supplier's collection while keeping the
    // supplier.
    EXPECT_TRUE(h.supplier->purchaseOrders().empty());
    h.ctx.save();
    ModelContext& ctx = h.store.reopen();
    EXPECT_EQ(ctx.count<PurchaseOrder>(), 0);
    EXPECT_EQ(ctx.count<PurchaseOrderLine>(), 0);
    EXPECT_EQ(ctx.count<Product>(), 1);
    EXPECT_EQ(ctx.count<Supplier>(), 1);
}

TEST(RecordRelationships, DeletingAShiftDeletesItsCashMovementsAndKeepsItsSales)
{
    History h;
    // A shift's cash movements are deleted with it, while its sales and account payments are kept
    // with their shift link nulled.
    h.ctx.remove(h.shift);
    EXPECT_TRUE(h.payIn->isDeleted());
    EXPECT_EQ(h.sale->tillShift(), nullptr);
    EXPECT_EQ(h.accountPayment->tillShift(), nullptr);
    h.ctx.save();
    ModelContext& ctx = h.store.reopen();
    EXPECT_EQ(ctx.count<TillShift>(), 0);
    EXPECT_EQ(ctx.count<CashMovement>(), 0);
    ASSERT_EQ(ctx.count<Sale>(), 1);
    EXPECT_EQ(ctx.first<Sale>()->tillShift(), nullptr);
}

TEST(RecordRelationships, DeletingAUserLeavesSalesAndShiftsWithoutCashier)
{
    History h;
    // The user is referenced from sales, shifts, stock movements and orders; every one of these
    // links is nulled, and none of those records is deleted.
    h.ctx.remove(h.cashier);
    EXPECT_EQ(h.sale->cashier(), nullptr);
    EXPECT_EQ(h.shift->cashier(), nullptr);
    EXPECT_EQ(h.movement->performedBy(), nullptr);
    EXPECT_EQ(h.order->createdBy(), nullptr);
    h.ctx.save();
    ModelContext& ctx = h.store.reopen();
    EXPECT_EQ(ctx.first<Sale>()->cashier(), nullptr);
    EXPECT_EQ(ctx.first<TillShift>()->cashier(), nullptr);
    // The pay-in recorded by the cashier survives with no performer.
    EXPECT_EQ(ctx.first<CashMovement>()->performedBy(), nullptr);
}

TEST(RecordRelationships, DeletingASaleDeletesItsLinesAndPayments)
{
    History h;
    // Lines and payments are deleted with the sale. The stock movement that named it is kept, with
    // relatedSale nulled.
    h.ctx.remove(h.sale);
    EXPECT_TRUE(h.line->isDeleted());
    EXPECT_TRUE(h.payment->isDeleted());
    EXPECT_TRUE(h.product->saleItems().empty());
    // The deleted sale also leaves the customer's sales, and its deleted line leaves the product's
    // sale items.
    EXPECT_TRUE(h.customer->sales().empty());
    EXPECT_EQ(h.movement->relatedSale(), nullptr);
    h.ctx.save();
    ModelContext& ctx = h.store.reopen();
    EXPECT_EQ(ctx.count<SaleItem>(), 0);
    EXPECT_EQ(ctx.count<Payment>(), 0);
    EXPECT_EQ(ctx.first<InventoryMovement>()->relatedSale(), nullptr);
}

TEST(RecordRelationships, DeletingAHeldSaleDeletesItsLines)
{
    History h;
    HeldSale* held = h.ctx.create<HeldSale>(h.cashier, h.customer, "", "Hold #1 - Kwame");
    // Like order lines, the held item is linked to its held sale before insert takes it.
    auto item = std::make_unique<HeldSaleItem>(h.product, 1.0, 5.0, 0.0);
    item->setHeldSale(held);
    h.ctx.insert(std::move(item));
    h.ctx.save();
    h.ctx.remove(held);
    EXPECT_EQ(h.ctx.count<HeldSaleItem>(), 0);
    h.ctx.save();
    // The cascade is checked both in the live context and after a reopen.
    EXPECT_EQ(h.store.reopen().count<HeldSaleItem>(), 0);
}

TEST(RecordRelationships, DeletingACategoryLeavesItsProducts)
{
    History h;
    // Products outlive their category with the link nulled.
    h.ctx.remove(h.category);
    EXPECT_EQ(h.product->category(), nullptr);
    h.ctx.save();
    ModelContext& ctx = h.store.reopen();
    ASSERT_EQ(ctx.count<Product>(), 1);
    EXPECT_EQ(ctx.first<Product>()->category(), nullptr);
}

TEST(RecordRelationships, HistoryReadsBackWhole)
{
    // The fixture already saved, so reopening with no changes tests that both ends of every link
    // are rebuilt from the stored records.
    History h;
    ModelContext& ctx = h.store.reopen();
    Sale* sale = ctx.first<Sale>();
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->customer()->name(), QStringLiteral("Kwame"));
    EXPECT_EQ(sale->tillShift()->openingFloat(), 100.0);
    EXPECT_EQ(sale->payments().size(), 1u);
    EXPECT_EQ(sale->customer()->sales().size(), 1u);
    Product* p = ctx.first<Product>();
    EXPECT_EQ(p->saleItems().size(), 1u);
    EXPECT_EQ(p->movements().size(), 1u);
    EXPECT_EQ(p->purchaseOrderLines().size(), 1u);
    EXPECT_EQ(p->category()->name(), QStringLiteral("Food"));
    EXPECT_EQ(p->taxGroup()->products().size(), 1u);
    EXPECT_EQ(ctx.first<TillShift>()->cashMovements().size(), 1u);
    EXPECT_EQ(ctx.first<Supplier>()->purchaseOrders().size(), 1u);
    EXPECT_EQ(ctx.first<User>()->sales().size(), 1u);
    EXPECT_EQ(ctx.first<User>()->tillShifts().size(), 1u);
}
