/*
 * Exercises the new-supplier sheet on a fresh temporary store through key presses and clicks, with
 * QSignalSpy counting its created and cancelled signals. The tests check its fixed texts and the
 * blank-name message by Return and by button. They also check that a trimmed name is saved as an
 * active supplier with no pending changes, and that Escape only reports a cancel.
 */
#include "Components/NewSupplierSheet.h"
#include "Models/POSSchema.h"
#include "Models/PurchaseOrder.h"
#include "Persistence/ModelContainer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct SupplierSheetFixture {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    NewSupplierSheet sheet{ctx};
    QSignalSpy created{&sheet, &NewSupplierSheet::created};
    QSignalSpy cancelled{&sheet, &NewSupplierSheet::cancelled};

    SupplierSheetFixture()
    {
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        (void)QTest::qWaitForWindowActive(&sheet);
        // Focus goes to the name field so the keys each test sends arrive where a person would
        // type them, Return and Escape included.
        name()->setFocus();
    }
    QLineEdit* name() { return sheet.findChild<QLineEdit*>(QStringLiteral("supplierNameField")); }
    QLabel* error() { return sheet.findChild<QLabel*>(QStringLiteral("supplierErrorLabel")); }
};

} // namespace

TEST(NewSupplierSheet, ShowsItsTexts)
{
    SupplierSheetFixture f;
    EXPECT_EQ(f.sheet.findChild<QLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("New Supplier"));
    EXPECT_EQ(f.name()->placeholderText(), QStringLiteral("Supplier name"));
    EXPECT_EQ(f.sheet.findChild<QLabel*>(QStringLiteral("supplierHint"))->text(),
              QStringLiteral("You can add phone, email, and address later from the Suppliers screen."));
    auto* create = f.sheet.findChild<QPushButton*>(QStringLiteral("createSupplierButton"));
    EXPECT_EQ(create->text(), QStringLiteral("Create Supplier"));
    EXPECT_TRUE(create->isDefault());
    EXPECT_FALSE(f.error()->isVisible());
}

TEST(NewSupplierSheet, BlankNameByButtonOrReturnShowsTheMessage)
{
    SupplierSheetFixture f;
    QTest::keyClicks(f.name(), QStringLiteral("   "));
    // Return on a name of only spaces takes the same path as the default button: the message
    // appears and nothing is created. The later click repeats the check.
    QTest::keyClick(f.name(), Qt::Key_Return);
    EXPECT_TRUE(f.error()->isVisible());
    EXPECT_EQ(f.error()->text(), QStringLiteral("Enter a supplier name."));
    QTest::mouseClick(f.sheet.findChild<QPushButton*>(QStringLiteral("createSupplierButton")), Qt::LeftButton);
    EXPECT_EQ(f.error()->text(), QStringLiteral("Enter a supplier name."));
    EXPECT_EQ(f.created.count(), 0);
    EXPECT_EQ(f.ctx.count<Supplier>(), 0);
}

TEST(NewSupplierSheet, ReturnCreatesTheSupplierOnce)
{
    SupplierSheetFixture f;
    // The surrounding spaces are typed on purpose; the stored name must come back trimmed to the
    // two words.
    QTest::keyClicks(f.name(), QStringLiteral("  Acme Traders  "));
    QTest::keyClick(f.name(), Qt::Key_Return);
    ASSERT_EQ(f.created.count(), 1);
    auto* supplier = f.created.at(0).at(0).value<Supplier*>();
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(supplier->name(), QStringLiteral("Acme Traders"));
    EXPECT_TRUE(supplier->isActive());
    EXPECT_EQ(f.ctx.count<Supplier>(), 1);
    // A count of one with no pending changes shows the supplier was saved, not only inserted into
    // the context.
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(NewSupplierSheet, EscapeReportsACancel)
{
    SupplierSheetFixture f;
    QTest::keyClick(f.name(), Qt::Key_Escape);
    EXPECT_EQ(f.cancelled.count(), 1);
    EXPECT_EQ(f.created.count(), 0);
    EXPECT_TRUE(f.sheet.isVisible());
}
