/*
 * Tests the shared list-and-detail view model through a small supplier screen built on
 * ListDetailOf<Supplier> over a PurchasingScreenStore. The subclass supplies a name-sorted fetch,
 * search matching, a display cell, a closure that restores the email, record creation and a check
 * run before saving. The base class handles selection, edits, saves and the list model. One test
 * takes a refused save through to an accepted one. The other changes the store from outside, then
 * turns the event loop so the rows and the selection catch up.
 */
#include "ViewModels/PurchasingScreenStore.h"

#include "Models/Supplier.h"
#include "ViewModels/ListDetailViewModel.h"
#include "ViewModels/SuppliersViewModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The least a screen gives the list-and-detail base, with a check before saving: an e-mail
// address may not hold a space.
class CheckedSupplierList : public ListDetailOf<Supplier> {
public:
    explicit CheckedSupplierList(AppEnvironment* environment)
        : ListDetailOf<Supplier>(environment, {Supplier::entityDescriptor().name}, nullptr)
    {
        // Refreshes at once so the list already holds rows when a test first reads listModel().
        refresh();
    }
    void setEmail(const QString& text)
    {
        // Edits go through the base class's edit, whose closure writes onto the supplier it is
        // handed. In the first test, this edit happens after select().
        edit([&](Supplier& s) { s.setEmail(text); }, false);
    }

protected:
    std::vector<Supplier*> fetch(ModelContext& context) override
    {
        // Rows are sorted by name ascending. In the second test, after Delta is added and Acme is
        // renamed Zulu, the order is Beta, Delta, Gamma, Zulu, so Zulu lands at row 3.
        return context.fetch<Supplier>(FetchDescriptor<Supplier>{}.sortedBy(SortField::asc(QStringLiteral("name"))));
    }
    // Uses a plain case-sensitive substring test on the name.
    bool matches(const Supplier& s, const QString& search) const override { return s.name().contains(search); }
    // Only the display role gives a value, the supplier's name, whatever the column.
    QVariant cell(const Supplier& s, int, int role) override { return role == Qt::DisplayRole ? QVariant(s.name()) : QVariant(); }
    std::function<void()> keepFields(Supplier& s) const override
    {
        // Captures the current email by value and the supplier by reference, so the closure can
        // write that email back later. The supplier must still exist when the closure runs.
        return [&s, email = s.email()] { s.setEmail(email); };
    }
    QUuid createRecord(ModelContext& context) override
    {
        // Creates a supplier named "New" with empty text fields and returns its id.
        return context.create<Supplier>(QStringLiteral("New"), QString(), QString(), QString(), QString(), true)->id();
    }
    QString checkBeforeSave() const override
    {
        const Supplier* s = selected();
        // An empty string lets the save go ahead. With "orders @acme.example" selected, the space
        // yields the refusal text. With no selection, the result is empty.
        return s && s->email().contains(QLatin1Char(' ')) ? QStringLiteral("Type the address without spaces.") : QString();
    }
};

void nextListTurns()
{
    // Three passes of the event loop let changes queued by a store save reach the list model
    // before the assertions read it.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(ListDetailViewModel, ACheckBeforeSavingRefusesWithItsMessageUntilTheFieldIsCorrected)
{
    PurchasingScreenStore store;
    Supplier* acme = store.supplier("Acme");
    CheckedSupplierList vm(&store.env);
    vm.select(acme->id());
    QSignalSpy errors(&vm, &ListDetailViewModel::errorChanged);
    vm.setEmail(QStringLiteral("orders @acme.example"));
    // The refusal comes from checkBeforeSave: save returns false and its message becomes
    // errorMessage.
    EXPECT_FALSE(vm.save());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Type the address without spaces."));
    // The refused edit stays in the context, unsaved, rather than being rolled back.
    EXPECT_TRUE(store.ctx.hasChanges());  // kept as typed, to be corrected
    EXPECT_EQ(acme->email(), QStringLiteral("orders @acme.example"));
    vm.setEmail(QStringLiteral("orders@acme.example"));
    // Correcting the field clears the message with no save in between.
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    // Two signals fire: one when the message is set, one when it is cleared.
    EXPECT_EQ(errors.count(), 2);
    EXPECT_TRUE(vm.save());
    EXPECT_FALSE(store.ctx.hasChanges());
}

TEST(ListDetailViewModel, FollowsTheStoreRowsInPlaceAndClosesTheDetailOfARecordDeletedElsewhere)
{
    PurchasingScreenStore store;
    Supplier* acme = store.supplier("Acme");
    Supplier* beta = store.supplier("Beta");
    store.supplier("Gamma");
    CheckedSupplierList vm(&store.env);
    QAbstractItemModel* rows = vm.listModel();
    ASSERT_EQ(rows->rowCount(), 3);
    // The persistent index checks that Gamma's row is followed in place rather than rebuilt.
    const QPersistentModelIndex gamma(rows->index(2, 0));
    vm.select(beta->id());

    // Another screen adds one and renames one: the rows change where they are.
    store.supplier("Delta");
    acme->setName(QStringLiteral("Zulu"));
    store.ctx.save();
    nextListTurns();
    ASSERT_EQ(rows->rowCount(), 4);
    EXPECT_EQ(rows->index(3, 0).data().toString(), QStringLiteral("Zulu"));
    ASSERT_TRUE(gamma.isValid());
    EXPECT_EQ(gamma.data().toString(), QStringLiteral("Gamma"));
    // The selection survives rows being added and reordered around it.
    EXPECT_EQ(vm.selected(), beta);

    // Deleted elsewhere, the selected record leaves the detail with nothing chosen.
    QSignalSpy selection(&vm, &ListDetailViewModel::selectionChanged);
    store.ctx.remove(beta);
    store.ctx.save();
    nextListTurns();
    // Removing the selected record elsewhere clears both the id and the pointer.
    EXPECT_FALSE(vm.selectedID().has_value());
    EXPECT_EQ(vm.selected(), nullptr);
    EXPECT_GE(selection.count(), 1);
    EXPECT_EQ(rows->rowCount(), 3);
}
