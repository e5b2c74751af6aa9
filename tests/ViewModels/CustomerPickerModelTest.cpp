/*
 * Tests the customer picker that sits over the POS view model: its search over customer names,
 * choosing the sole match into the cart, and how its shown list follows customers saved later. The
 * fixture saves three customers before the picker is built. settle() must run after any store
 * change before the list is read.
 */
#include "ViewModels/CustomerPickerModel.h"

#include "Models/Customer.h"
#include "Services/CheckoutTestStore.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Bank Road Stores, Kofi and Urban Cafe in the store, the picker over it.
struct CustomerPickerFixture : ::testing::Test {
    CheckoutTestStore s;
    POSViewModel vm{s.session};
    Customer* bank = s.customer(QStringLiteral("Bank Road Stores"));
    Customer* urban = s.customer(QStringLiteral("Urban Cafe"));
    Customer* kofi = s.customer(QStringLiteral("Kofi"));
    CustomerPickerModel picker{vm, &s.ctx};

    // Flushes the context's change notifications, then runs nextTurns(), so a change saved to the
    // store has reached the shown list before a test reads it.
    void settle()
    {
        s.ctx.flushChangeNotifications();
        nextTurns();
    }
    // Reads the display text of column 0 of each shown row, in row order.
    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < picker.shown()->rowCount(); ++row)
            names << picker.shown()->index(row, 0).data().toString();
        return names;
    }
};

TEST_F(CustomerPickerFixture, TheSearchMatchesTheNameAsTypedInAnyCase)
{
    // The query is matched in any case but never trimmed: BAN also hits a name with ban inside a
    // word, a lone space hits only the names that contain a space, and a trailing space after kofi
    // hits nothing.
    const struct {
        const char* query;
        QStringList names;
    } cases[] = {{"", {"Bank Road Stores", "Kofi", "Urban Cafe"}},
                 {"BAN", {"Bank Road Stores", "Urban Cafe"}},
                 {" ", {"Bank Road Stores", "Urban Cafe"}},
                 {"kofi ", {}}};
    for (const auto& c : cases) {
        picker.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(shown(), c.names) << c.query;
    }
}

TEST_F(CustomerPickerFixture, ReturnChoosesOnlyASoleMatch)
{
    // A query with two matches, one with none, or the empty query over three customers chooses
    // nobody and leaves the cart's customer null.
    const struct {
        const char* query;
        Customer* chosen;
    } cases[] = {{"KOF", kofi}, {"road", bank}, {"ban", nullptr}, {"", nullptr}, {"zzz", nullptr}};
    for (const auto& c : cases) {
        // The cart is reset each round so a customer chosen by an earlier query cannot pass for
        // this one's result.
        vm.setCart(Cart());
        picker.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(picker.chooseSole(), c.chosen != nullptr) << c.query;
        EXPECT_EQ(vm.cart().customer(), c.chosen) << c.query;
    }
    // One customer in all: an empty search lists only them.
    s.ctx.remove(bank);
    s.ctx.remove(urban);
    s.ctx.save();
    settle();
    // With a single customer left, the empty query has one match, so it is chosen.
    picker.setQuery(QString());
    EXPECT_TRUE(picker.chooseSole());
    EXPECT_EQ(vm.cart().customer(), kofi);
    picker.clearCustomer();
    EXPECT_EQ(vm.cart().customer(), nullptr);
}

TEST_F(CustomerPickerFixture, CustomersSavedElsewhereComeInPlaceWithoutResettingTheList)
{
    // One new customer must arrive as one inserted row, and the later rename must re-sort the
    // list, all with no model reset.
    QSignalSpy resets(picker.shown(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy inserted(picker.shown(), &QAbstractItemModel::rowsInserted);
    s.customer(QStringLiteral("Abena"));
    settle();
    EXPECT_EQ(shown(), (QStringList{"Abena", "Bank Road Stores", "Kofi", "Urban Cafe"}));
    EXPECT_EQ(inserted.count(), 1);
    kofi->setName(QStringLiteral("Yaw"));
    s.ctx.save();
    settle();
    EXPECT_EQ(shown(), (QStringList{"Abena", "Bank Road Stores", "Urban Cafe", "Yaw"}));
    EXPECT_EQ(resets.count(), 0);
    // The id a row stands for chooses that customer.
    picker.choose(picker.shown()->index(3, 0).data(RecordTableModel::IdRole).toUuid());
    EXPECT_EQ(vm.cart().customer(), kofi);
}
