/*
 * Drives the stock adjustment sheet the way a person would, with keys and clicks, and checks what
 * it shows and what it writes. Each test builds an InventoryScreenFixture with one product and
 * opens a sheet on that product. It then reads results back from child widgets found by object
 * name, from the product's stockQuantity and from InventoryMovement rows in the fixture's context.
 * Text typed into the fields drives the live cost preview and the error label. Apply, Return,
 * Escape and Cancel decide whether the sheet closes and whether stock changes.
 */
#include "Views/Inventory/StockAdjustmentSheet.h"

#include "ViewModels/StockAdjustmentViewModel.h"
#include "Views/Inventory/InventoryScreenFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using F = InventoryScreenFixture;

// The sheet on screen and active, so that keys reach it as they would a person's.
void present(StockAdjustmentSheet& sheet)
{
    sheet.show();
    // Making the sheet the active window lets QApplication::focusWidget report its fields, which
    // the Tab and Return tests rely on.
    QApplication::setActiveWindow(&sheet);
    sheet.activateWindow();
}

// A hidden label and an absent label both give an empty string, so a test can check that the
// preview or error has gone without caring how it went.
QString shownText(const QWidget& sheet, const char* name)
{
    auto* label = F::find<QLabel>(&sheet, name);
    return label && !label->isHidden() ? label->text() : QString();
}

// Expects every sheet to have a deliveryFields child; only its hidden flag changes between modes.
bool deliveryFieldsShown(const QWidget& sheet) { return !F::find<QWidget>(&sheet, "deliveryFields")->isHidden(); }

} // namespace

TEST(StockAdjustmentSheetTest, LaysOutTheChosenModeAndKeepsWhatWasTyped)
{
    InventoryScreenFixture f;
    // The product has 4 kg on hand at 2.50 per kg, the figures the preview below repeats.
    auto* rice = f.product("Rice", "RC-1", 4, 2.5, 5, SellingUnit::kg);
    auto* settings = f.ctx.create<AppSettings>();
    // The $ symbol reaches the sheet only through the session's settings, which the currency label
    // picks up.
    settings->setCurrencySymbol(QStringLiteral("$"));
    f.session.setSettings(settings);
    StockAdjustmentSheet sheet(*rice, &f.env, &f.session);
    present(sheet);

    EXPECT_EQ(F::find<QLabel>(&sheet, "sheetTitle")->text(), QStringLiteral("Adjust Stock — Rice"));
    // A new sheet opens in Stock In, which is why the delivery fields show from the start.
    EXPECT_TRUE(F::find<QPushButton>(&sheet, "modeStockIn")->isChecked());
    EXPECT_EQ(F::find<QLabel>(&sheet, "quantityLabel")->text(), QStringLiteral("Quantity"));
    EXPECT_EQ(F::find<QLabel>(&sheet, "quantityUnit")->text(), QStringLiteral("kg"));
    EXPECT_EQ(F::find<QLineEdit>(&sheet, "quantityField")->placeholderText(), QStringLiteral("0"));
    EXPECT_EQ(F::find<QLabel>(&sheet, "unitCostLabel")->text(), QStringLiteral("Unit Cost (per kg)"));
    EXPECT_EQ(F::find<QLabel>(&sheet, "currencySymbolLabel")->text(), QStringLiteral("$"));
    // The unit cost field starts filled with the product's current cost to two decimals, so 2.5
    // shows as 2.50.
    EXPECT_EQ(F::find<QLineEdit>(&sheet, "unitCostField")->text(), QStringLiteral("2.50"));
    EXPECT_EQ(F::find<QLineEdit>(&sheet, "supplierField")->text(), QStringLiteral("Acme"));
    EXPECT_EQ(F::find<QLineEdit>(&sheet, "supplierField")->placeholderText(), QStringLiteral("Supplier (optional)"));
    EXPECT_EQ(F::find<QLineEdit>(&sheet, "reasonField")->placeholderText(), QStringLiteral("Reason / note"));
    EXPECT_TRUE(deliveryFieldsShown(sheet));
    // With the quantity still empty there is no preview and no error.
    EXPECT_EQ(shownText(sheet, "costPreview"), QString());
    EXPECT_EQ(shownText(sheet, "errorMessage"), QString());

    // Typing 4 gives a preview that combines 4 kg on hand with 4 kg delivered; with both at 2.50,
    // the new cost is also 2.50.
    QTest::keyClicks(F::find<QLineEdit>(&sheet, "quantityField"), QStringLiteral("4"));
    EXPECT_EQ(shownText(sheet, "costPreview"), QStringLiteral("New cost price ₵2.50 — 4 kg on hand at ₵2.50 + 4 kg delivered at ₵2.50."));
    auto* cost = F::find<QLineEdit>(&sheet, "unitCostField");
    // selectAll makes the typed text replace the prefilled 2.50 rather than add to it.
    cost->selectAll();
    QTest::keyClicks(cost, QStringLiteral("3,500"));
    EXPECT_EQ(shownText(sheet, "costPreview"), QString()) << "grouped thousands are no cost";
    // Apply with a grouped cost keeps the sheet open and explains the expected format instead of
    // closing.
    F::find<QPushButton>(&sheet, "applyButton")->click();
    EXPECT_EQ(shownText(sheet, "errorMessage"), QStringLiteral("Type the amount without thousands separators, like 1000.00."));
    EXPECT_TRUE(sheet.isVisible());

    // Switching mode relabels the quantity field and hides the delivery fields, but it clears
    // neither the typed text nor the error message.
    F::find<QPushButton>(&sheet, "modeAdjust")->click();
    EXPECT_EQ(F::find<QLabel>(&sheet, "quantityLabel")->text(), QStringLiteral("New Quantity"));
    EXPECT_FALSE(deliveryFieldsShown(sheet));
    EXPECT_EQ(F::find<QLineEdit>(&sheet, "quantityField")->text(), QStringLiteral("4"));
    EXPECT_EQ(shownText(sheet, "errorMessage"), QStringLiteral("Type the amount without thousands separators, like 1000.00."));
    // Back in Stock In, the cost field still holds 3,500 as it was typed.
    F::find<QPushButton>(&sheet, "modeStockIn")->click();
    EXPECT_TRUE(deliveryFieldsShown(sheet));
    EXPECT_EQ(cost->text(), QStringLiteral("3,500"));
    // No stock was written, because the only Apply was refused.
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 4);
}

