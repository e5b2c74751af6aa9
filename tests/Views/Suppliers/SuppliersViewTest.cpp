/*
 * Drives the suppliers screen through a PurchasingScreenFixture: each test builds the fixture,
 * shows a SuppliersView on its environment, acts on child widgets found by object name with QTest
 * clicks and keystrokes, then calls settle before reading the list, the detail fields and the
 * fixture's context. supplierRows flattens the list into "name / detail" strings, so one
 * comparison checks both order and content. The tests cover adding, renaming and deleting a
 * supplier with a confirmation answered from the fixture's desktop, filtering by search, saving
 * with the button, a save made to fail, and an email field that refuses a value.
 */
#include "Views/PurchaseOrders/PurchasingScreenFixture.h"

#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Models/FieldLengths.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/SuppliersViewModel.h"
#include "Views/Suppliers/SuppliersView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using SF = PurchasingScreenFixture;

// A hidden list gives an empty result rather than its model's rows, so a screen showing its empty
// state reads as having no suppliers. Each row joins the display text and the DetailRole text with
// " / "; a supplier with no detail still gets the separator, as in "New Supplier / ".
QStringList supplierRows(const SuppliersView& view)
{
    QStringList out;
    auto* list = SF::find<QListView>(&view, "supplierList");
    if (!list->isVisible())
        return out;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        const QModelIndex row = list->model()->index(i, 0);
        out << row.data().toString() + QStringLiteral(" / ") + row.data(RecordTableModel::DetailRole).toString();
    }
    return out;
}

} // namespace

