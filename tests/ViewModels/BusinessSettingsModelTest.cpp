/*
 * Exercises the business settings model, which edits the settings object through a context and
 * saves each edit at once. Values are stored exactly as typed. A failed save shows a message, puts
 * back only the model's own field and leaves other pending edits alone. Saved changes made
 * elsewhere reach the model through the context's change notifications and raise its changed
 * signal.
 */
#include "ViewModels/BusinessSettingsModel.h"

#include "Models/Product.h"
#include "ViewModels/SettingsTestStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>

TEST(BusinessSettingsModel, EveryFieldIsStoredAsTypedAndSavedAtOnce)
{
    SettingsTestStore s;
    BusinessSettingsModel m(s.ctx, *s.settings);
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::function<bool()> stored;
    };
    // The cases run in order on one model. Each value is kept as typed, with leading and trailing
    // spaces and all, and an empty name is accepted.
    const Case cases[] = {
        {"empty business name", [&] { m.setBusinessName(QString()); }, [&] { return s.settings->businessName().isEmpty(); }},
        {"name with spaces", [&] { m.setBusinessName(QStringLiteral("  Ama's Shop ")); },
         [&] { return m.businessName() == QStringLiteral("  Ama's Shop "); }},
        {"address", [&] { m.setAddressLine(QStringLiteral("12 Ring Rd, Accra")); },
         [&] { return s.settings->addressLine() == QStringLiteral("12 Ring Rd, Accra"); }},
        {"phone", [&] { m.setPhoneNumber(QStringLiteral(" 024 123 4567")); },
         [&] { return m.phoneNumber() == QStringLiteral(" 024 123 4567"); }},
        {"code", [&] { m.setCurrencyCode(QStringLiteral("NGN")); }, [&] { return m.currencyCode() == QStringLiteral("NGN"); }},
        {"symbol of several characters", [&] { m.setCurrencySymbol(QStringLiteral("GH₵ ")); },
         [&] { return s.settings->currencySymbol() == QStringLiteral("GH₵ "); }},
        {"prices include tax", [&] { m.setPricesIncludeTax(true); }, [&] { return s.settings->taxInclusivePricing(); }},
    };
    for (const Case& c : cases) {
        c.edit();
        EXPECT_TRUE(c.stored()) << c.what;
        // After every edit nothing is pending and no error shows, so each setter saved on its own.
        EXPECT_FALSE(s.ctx.hasChanges()) << c.what;
        EXPECT_FALSE(m.errorMessage()) << c.what;
    }
}

TEST(BusinessSettingsModel, AFailedSaveIsShownAndUndoesOnlyItsOwnChange)
{
    SettingsTestStore s;
    BusinessSettingsModel m(s.ctx, *s.settings);
    // Another screen's edit, not saved yet.
    auto* rice = s.ctx.create<Product>(QString(), QString(), QStringLiteral("Rice"), nullptr, 1.0, 2.0, 0.0, 0.0, 5.0, QString(), true,
                                       ProductType::inventory, SellingUnit::each);
    QSignalSpy redraws(&m, &SettingsSectionModel::changed);

    // The next save fails at its first statement.
    s.ctx.failNextSaveAtStatement(1);
    m.setCurrencySymbol(QStringLiteral("$"));
    ASSERT_TRUE(m.errorMessage());
    EXPECT_EQ(*m.errorMessage(), QStringLiteral("The store could not be saved: simulated write failure."));
    // The symbol goes back to the default ₵, a redraw is signalled, and the unsaved product keeps
    // its name and is still counted.
    EXPECT_EQ(m.currencySymbol(), QStringLiteral("₵"));
    EXPECT_GE(redraws.count(), 1);
    EXPECT_EQ(rice->name(), QStringLiteral("Rice"));
    EXPECT_EQ(s.ctx.count<Product>(), 1);

    // Trying again saves, and the message goes.
    m.setCurrencySymbol(QStringLiteral("$"));
    EXPECT_EQ(s.settings->currencySymbol(), QStringLiteral("$"));
    EXPECT_FALSE(m.errorMessage());
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST(BusinessSettingsModel, ChangesMadeElsewhereRedrawTheSection)
{
    SettingsTestStore s;
    BusinessSettingsModel m(s.ctx, *s.settings);
    QSignalSpy redraws(&m, &SettingsSectionModel::changed);
    // The name is changed and saved behind the model's back. Flushing delivers the notification,
    // which raises changed once and shows the new name.
    s.settings->setBusinessName(QStringLiteral("Elsewhere"));
    s.ctx.save();
    s.ctx.flushChangeNotifications();
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(m.businessName(), QStringLiteral("Elsewhere"));
}