TEST(StockAdjustmentSheetTest, IsAsTallAsItsPartsInEveryModeWithoutGaps)
{
    InventoryScreenFixture f;
    auto* rice = f.product("Rice", "RC-1", 4, 2.5, 5, SellingUnit::kg);
    StockAdjustmentSheet sheet(*rice, &f.env, &f.session);
    present(sheet);
    // No spare room spread between the rows: the sheet is as tall as what it shows needs.
    auto fits = [&] {
        // Lets pending layout requests run, so the height compared is the one after the last mode
        // or text change.
        QCoreApplication::processEvents();
        // heightForWidth is used when the sheet reports it, because then sizeHint alone need not
        // match the height at the current width.
        const int needed = sheet.hasHeightForWidth() ? sheet.heightForWidth(sheet.width()) : sheet.sizeHint().height();
        return sheet.height() == needed;
    };
    EXPECT_TRUE(fits());
    // The Stock In height is the reference that every other state is compared with.
    const int stockInHeight = sheet.height();

    // The delivery's fields keep their room in the modes without them, so Apply stays put.
    F::find<QPushButton>(&sheet, "modeStockOut")->click();
    EXPECT_TRUE(fits());
    EXPECT_EQ(sheet.height(), stockInHeight);
    F::find<QPushButton>(&sheet, "modeAdjust")->click();
    EXPECT_TRUE(fits());
    EXPECT_EQ(sheet.height(), stockInHeight);

    F::find<QPushButton>(&sheet, "modeStockIn")->click();
    EXPECT_TRUE(fits());
    EXPECT_EQ(sheet.height(), stockInHeight);
    auto* quantity = F::find<QLineEdit>(&sheet, "quantityField");
    // A quantity brings the preview up and Backspace removes it again; the height must not change
    // either way.
    QTest::keyClicks(quantity, QStringLiteral("4"));
    EXPECT_FALSE(shownText(sheet, "costPreview").isEmpty());
    EXPECT_TRUE(fits());
    QTest::keyClick(quantity, Qt::Key_Backspace);
    EXPECT_TRUE(shownText(sheet, "costPreview").isEmpty());
    EXPECT_TRUE(fits()) << "a preview that goes leaves no hole";
    EXPECT_EQ(sheet.height(), stockInHeight);
}