// Both empty states show on a store with no suppliers, then the test walks one supplier from
// creation to deletion.
TEST(SuppliersView, AddRenameAndDeleteASupplier)
{
    SF f;
    SuppliersView view(&f.env);
    SF::show(view);
    EXPECT_TRUE(SF::find<EmptyStateView>(&view, "noSuppliersState")->isVisible());
    EXPECT_TRUE(SF::find<EmptyStateView>(&view, "noSupplierSelectedState")->isVisible());

    // The new supplier appears in the list and opens in the detail at once, with the default name
    // and the active toggle on.
    QTest::mouseClick(SF::find<QPushButton>(&view, "newSupplierButton"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(supplierRows(view), QStringList{"New Supplier / "});
    auto* name = SF::find<QLineEdit>(&view, "supplierNameField");
    ASSERT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("New Supplier"));
    // The field's limit is tied to FieldLengths::supplierName, so changing that constant changes
    // what can be typed here.
    EXPECT_EQ(name->maxLength(), FieldLengths::supplierName) << "as long as the product import takes it";
    EXPECT_TRUE(SF::find<QCheckBox>(&view, "supplierActiveToggle")->isChecked());

    // Renaming saves at every keystroke; the product count follows the name.
    f.product("Rice", 0, 5, "acme ltd");
    // Selecting all first makes the keystrokes replace "New Supplier" rather than append to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Acme Ltd"));
    f.settle();
    // Nothing is pending once settled, which shows each keystroke was already saved.
    EXPECT_FALSE(f.ctx.hasChanges());
    QTest::keyClicks(SF::find<QLineEdit>(&view, "supplierPhoneField"), QStringLiteral("0244"));
    QTest::keyClick(SF::find<QLineEdit>(&view, "supplierPhoneField"), Qt::Key_Return);
    f.settle();
    EXPECT_EQ(supplierRows(view), QStringList{"Acme Ltd / 0244"});
    // The product was stored with "acme ltd" in lower case and still counts for "Acme Ltd", so the
    // count ignores case.
    EXPECT_EQ(SF::text(&view, "supplierProductCount"), QStringLiteral("1 product(s) currently list this supplier."));
    EXPECT_EQ(name->text(), QStringLiteral("Acme Ltd"));

    // The first delete is declined; the recorded question holds title, message and button joined
    // by " | ", and the supplier stays.
    f.desktop.confirmAnswer = false;
    QTest::mouseClick(SF::find<QPushButton>(&view, "deleteSupplierButton"), Qt::LeftButton);
    EXPECT_EQ(f.desktop.confirmations.last(),
              QStringLiteral("Delete this supplier? | Delete “Acme Ltd”?\n\n1 product(s) currently list this supplier by name — they'll "
                             "keep that text, it just won't point at a registered supplier anymore. | Delete"));
    EXPECT_EQ(f.ctx.count<Supplier>(), 1);
    f.desktop.confirmAnswer = true;
    // Accepting the same question removes the supplier; with none left, both empty states show
    // again.
    QTest::mouseClick(SF::find<QPushButton>(&view, "deleteSupplierButton"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.ctx.count<Supplier>(), 0);
    EXPECT_TRUE(SF::find<EmptyStateView>(&view, "noSupplierSelectedState")->isVisible());
    EXPECT_TRUE(SF::find<EmptyStateView>(&view, "noSuppliersState")->isVisible());
}

// Two suppliers, search narrowing the list, and a save with the button that closes the detail.
TEST(SuppliersView, SearchAndSaveClosesTheDetail)
{
    SF f;
    f.supplier("Beta Foods", "", "sales@beta.example");
    Supplier* acme = f.supplier("Acme", "0244");
    SuppliersView view(&f.env);
    SF::show(view);
    // Acme comes first though it was created second, so the list is ordered by name.
    EXPECT_EQ(supplierRows(view), (QStringList{"Acme / 0244", "Beta Foods / sales@beta.example"}));
    // "BETA" finds "Beta Foods", so the search ignores case.
    QTest::keyClicks(SF::find<QLineEdit>(&view, "supplierSearchField"), QStringLiteral("BETA"));
    EXPECT_EQ(supplierRows(view), QStringList{"Beta Foods / sales@beta.example"});
    // keyClicks appends, so the field now reads "BETAzzz"; nothing matches and the empty state
    // shows.
    QTest::keyClicks(SF::find<QLineEdit>(&view, "supplierSearchField"), QStringLiteral("zzz"));
    EXPECT_TRUE(SF::find<EmptyStateView>(&view, "noSuppliersState")->isVisible());
    // The list is hidden by the empty search, so the supplier is selected through the view model
    // directly.
    view.viewModel().select(acme->id());
    f.settle();
    EXPECT_EQ(SF::find<QLineEdit>(&view, "supplierNameField")->text(), QStringLiteral("Acme"));
    QTest::keyClicks(SF::find<QLineEdit>(&view, "supplierAddressField"), QStringLiteral("12 Ring Road"));
    QTest::mouseClick(SF::find<QPushButton>(&view, "saveSupplierButton"), Qt::LeftButton);
    f.settle();
    EXPECT_FALSE(f.ctx.hasChanges());
    EXPECT_EQ(acme->address(), QStringLiteral("12 Ring Road"));
    EXPECT_TRUE(SF::find<EmptyStateView>(&view, "noSupplierSelectedState")->isVisible());
}

// A save that fails is reported on the screen and the name field goes back to the stored name.
TEST(SuppliersView, AFailedSaveIsShownAndTheFieldShowsTheStoredName)
{
    SF f;
    Supplier* acme = f.supplier("Acme");
    SuppliersView view(&f.env);
    SF::show(view);
    view.viewModel().select(acme->id());
    f.settle();
    auto* name = SF::find<QLineEdit>(&view, "supplierNameField");
    // With the cursor at the end, the typed "x" makes "Acmex", which the failing save then
    // refuses.
    name->setCursorPosition(name->text().size());
    // Arms the context so its next save fails.
    f.ctx.failNextSaveAtStatement(1);
    QTest::keyClicks(name, QStringLiteral("x"));
    f.settle();
    // The screen's error label carries a message, the stored name is untouched and the field shows
    // "Acme" again.
    EXPECT_FALSE(SF::find<MessageLabel>(&view, "supplierErrorLabel")->message().isEmpty());
    EXPECT_EQ(acme->name(), QStringLiteral("Acme"));
    EXPECT_EQ(name->text(), QStringLiteral("Acme"));
}

// An email with text after a plain address is refused beside its field, and the stored email
// stays.
TEST(SuppliersView, AnEmailAddressThatIsNotPlainIsRefusedWhereItIsTyped)
{
    SF f;
    Supplier* acme = f.supplier("Acme", "", "orders@acme.example");
    SuppliersView view(&f.env);
    SF::show(view);
    view.viewModel().refresh();
    view.viewModel().select(acme->id());
    f.settle();
    auto* email = SF::find<QLineEdit>(&view, "supplierEmailField");
    auto* error = SF::find<MessageLabel>(&view, "supplierEmailMessage");
    email->selectAll();
    // A plain address followed by extra text; the whole string is refused, not just its tail.
    QTest::keyClicks(email, QStringLiteral("orders@acme.example,attachment=/any/local/file"));
    QTest::keyClick(email, Qt::Key_Return);
    f.settle();
    // Under the field; the screen's own message does not say it again.
    EXPECT_EQ(error->message(), QStringLiteral("Enter an email address like name@example.com."));
    EXPECT_TRUE(SF::find<MessageLabel>(&view, "supplierErrorLabel")->message().isEmpty());
    EXPECT_EQ(email->text(), QStringLiteral("orders@acme.example,attachment=/any/local/file"));
    EXPECT_EQ(acme->email(), QStringLiteral("orders@acme.example"));
    EXPECT_FALSE(f.ctx.hasChanges());

    // A plain address replaces the old one, is saved at Return and clears the field's message.
    email->selectAll();
    QTest::keyClicks(email, QStringLiteral("sales@acme.example"));
    QTest::keyClick(email, Qt::Key_Return);
    f.settle();
    EXPECT_TRUE(error->message().isEmpty());
    EXPECT_FALSE(f.ctx.hasChanges());
    EXPECT_EQ(acme->email(), QStringLiteral("sales@acme.example"));
}
