/*
 * Tests the new-store dialog from an empty form through creation, and then either switching with a
 * relaunch or closing with Later or Cancel. typeInto clears a named line edit and types into it,
 * and fillNewStoreForm fills all five fields, with the confirmation open to change so that a
 * mismatch can be provoked. Callers wrap fillNewStoreForm in ASSERT_NO_FATAL_FAILURE, because an
 * ASSERT inside a helper only returns from that helper and the test would go on.
 */
#include "Services/BackupActionsHarness.h"
#include "Components/MessageLabel.h"
#include "Views/Stores/NewMarketSheet.h"
#include "Views/Stores/StoresSettingsSection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void typeInto(QDialog& sheet, const char* name, const QString& text)
{
    auto* edit = sheet.findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    // Clearing first makes a second call replace the field, as when the confirmation is retyped.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Returns null for a missing name, with no failure recorded.
QPushButton* sheetButton(QDialog& sheet, const char* name) { return sheet.findChild<QPushButton*>(QString::fromLatin1(name)); }

// The form filled in for the store "Osu Branch" and its administrator Efua, with the password
// confirmed as `confirmation`.
void fillNewStoreForm(QDialog& sheet, const QString& confirmation = QStringLiteral("secret1"))
{
    typeInto(sheet, "marketNameField", QStringLiteral("Osu Branch"));
    typeInto(sheet, "adminNameField", QStringLiteral("Efua"));
    typeInto(sheet, "adminUsernameField", QStringLiteral("efua"));
    typeInto(sheet, "adminPasswordField", QStringLiteral("secret1"));
    typeInto(sheet, "confirmPasswordField", confirmation);
}

} // namespace

TEST(NewMarketSheet, CreatesTheStoreThenOffersToSwitch)
{
    BackupActionsHarness h;
    NewMarketSheet sheet(*h.environment);
    sheet.show();
    auto* error = sheet.findChild<MessageLabel*>(QStringLiteral("newMarketError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(sheet.findChild<QLineEdit*>(QStringLiteral("confirmPasswordField"))->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(sheetButton(sheet, "createStoreButton")->isDefault());

    // "secret2" does not match "secret1", so the error shows and the form stays up.
    ASSERT_NO_FATAL_FAILURE(fillNewStoreForm(sheet, QStringLiteral("secret2")));
    QTest::mouseClick(sheetButton(sheet, "createStoreButton"), Qt::LeftButton);
    EXPECT_EQ(error->message(), QStringLiteral("Passwords don't match."));
    EXPECT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("newMarketForm"))->isVisible());

    // Once the confirmation matches, Create clears the error, shows the success pane and adds the
    // second market to the registry.
    typeInto(sheet, "confirmPasswordField", QStringLiteral("secret1"));
    QTest::mouseClick(sheetButton(sheet, "createStoreButton"), Qt::LeftButton);
    EXPECT_FALSE(error->hasMessage());
    ASSERT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("newMarketSuccess"))->isVisible());
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("storeCreatedText"))->text(),
              QStringLiteral("\"Osu Branch\" is ready. Switch to it now to start using it — the app needs to restart to load its data."));
    EXPECT_EQ(h.store.registry->allMarkets().size(), 2u);

    // Switching relaunches once, makes the newest market active and accepts the dialog.
    QTest::mouseClick(sheetButton(sheet, "switchAndRelaunchButton"), Qt::LeftButton);
    EXPECT_EQ(h.platform.relaunches, 1);
    EXPECT_EQ(h.store.registry->activeMarketID(), h.store.registry->allMarkets().back().id);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST(NewMarketSheet, LaterAndCancelCloseWithoutSwitching)
{
    BackupActionsHarness h;
    {
        NewMarketSheet sheet(*h.environment);
        sheet.show();
        QTest::mouseClick(sheetButton(sheet, "cancelButton"), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
        // Cancel closes the sheet without creating a store.
        EXPECT_EQ(h.store.registry->allMarkets().size(), 1u);
    }
    NewMarketSheet sheet(*h.environment);
    sheet.show();
    ASSERT_NO_FATAL_FAILURE(fillNewStoreForm(sheet));
    // Return in the confirmation field submits the form, just as clicking the default Create
    // button does.
    QTest::keyClick(sheet.findChild<QLineEdit*>(QStringLiteral("confirmPasswordField")), Qt::Key_Return);
    ASSERT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("newMarketSuccess"))->isVisible());
    // Later closes the sheet with the new store kept, no relaunch, and the harness's own market
    // still active.
    QTest::mouseClick(sheetButton(sheet, "laterButton"), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(h.platform.relaunches, 0);
    EXPECT_EQ(h.store.registry->activeMarketID(), h.store.market.id);
    EXPECT_EQ(h.store.registry->allMarkets().size(), 2u);
}

TEST(NewMarketSheet, AStoreMadeAndLeftForLaterIsListedInSettingsAtOnce)
{
    BackupActionsHarness h;
    StoresSettingsSection section(*h.environment);
    section.show();
    const auto storeNames = [&section] {
        QStringList names;
        for (const QLabel* name : section.findChildren<QLabel*>(QStringLiteral("storeName")))
            names << name->text();
        return names;
    };
    ASSERT_EQ(storeNames(), QStringList{QStringLiteral("Default Market")});

    // The section is the sheet's parent, and its list is read while the sheet is still open.
    NewMarketSheet sheet(*h.environment, &section);
    sheet.show();
    ASSERT_NO_FATAL_FAILURE(fillNewStoreForm(sheet));
    QTest::mouseClick(sheetButton(sheet, "createStoreButton"), Qt::LeftButton);
    ASSERT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("newMarketSuccess"))->isVisible());
    // Listed as soon as it is made, behind the sheet, and still after Later.
    EXPECT_EQ(storeNames(), (QStringList{QStringLiteral("Default Market"), QStringLiteral("Osu Branch")}));
    QTest::mouseClick(sheetButton(sheet, "laterButton"), Qt::LeftButton);
    EXPECT_EQ(storeNames(), (QStringList{QStringLiteral("Default Market"), QStringLiteral("Osu Branch")}));
    // The single switch button belongs to the new store, because the open store is not offered.
    EXPECT_EQ(section.findChildren<QPushButton*>(QStringLiteral("switchStoreButton")).size(), 1);
}
