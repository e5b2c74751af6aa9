/*
 * Exercises SuppliersViewModel over a PurchasingScreenStore. It covers listing and searching
 * suppliers, counting the products that name a supplier, and the new, edit, save and delete flow.
 * It also covers how failed saves are reported and undone, and how unsafe email addresses are
 * refused. Each test builds its own store, adds records through the store's helpers and makes the
 * view model on store.env. It then checks listedRecords, the selection, the messages and whether
 * the context has pending changes.
 */
#include "ViewModels/PurchasingScreenStore.h"

#include "ViewModels/ListedRecords.h"
#include "ViewModels/SuppliersViewModel.h"
#include "support/HostileEmailAddresses.h"

#include <gtest/gtest.h>

namespace {

// Keeps the given order, so comparisons check ordering as well as membership.
QStringList supplierNames(const std::vector<Supplier*>& suppliers)
{
    QStringList out;
    for (const Supplier* s : suppliers)
        out << s->name();
    return out;
}

} // namespace

TEST(SuppliersViewModel, SearchesNameAndEmailIgnoringCaseAndPhoneAsTyped)
{
    PurchasingScreenStore store;
    store.supplier("Beta Foods", "024 ABC", "sales@beta.example");
    store.supplier("acme", "", "ORDERS@ACME.EXAMPLE");
    store.supplier("Gamma", "0555", "")->setAddress(QStringLiteral("Ring Road"));
    store.ctx.save();
    SuppliersViewModel vm(&store.env);
    // Uppercase letters sort before lowercase ones, which puts "acme" after "Gamma".
    EXPECT_EQ(supplierNames(listedRecords(vm)), (QStringList{"Beta Foods", "Gamma", "acme"}));  // code-point order
    struct Case {
        QString search;
        QStringList names;
    };
    // The email matches ignoring case, so "orders@" finds the uppercase address. A single space
    // lists only Beta Foods, whose name and phone hold spaces. Gamma's only space is in its
    // address, which is not searched.
    const std::vector<Case> cases{
        {"BETA", {"Beta Foods"}},
        {"orders@", {"acme"}},
        {"abc", {}},           // the phone is matched as typed
        {"ABC", {"Beta Foods"}},
        {"Ring", {}},          // the address is not searched
        {" ", {"Beta Foods"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        vm.setSearchText(c.search);
        EXPECT_EQ(supplierNames(listedRecords(vm)), c.names) << c.search.toStdString();
    }
    // suppliers() still holds all three in sorted order even though the last search lists none.
    // rowDetail shows the phone when there is one and falls back to the email, as for acme.
    EXPECT_EQ(SuppliersViewModel::rowDetail(*vm.suppliers()[0]), QStringLiteral("024 ABC"));
    EXPECT_EQ(SuppliersViewModel::rowDetail(*vm.suppliers()[2]), QStringLiteral("ORDERS@ACME.EXAMPLE"));
}

TEST(SuppliersViewModel, ProductCountAndTheDeleteMessage)
{
    PurchasingScreenStore store;
    Supplier* acme = store.supplier("Acme");
    Supplier* unnamed = store.supplier("");
    store.product("A", 0, 5, "acme");
    store.product("B", 0, 5, "ACME");
    store.product("C", 0, 5, "Acme", SellingUnit::each, 2, ProductType::service);
    store.product("D", 0, 5, "Acme ");  // a trailing space is another name
    store.product("E", 0, 5, "");
    SuppliersViewModel vm(&store.env);
    // Counts A, B and C. Supplier text matches ignoring case and service products count too, but
    // "Acme " and the empty name do not match.
    EXPECT_EQ(vm.productCount(*acme), 3);
    EXPECT_EQ(vm.productCountText(*acme), QStringLiteral("3 product(s) currently list this supplier."));
    EXPECT_EQ(vm.deleteMessage(*acme), QStringLiteral("3 product(s) currently list this supplier by name — they'll keep that text, it "
                                                      "just won't point at a registered supplier anymore."));
    // A supplier without a name does not claim the products that name none.
    EXPECT_EQ(vm.productCount(*unnamed), 0);
    // With no product naming the supplier, the message is only the general warning.
    EXPECT_EQ(vm.deleteMessage(*unnamed), QStringLiteral("This cannot be undone."));
}

TEST(SuppliersViewModel, NewEditSaveAndDelete)
{
    PurchasingScreenStore store;
    // The product names "New Supplier", the same text a new supplier starts with. After the delete
    // it still holds that text.
    Product* soap = store.product("Soap", 0, 5, "New Supplier");
    SuppliersViewModel vm(&store.env);
    vm.setSearchText(QStringLiteral("zzz"));
    vm.newSupplier();
    // The second call removes the first supplier, still left blank, before making another, so only
    // one remains.
    vm.newSupplier();
    // The first, left blank, is removed.
    EXPECT_EQ(store.ctx.count<Supplier>(), 1);
    Supplier* s = vm.selected();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name(), QStringLiteral("New Supplier"));
    EXPECT_TRUE(s->isActive());
    EXPECT_TRUE(listedRecords(vm).empty());  // selected though the search hides it

    vm.setName(QStringLiteral("Acme"));
    EXPECT_FALSE(store.ctx.hasChanges());  // the name saves at once
    vm.setPhone(QStringLiteral("0244"));
    EXPECT_TRUE(store.ctx.hasChanges());   // the phone waits for the next save
    vm.setActive(false);
    // Changing the active flag saves at once and takes the pending phone with it.
    EXPECT_FALSE(store.ctx.hasChanges());

    PurchaseOrder* order = store.order("PO-0001");
    store.env.purchaseOrderService().setSupplier(s, *order);
    // Saving and closing clears the selection, so the supplier has to be selected again by ID
    // before it can be deleted.
    vm.saveAndClose();
    EXPECT_TRUE(vm.selectedSupplierID().isNull());
    vm.select(s->id());
    vm.deleteSelected();
    EXPECT_TRUE(vm.selectedSupplierID().isNull());
    EXPECT_EQ(store.ctx.count<Supplier>(), 0);
    EXPECT_EQ(order->supplier(), nullptr);
    // On delete, the order loses its link but keeps the supplier name it copied. The product keeps
    // its own supplier text untouched.
    EXPECT_EQ(order->supplierName(), QStringLiteral("Acme"));
    EXPECT_EQ(soap->supplier(), QStringLiteral("New Supplier"));
}

TEST(SuppliersViewModel, FailedSavesAreShownAndUndoOnlyThisScreensEdits)
{
    PurchasingScreenStore store;
    Supplier* acme = store.supplier("Acme");
    Product* elsewhere = store.product("Elsewhere");
    SuppliersViewModel vm(&store.env);
    vm.select(acme->id());
    // This edit is made outside the screen and is still pending when the screen's save fails.
    elsewhere->setName(QStringLiteral("Renamed Elsewhere"));
    vm.setPhone(QStringLiteral("0244"));
    store.ctx.failNextSaveAtStatement(1);
    vm.setName(QStringLiteral("Acme Ltd"));
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(acme->name(), QStringLiteral("Acme"));
    EXPECT_TRUE(acme->phone().isEmpty());
    // The failed save undoes this screen's name and phone edits but leaves the other product's
    // rename in place.
    EXPECT_EQ(elsewhere->name(), QStringLiteral("Renamed Elsewhere"));

    store.ctx.failNextSaveAtStatement(1);
    vm.newSupplier();
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    // A failed new supplier adds nothing and leaves the selection on acme.
    EXPECT_EQ(store.ctx.count<Supplier>(), 1);
    EXPECT_EQ(vm.selected(), acme);

    store.ctx.failNextSaveAtStatement(1);
    vm.deleteSelected();
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(store.ctx.count<Supplier>(), 1);
    EXPECT_EQ(vm.selected(), acme);

    // No failure is armed now, so the same edit saves and clears the message.
    vm.setName(QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    EXPECT_EQ(acme->name(), QStringLiteral("Acme Ltd"));
}

TEST(SuppliersViewModel, OnlyAPlainEmailAddressIsStored)
{
    PurchasingScreenStore store;
    Supplier* acme = store.supplier("Acme", "", "orders@acme.example");
    store.ctx.save();
    SuppliersViewModel vm(&store.env);
    vm.select(acme->id());
    for (const QString& hostile : hostileEmailAddresses()) {
        vm.setEmail(hostile);
        // The field shows exactly what was typed, although it is never stored.
        EXPECT_EQ(vm.emailFieldText(), hostile);
        // The name saves at once, the address never: the save is refused while it is there.
        vm.setName(QStringLiteral("Acme Ltd"));
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter an email address like name@example.com.")) << hostile.toStdString();
        EXPECT_EQ(acme->email(), QStringLiteral("orders@acme.example"));
        EXPECT_TRUE(store.ctx.hasChanges());
        // Drops the pending name change so that each address is tried from the same starting
        // state.
        store.ctx.rollback();
    }
    vm.setEmail(QStringLiteral("sales@acme.example"));
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    vm.saveAndClose();
    // With a plain address, saveAndClose writes every pending edit and clears the selection.
    EXPECT_TRUE(vm.selectedSupplierID().isNull());
    EXPECT_FALSE(store.ctx.hasChanges());
    EXPECT_EQ(acme->email(), QStringLiteral("sales@acme.example"));
}