TEST(StockAdjustmentSheetTest, PiecesHaveNoUnitText)
{
    InventoryScreenFixture f;
    // The product is made with only a name, a code, and zero stock and cost.
    auto* pens = f.product("Pens", "PN-1", 0, 0);
    StockAdjustmentSheet sheet(*pens, &f.env, &f.session);
    // For this product no unit label is created at all, so find returns nullptr rather than an
    // empty label.
    EXPECT_EQ(F::find<QLabel>(&sheet, "quantityUnit"), nullptr);
    EXPECT_EQ(F::find<QLabel>(&sheet, "unitCostLabel")->text(), QStringLiteral("Unit Cost"));
    // No settings were set on the session here, so the currency label shows the sheet's default
    // symbol.
    EXPECT_EQ(F::find<QLabel>(&sheet, "currencySymbolLabel")->text(), QStringLiteral("₵"));
    EXPECT_EQ(F::find<QLineEdit>(&sheet, "unitCostField")->text(), QStringLiteral("0.00"));
    // The field is emptied first so it holds just the 3 typed next.
    F::find<QLineEdit>(&sheet, "quantityField")->setText(QString());
    QTest::keyClicks(F::find<QLineEdit>(&sheet, "quantityField"), QStringLiteral("3"));
    // With nothing on hand there is nothing to combine, so the new cost is simply the delivery's
    // 0.00.
    EXPECT_EQ(shownText(sheet, "costPreview"), QStringLiteral("New cost price ₵0.00 — nothing on hand, so it's the delivery's cost."));
}

TEST(StockAdjustmentSheetTest, ReturnInAnyFieldAppliesAndEscapeCancels)
{
    InventoryScreenFixture f;
    auto* oil = f.product("Oil", "OL-1", 10, 2);
    {
        // This sheet is destroyed at the end of the block, before the loop opens fresh sheets on
        // the same product.
        StockAdjustmentSheet sheet(*oil, &f.env, &f.session);
        QSignalSpy rejected(&sheet, &QDialog::rejected);
        present(sheet);
        QTest::keyClicks(F::find<QLineEdit>(&sheet, "quantityField"), QStringLiteral("5"));
        // Escape is sent to the sheet itself, not to a field, and it rejects the sheet even with a
        // quantity typed.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_DOUBLE_EQ(oil->stockQuantity(), 10);
    }
    // Stock builds up across iterations because each one opens a new sheet on the same product: 10
    // becomes 15, 20, 25 and then 30 after the four accepted applies.
    double expected = 10;
    // Return is pressed in each of the four line edits in turn, to show that any of them applies.
    for (const char* field : {"quantityField", "unitCostField", "supplierField", "reasonField"}) {
        SCOPED_TRACE(field);
        StockAdjustmentSheet sheet(*oil, &f.env, &f.session);
        QSignalSpy accepted(&sheet, &QDialog::accepted);
        present(sheet);
        auto* quantity = F::find<QLineEdit>(&sheet, "quantityField");
        // A quantity the product cannot take: the sheet stays and says why.
        QTest::keyClicks(quantity, QStringLiteral("2.5"));
        // The refused Return must neither accept the sheet nor change stock, which is still what
        // earlier iterations left.
        QTest::keyClick(F::find<QLineEdit>(&sheet, field), Qt::Key_Return);
        EXPECT_EQ(accepted.count(), 0);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(shownText(sheet, "errorMessage").isEmpty());
        EXPECT_DOUBLE_EQ(oil->stockQuantity(), expected);

        // selectAll lets 5 replace 2.5 instead of extending it.
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("5"));
        QTest::keyClick(F::find<QLineEdit>(&sheet, field), Qt::Key_Return);
        EXPECT_EQ(accepted.count(), 1);
        EXPECT_FALSE(sheet.isVisible());
        expected += 5;
        EXPECT_DOUBLE_EQ(oil->stockQuantity(), expected);
    }
}

TEST(StockAdjustmentSheetTest, CancelChangesNothing)
{
    InventoryScreenFixture f;
    auto* oil = f.product("Oil", "OL-1", 10, 2);
    StockAdjustmentSheet sheet(*oil, &f.env, &f.session);
    present(sheet);
    QTest::keyClicks(F::find<QLineEdit>(&sheet, "quantityField"), QStringLiteral("5"));
    F::find<QPushButton>(&sheet, "cancelButton")->click();
    EXPECT_FALSE(sheet.isVisible());
    // Cancel leaves the result as Rejected, the same outcome Escape gives above.
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_DOUBLE_EQ(oil->stockQuantity(), 10);
    // There is no InventoryMovement row either, so cancelling writes nothing to the context.
    EXPECT_TRUE(f.ctx.fetch<InventoryMovement>().empty());
}

TEST(StockAdjustmentSheetTest, TabMovesThroughTheFieldsInOrder)
{
    InventoryScreenFixture f;
    auto* oil = f.product("Oil", "OL-1", 10, 2);
    StockAdjustmentSheet sheet(*oil, &f.env, &f.session);
    present(sheet);
    auto* quantity = F::find<QLineEdit>(&sheet, "quantityField");
    // Focus starts in the quantity field, and each Tab must land on the next name in the order.
    quantity->setFocus();
    const char* order[] = {"unitCostField", "supplierField", "reasonField", "cancelButton", "applyButton"};
    for (const char* next : order) {
        // Tab goes to whatever holds focus now, so a stray focus change shows up as a wrong name
        // at the next step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // ASSERT ends the loop before objectName is read from a null focus widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
    }
}

