/*
 * Opens QuantityEntrySheet dialogs for a product sold by kg and for one sold by the item. It
 * checks the labels, the live line total, the validation message and when the confirm button is
 * enabled while text is typed or entered on the keypad. The sheet is built from a product, an
 * optional starting quantity and a currency symbol: with no quantity it adds, and with one it
 * changes a line. Confirming emits confirmed with the amount as a double and accepts the dialog,
 * while Escape rejects it. QSignalSpy counts confirmed, so each test can show the signal fired
 * once or not at all.
 */
#include "Views/POS/QuantityEntrySheet.h"

#include "Components/MessageLabel.h"
#include "Components/NumericKeypad.h"
#include "Services/CheckoutTestStore.h"
#include "Utilities/LocaleSwitch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

struct QuantitySheetScreen : ::testing::Test {
    CheckoutTestStore s;
    // Initialized after s by member order; Rice is sold by kg at 12, which the price line and the
    // totals below rely on.
    Product* rice = s.product(QStringLiteral("Rice"), 12, 100, 0, ProductType::inventory, SellingUnit::kg);

    // Static and root-based because each test builds its own sheet as a local.
    template <class T> static T* find(const QWidget& root, const char* name) { return root.findChild<T*>(QString::fromLatin1(name)); }
    static QString label(const QWidget& root, const char* name) { return find<QLabel>(root, name)->text(); }
};

TEST_F(QuantitySheetScreen, AddingAWeighedProductConfirmsOnceWithReturn)
{
    // With no starting quantity the sheet is in add mode: the field is empty and the button stays
    // disabled until the amount is valid.
    QuantityEntrySheet sheet(*rice, std::nullopt, QStringLiteral("₵"), nullptr);
    QSignalSpy confirmed(&sheet, &QuantityEntrySheet::confirmed);
    sheet.open();
    EXPECT_EQ(label(sheet, "quantityProductName"), QStringLiteral("Rice"));
    EXPECT_EQ(label(sheet, "quantityPriceLine"), QStringLiteral("₵12.00 per kg"));
    EXPECT_EQ(label(sheet, "quantityFieldLabel"), QStringLiteral("Weight / amount"));
    EXPECT_EQ(label(sheet, "quantityUnitText"), QStringLiteral("kg"));
    auto* field = find<QLineEdit>(sheet, "quantityField");
    auto* confirm = find<QPushButton>(sheet, "quantityConfirmButton");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(confirm->text(), QStringLiteral("Add to Sale"));
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(label(sheet, "quantityLineTotal"), QStringLiteral("₵0.00"));
    EXPECT_FALSE(find<MessageLabel>(sheet, "quantityMessage")->hasMessage());

    // Return with nothing valid does nothing.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_TRUE(sheet.isVisible());

    // The comma is taken as the decimal point here, so 1.5 kg × ₵12.00 gives ₵18.00.
    QTest::keyClicks(field, QStringLiteral("1,5"));
    EXPECT_EQ(label(sheet, "quantityLineTotal"), QStringLiteral("₵18.00"));
    EXPECT_TRUE(confirm->isEnabled());
    // The keypad's "." looks for "." only: 1,5. is no amount.
    find<NumericKeypad>(sheet, "quantityKeypad")->press(QStringLiteral("."));
    EXPECT_EQ(field->text(), QStringLiteral("1,5."));
    EXPECT_EQ(find<MessageLabel>(sheet, "quantityMessage")->message(), QStringLiteral("Enter an amount above zero, e.g. 1.5."));
    EXPECT_FALSE(confirm->isEnabled());
    // Erasing drops the trailing ".", which leaves the valid "1,5" that the following Return
    // confirms as 1.5.
    find<NumericKeypad>(sheet, "quantityKeypad")->press(NumericKeypad::eraseKey);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).toDouble(), 1.5);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(QuantitySheetScreen, ChangingALineStartsFromItsQuantityAndEscapeCancels)
{
    // A starting quantity puts the sheet in change mode, so the field starts from that quantity
    // and the button reads Update.
    QuantityEntrySheet sheet(*rice, 1.5, QStringLiteral("₵"), nullptr);
    QSignalSpy confirmed(&sheet, &QuantityEntrySheet::confirmed);
    sheet.open();
    auto* field = find<QLineEdit>(sheet, "quantityField");
    EXPECT_EQ(field->text(), QStringLiteral("1.5"));
    EXPECT_EQ(find<QPushButton>(sheet, "quantityConfirmButton")->text(), QStringLiteral("Update"));
    EXPECT_EQ(find<QPushButton>(sheet, "quantityConfirmButton")->property("symbol").toString(), QStringLiteral("checkmark"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(confirmed.count(), 0);
}

TEST_F(QuantitySheetScreen, ItemsTakeWholeNumbersOnly)
{
    // Soap is created with only a name and a price, and it sells by the item, so the sheet asks
    // for a whole-number quantity with no unit.
    Product* soap = s.product(QStringLiteral("Soap"), 5);
    QuantityEntrySheet sheet(*soap, std::nullopt, QStringLiteral("$"), nullptr);
    QSignalSpy confirmed(&sheet, &QuantityEntrySheet::confirmed);
    sheet.open();
    EXPECT_EQ(label(sheet, "quantityPriceLine"), QStringLiteral("$5.00 per item"));
    EXPECT_EQ(label(sheet, "quantityFieldLabel"), QStringLiteral("Quantity"));
    EXPECT_TRUE(label(sheet, "quantityUnitText").isEmpty());
    auto* field = find<QLineEdit>(sheet, "quantityField");
    QTest::keyClicks(field, QStringLiteral("1.5"));
    EXPECT_EQ(find<MessageLabel>(sheet, "quantityMessage")->message(), QStringLiteral("Enter a whole number above zero."));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("1e12"));
    EXPECT_FALSE(find<QPushButton>(sheet, "quantityConfirmButton")->isEnabled());
    field->clear();
    QTest::keyClicks(field, QStringLiteral("3"));
    // A mouse click on the button confirms just as Return does, emitting 3 as a double.
    QTest::mouseClick(find<QPushButton>(sheet, "quantityConfirmButton"), Qt::LeftButton);
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).toDouble(), 3.0);
}

