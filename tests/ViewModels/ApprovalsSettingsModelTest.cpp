/*
 * Exercises the approvals and services settings models against a SettingsTestStore, which supplies
 * a context, a settings object, a locale and a navigation bus. Each model is built over the
 * store's context and settings, with a pointer to the bus. Its setters write straight into the
 * settings and save at once, which is why every test can end with no pending changes. Invalid
 * discount limits are refused, and the refusal is reported through errorMessage rather than being
 * stored. Navigation calls only set the bus's requested section, and the tests read that section
 * back.
 */
#include "ViewModels/ApprovalsSettingsModel.h"
#include "ViewModels/ServicesSettingsModel.h"
#include "ViewModels/SettingsTestStore.h"

#include <gtest/gtest.h>

TEST(ApprovalsSettingsModel, TogglesAreStoredAndSaved)
{
    SettingsTestStore s;
    ApprovalsSettingsModel m(s.ctx, *s.settings, &s.bus);
    // Defaults before any change: discounts, price changes, voids and No Sale need approval;
    // refunds and point redemption do not.
    EXPECT_TRUE(m.approveDiscounts());
    EXPECT_TRUE(m.approvePriceChanges());
    EXPECT_FALSE(m.approveRefunds());
    EXPECT_TRUE(m.approveVoids());
    EXPECT_FALSE(m.approveRedeemPoints());
    EXPECT_TRUE(m.approveNoSale());
    m.setApproveDiscounts(false);
    m.setApprovePriceChanges(false);
    m.setApproveRefunds(true);
    m.setApproveVoids(false);
    m.setApproveRedeemPoints(true);
    m.setApproveNoSale(false);
    EXPECT_FALSE(s.settings->approveDiscounts());
    EXPECT_FALSE(s.settings->approvePriceChanges());
    EXPECT_TRUE(s.settings->approveRefunds());
    EXPECT_FALSE(s.settings->approveVoids());
    EXPECT_TRUE(s.settings->approveRedeemPoints());
    EXPECT_FALSE(s.settings->approveNoSale());
    // Turning the discount rule off keeps the limit.
    EXPECT_EQ(s.settings->discountLimit(), 10);
    // No pending changes here means each of the six setters saved as it went, rather than leaving
    // edits for a later save.
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST(ApprovalsSettingsModel, DiscountLimitKeepsToItsUnit)
{
    SettingsTestStore s;
    ApprovalsSettingsModel m(s.ctx, *s.settings, &s.bus);
    // The default limit of 10 is formatted in the store's locale.
    EXPECT_EQ(m.discountLimitText(s.locale), "10");
    EXPECT_EQ(m.percentChoiceTitle(), "% of the sale");
    EXPECT_EQ(m.amountChoiceTitle(), "₵ per sale");
    struct Case {
        bool percent;
        const char* typed;
        double stored;
        std::optional<QString> message;
    };
    // The cases run in order on one model, so a refused entry leaves the value from the row
    // before. For example, "100.5", "-1" and "ten" all leave 100, and "1000001" and "-5" leave
    // 250. A percent limit is accepted from 0 to 100 inclusive.
    const Case cases[] = {
        {true, "15.5", 15.5, std::nullopt},
        {true, "0", 0, std::nullopt},
        {true, "100", 100, std::nullopt},
        {true, "100.5", 100, ApprovalsSettingsModel::percentLimitMessage()},
        {true, "-1", 100, ApprovalsSettingsModel::percentLimitMessage()},
        {true, "ten", 100, ApprovalsSettingsModel::percentLimitMessage()},
        {false, "250", 250, std::nullopt},
        {false, "1000001", 250, ApprovalsSettingsModel::amountLimitMessage()},
        {false, "-5", 250, ApprovalsSettingsModel::amountLimitMessage()},
    };
    for (const Case& c : cases) {
        // The unit is chosen before each text is typed, so every text is judged in its row's unit.
        m.setDiscountLimitIsPercent(c.percent);
        m.setDiscountLimitText(QString::fromLatin1(c.typed), s.locale);
        EXPECT_EQ(s.settings->discountLimit(), c.stored) << c.typed;
        EXPECT_EQ(m.errorMessage(), c.message) << c.typed;
    }
    // 250 as a share of the sale makes no sense: lower it first.
    m.setDiscountLimitIsPercent(true);
    // Switching to percent while 250 is stored is refused: the flag stays off and the percent
    // message is shown, because 250 % of a sale is out of range.
    EXPECT_FALSE(s.settings->discountLimitIsPercent());
    EXPECT_EQ(m.errorMessage(), ApprovalsSettingsModel::percentLimitMessage());
    // Lowering the amount to 20 first lets the switch go through, and that switch clears the
    // message.
    m.setDiscountLimitText(QStringLiteral("20"), s.locale);
    m.setDiscountLimitIsPercent(true);
    EXPECT_TRUE(s.settings->discountLimitIsPercent());
    EXPECT_FALSE(m.errorMessage());

    // The amount title reads the currency symbol when it is asked for, so a later symbol change
    // shows without rebuilding the model.
    s.settings->setCurrencySymbol(QStringLiteral("$"));
    EXPECT_EQ(m.amountChoiceTitle(), "$ per sale");
}

TEST(ApprovalsSettingsModel, WarnsWhileNoAdministratorCanApprove)
{
    SettingsTestStore s;
    ApprovalsSettingsModel m(s.ctx, *s.settings, &s.bus);
    // A fresh store has no administrator with a PIN, so the warning shows from the start.
    EXPECT_TRUE(m.showsNoApproverWarning());
    EXPECT_EQ(ApprovalsSettingsModel::noApproverWarning(),
              "No admin has a PIN yet, so nobody can approve. Set one below in User Accounts with Set PIN….");

    struct Case {
        const char* what;
        UserRole role;
        QString pin;
        bool active;
        bool counts;
    };
    const Case cases[] = {
        {"cashier with a PIN", UserRole::cashier, "1234", true, false},
        {"inactive admin with a PIN", UserRole::admin, "2345", false, false},
        {"admin with an empty PIN", UserRole::admin, "", true, false},
        {"admin whose PIN is a space", UserRole::admin, " ", true, true},
        {"admin with a PIN", UserRole::admin, "3456", true, true},
    };
    // Each case counts one lone user. Only an active admin with a non-empty PIN counts, and a PIN
    // of a single space counts, so the PIN is not trimmed before the check.
    for (const Case& c : cases) {
        User u(QStringLiteral("U"), QStringLiteral("u"), QString(), QString(), c.role, c.pin, c.active);
        EXPECT_EQ(ApprovalsSettingsModel::approvingAdminCount({&u}), c.counts ? 1 : 0) << c.what;
    }

    // Setting and clearing the store admin's PIN through the auth service flips the warning with
    // no refresh call.
    s.env.authService().setPin(QStringLiteral("2468"), *s.admin);
    EXPECT_FALSE(m.showsNoApproverWarning());
    s.env.authService().setPin(std::nullopt, *s.admin);
    EXPECT_TRUE(m.showsNoApproverWarning());
}

TEST(ApprovalsAndServices, OpenTheirScreensThroughTheNavigation)
{
    SettingsTestStore s;
    ApprovalsSettingsModel approvals(s.ctx, *s.settings, &s.bus);
    ServicesSettingsModel services(s.ctx, *s.settings, &s.bus);
    // Each open call only sets the bus's requested section. It is reset between the two calls so
    // the second check cannot pass on the first one's value.
    approvals.openAuditLog();
    EXPECT_EQ(s.bus.requestedSection(), AppSection::auditLog);
    s.bus.setRequestedSection(std::nullopt);
    services.openStaff();
    EXPECT_EQ(s.bus.requestedSection(), AppSection::staff);

    // Appointments start enabled, and switching them off is saved at once, like the approval
    // toggles.
    EXPECT_TRUE(services.appointmentsEnabled());
    services.setAppointmentsEnabled(false);
    EXPECT_FALSE(s.settings->appointmentsEnabled());
    EXPECT_FALSE(s.ctx.hasChanges());
}
