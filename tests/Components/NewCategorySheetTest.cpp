/*
 * Drives the new-category sheet as a real window on a fresh temporary store. The tests type into
 * its name field and press keys or buttons, and QSignalSpy counts the created and cancelled
 * signals. Each test then checks the sheet's texts and error label, and what reached the store
 * through the context, which also shows whether the sheet saved its own change.
 */
#include "Components/NewCategorySheet.h"
#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "ViewModels/NewCategoryViewModel.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order: the temporary directory exists before the container
// opens in it, the context is bound before the sheet takes it, and the spies attach to a sheet
// that is already built. Destruction runs in reverse, so the sheet goes before the store it writes
// to.
struct CategorySheetFixture {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    NewCategorySheet sheet{ctx};
    QSignalSpy created{&sheet, &NewCategorySheet::created};
    QSignalSpy cancelled{&sheet, &NewCategorySheet::cancelled};

    CategorySheetFixture()
    {
        sheet.show();
        // The window is made active and waited for so that typed keys and the default button's
        // Return reach the sheet; the wait's result is ignored.
        QApplication::setActiveWindow(&sheet);
        (void)QTest::qWaitForWindowActive(&sheet);
    }
    QLineEdit* name() { return sheet.findChild<QLineEdit*>(QStringLiteral("categoryNameField")); }
    QLabel* error() { return sheet.findChild<QLabel*>(QStringLiteral("categoryErrorLabel")); }
};

} // namespace

TEST(NewCategorySheet, ShowsItsTextsAndStartsEmptyAndBlue)
{
    CategorySheetFixture f;
    EXPECT_EQ(f.sheet.findChild<QLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("New Category"));
    EXPECT_EQ(f.name()->placeholderText(), QStringLiteral("Category name"));
    EXPECT_TRUE(f.name()->text().isEmpty());
    EXPECT_EQ(f.sheet.color(), QColor(0x00, 0x7A, 0xFF));
    EXPECT_FALSE(f.error()->isVisible());
    auto* create = f.sheet.findChild<QPushButton*>(QStringLiteral("createCategoryButton"));
    EXPECT_EQ(create->text(), QStringLiteral("Create Category"));
    EXPECT_TRUE(create->isDefault());
    EXPECT_EQ(f.sheet.findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(f.sheet.width(), 360);
}

TEST(NewCategorySheet, BlankNameShowsTheMessageAndKeepsTheSheetOpen)
{
    CategorySheetFixture f;
    // Three spaces count as a blank name, so Create must refuse: it shows the message and neither
    // emits created nor closes.
    QTest::keyClicks(f.name(), QStringLiteral("   "));
    QTest::mouseClick(f.sheet.findChild<QPushButton*>(QStringLiteral("createCategoryButton")), Qt::LeftButton);
    EXPECT_TRUE(f.error()->isVisible());
    EXPECT_EQ(f.error()->text(), QStringLiteral("Enter a category name."));
    EXPECT_EQ(f.created.count(), 0);
    EXPECT_TRUE(f.sheet.isVisible());
    QTest::keyClicks(f.name(), QStringLiteral(" "));
    EXPECT_TRUE(f.error()->isVisible()) << "more blanks do not correct the name";
    QTest::keyClicks(f.name(), QStringLiteral("x"));
    EXPECT_FALSE(f.error()->isVisible()) << "the message goes once a name is typed";
    EXPECT_EQ(f.ctx.count<Category>(), 0);
}

TEST(NewCategorySheet, ReturnCreatesTheCategoryWithItsColourText)
{
    CategorySheetFixture f;
    // Each channel is scaled to 0..255, so 0.2, 0.4 and 0.6 give 51, 102 and 153. In hex that is
    // 33, 66 and 99, written uppercase after a hash.
    f.sheet.setColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f));
    f.name()->setFocus();
    QTest::keyClicks(f.name(), QStringLiteral("  Drinks "));
    QTest::keyClick(f.name(), Qt::Key_Return);
    ASSERT_EQ(f.created.count(), 1) << "Return works like Create Category, once";
    auto* category = f.created.at(0).at(0).value<Category*>();
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->name(), QStringLiteral("Drinks"));
    EXPECT_EQ(category->colorHex(), QStringLiteral("#336699"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9A-F]{6}$")).match(category->colorHex()).hasMatch());
    EXPECT_EQ(category->sortOrder(), 0);
    // No pending changes means the sheet saved the new category itself before announcing it.
    EXPECT_FALSE(f.ctx.hasChanges());
    EXPECT_TRUE(f.sheet.isVisible()) << "the presenting screen closes the sheet";
}

TEST(NewCategorySheet, EscapeAndCancelReportACancelAndCreateNothing)
{
    CategorySheetFixture f;
    f.name()->setFocus();
    QTest::keyClicks(f.name(), QStringLiteral("Snacks"));
    // Escape and Cancel only report; neither hides the sheet, which is left to the presenter.
    QTest::keyClick(f.name(), Qt::Key_Escape);
    EXPECT_EQ(f.cancelled.count(), 1);
    EXPECT_TRUE(f.sheet.isVisible());
    QTest::mouseClick(f.sheet.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    EXPECT_EQ(f.cancelled.count(), 2);
    EXPECT_EQ(f.created.count(), 0);
    EXPECT_EQ(f.ctx.count<Category>(), 0);
}