TEST_F(QuantitySheetScreen, TheKeypadTypesAWeightInTheLocalesNotation)
{
    // german picks the locale, shown is what the keypad keys produce, and thousands is the tail of
    // the expected refusal message.
    struct Case {
        bool german;
        QString shown;
        QString thousands;
    };
    for (const Case& c : {Case{false, QStringLiteral("1.250"), QStringLiteral("like 1000.00.")},
                          Case{true, QStringLiteral("1,250"), QStringLiteral("like 1000,00.")}}) {
        SCOPED_TRACE(c.shown.toStdString());
        // Built only for the German case and destroyed at the end of the iteration; the sheet is
        // created after it, so it is made under that locale.
        std::optional<LocaleSwitch> german;
        if (c.german)
            german.emplace();
        QuantityEntrySheet sheet(*rice, std::nullopt, QStringLiteral("₵"), nullptr);
        QSignalSpy confirmed(&sheet, &QuantityEntrySheet::confirmed);
        sheet.open();
        auto* keypad = find<NumericKeypad>(sheet, "quantityKeypad");
        // The keypad's "." key writes the locale's decimal separator, so 1, ., 2, 5, 0 gives
        // "1.250" or "1,250", and 1.25 kg × ₵12.00 = ₵15.00.
        for (const char* key : {"1", ".", "2", "5", "0"})
            QTest::mouseClick(keypad->keyButton(QString::fromLatin1(key)), Qt::LeftButton);
        auto* field = find<QLineEdit>(sheet, "quantityField");
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_FALSE(find<MessageLabel>(sheet, "quantityMessage")->hasMessage());
        EXPECT_EQ(label(sheet, "quantityLineTotal"), QStringLiteral("₵15.00"));
        // Digits grouped the locale's way are refused with an example written the same way.
        field->setText(c.german ? QStringLiteral("1.000") : QStringLiteral("1,000"));
        EXPECT_EQ(find<MessageLabel>(sheet, "quantityMessage")->message(),
                  QStringLiteral("Type the amount without thousands separators, ") + c.thousands);
        // Back to valid text so that the confirm button is enabled again.
        field->setText(c.shown);
        QTest::mouseClick(find<QPushButton>(sheet, "quantityConfirmButton"), Qt::LeftButton);
        ASSERT_EQ(confirmed.count(), 1);
        EXPECT_EQ(confirmed.at(0).at(0).toDouble(), 1.25);
    }
}