TEST(StockAdjustmentSheetTest, FailedSaveIsShownAndNothingIsKept)
{
    InventoryScreenFixture f;
    auto* oil = f.product("Oil", "OL-1", 10, 2);
    StockAdjustmentSheet sheet(*oil, &f.env, &f.session);
    present(sheet);
    QTest::keyClicks(F::find<QLineEdit>(&sheet, "quantityField"), QStringLiteral("5"));
    // Arranges for the next save to fail, so the write from Apply is refused.
    f.ctx.failNextSaveAtStatement(1);
    F::find<QPushButton>(&sheet, "applyButton")->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(shownText(sheet, "errorMessage").isEmpty());
    EXPECT_DOUBLE_EQ(oil->stockQuantity(), 10);
    EXPECT_TRUE(f.ctx.fetch<InventoryMovement>().empty());
    // No pending changes remain after the failure, so the retry saves only its own change: stock
    // goes from 10 to 15, and exactly one movement exists.
    EXPECT_FALSE(f.ctx.hasChanges());

    // Clicked again with the same 5 still typed; only one save was set to fail, so this one goes
    // through.
    F::find<QPushButton>(&sheet, "applyButton")->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_DOUBLE_EQ(oil->stockQuantity(), 15);
    EXPECT_EQ(f.ctx.fetch<InventoryMovement>().size(), 1u);
}

TEST(StockAdjustmentSheetTest, ServiceRefusalIsShown)
{
    InventoryScreenFixture f;
    // A service product, which the sheet can open but whose stock cannot change.
    auto* cut = f.product("Haircut", "HC-1", 0, 0, 0, SellingUnit::each, ProductType::service);
    StockAdjustmentSheet sheet(*cut, &f.env, &f.session);
    present(sheet);
    // A Stock Out of 1 on a service is refused; the sheet shows the refusal word for word and
    // stays open.
    F::find<QPushButton>(&sheet, "modeStockOut")->click();
    QTest::keyClicks(F::find<QLineEdit>(&sheet, "quantityField"), QStringLiteral("1"));
    F::find<QPushButton>(&sheet, "applyButton")->click();
    EXPECT_EQ(shownText(sheet, "errorMessage"),
              QStringLiteral("Haircut isn't an Inventory Item, so its stock isn't counted. Change its type in Products to track stock."));
    EXPECT_TRUE(sheet.isVisible());
}

TEST(StockAdjustmentSheetTest, FieldsStayPutWhenTheCostPreviewAppearsAndEachHasItsLabel)
{
    InventoryScreenFixture f;
    auto* rice = f.product("Rice", "RC-1", 4, 2.5, 5, SellingUnit::kg);
    StockAdjustmentSheet sheet(*rice, &f.env, &f.session);
    present(sheet);
    // Lets the first layout pass finish before the reference positions are taken.
    QCoreApplication::processEvents();
    const auto positions = [&] {
        QCoreApplication::processEvents();
        QList<QPoint> at;
        for (const char* name : {"supplierField", "reasonField", "applyButton"}) {
            auto* w = F::find<QWidget>(&sheet, name);
            // Positions are taken relative to the sheet, so only rows that move inside it count.
            at << w->mapTo(&sheet, QPoint(0, 0));
        }
        return at;
    };
    const auto before = positions();
    const int heightBefore = sheet.height();
    QTest::keyClicks(F::find<QLineEdit>(&sheet, "quantityField"), QStringLiteral("4"));
    // ASSERT, because the position comparison means something only once the preview really shows.
    ASSERT_FALSE(shownText(sheet, "costPreview").isEmpty());
    EXPECT_EQ(positions(), before) << "the preview's room is kept while it is hidden";
    EXPECT_EQ(sheet.height(), heightBefore);

    // Every field has a visible label, and the supplier and reason labels are buddies of their
    // fields, so a mnemonic on the label moves focus to the field.
    for (const char* name : {"quantityLabel", "unitCostLabel", "supplierLabel", "reasonLabel"})
        EXPECT_FALSE(shownText(sheet, name).isEmpty()) << name;
    EXPECT_EQ(F::find<QLabel>(&sheet, "supplierLabel")->buddy(), F::find<QWidget>(&sheet, "supplierField"));
    EXPECT_EQ(F::find<QLabel>(&sheet, "reasonLabel")->buddy(), F::find<QWidget>(&sheet, "reasonField"));
}
