/*
 * Backs the approvals section of settings on top of SettingsSectionModel. Each toggle reads and
 * writes one AppSettings field through writeField. The discount limit goes through enterNumber,
 * which refuses text out of range and keeps it under discountLimitField so the field can show it.
 * Turning discount approval off discards that refused text, and changing the unit is checked
 * against the stored limit. The section also counts the users who could approve, read from the
 * context on each call, and asks the action bus for the audit log.
 */
#include "ViewModels/ApprovalsSettingsModel.h"

#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/POSActionBus.h"
#include "Utilities/LocaleNumber.h"

namespace {

// Upper bounds used both when a limit is typed and when the unit is switched; the lower bound is 0
// in each case.
constexpr double kMaxPercentLimit = 100;
constexpr double kMaxAmountLimit = 1e6;

} // namespace

ApprovalsSettingsModel::ApprovalsSettingsModel(ModelContext& context, AppSettings& settings, POSActionBus* actionBus, QObject* parent)
    : SettingsSectionModel(context, settings, {User::entityDescriptor().name}, parent), m_actionBus(actionBus)
{
}

QString ApprovalsSettingsModel::percentLimitMessage() { return QStringLiteral("The discount limit must be from 0 to 100% of the sale."); }

QString ApprovalsSettingsModel::amountLimitMessage() { return QStringLiteral("The discount limit must be an amount from 0 to 1,000,000."); }

QString ApprovalsSettingsModel::noApproverWarning()
{
    return QStringLiteral("No admin has a PIN yet, so nobody can approve. Set one below in User Accounts with Set PIN….");
}

bool ApprovalsSettingsModel::approveDiscounts() const { return settings().approveDiscounts(); }

void ApprovalsSettingsModel::setApproveDiscounts(bool v)
{
    // Switched off, the limit can no longer be typed in: what it refused goes.
    if (!v)
        takeTyped({discountLimitField});
    writeField(&AppSettings::approveDiscounts, &AppSettings::setApproveDiscounts, v);
}

QString ApprovalsSettingsModel::discountLimitText(const QLocale& locale) const
{
    // Text the field refused takes precedence over the stored limit.
    return typedText({discountLimitField}, LocaleNumber::upTo(settings().discountLimit(), 2, locale));
}

void ApprovalsSettingsModel::setDiscountLimitText(const QString& text, const QLocale& locale)
{
    // The range follows the unit stored now. For example, 150 is refused as a percentage but
    // accepted as an amount. An accepted value reaches the settings only through the closure.
    const bool percent = settings().discountLimitIsPercent();
    enterNumber({discountLimitField}, text, locale, 0, percent ? kMaxPercentLimit : kMaxAmountLimit, false,
                percent ? percentLimitMessage() : amountLimitMessage(),
                [this](double v) { writeField(&AppSettings::discountLimit, &AppSettings::setDiscountLimit, v); });
}

bool ApprovalsSettingsModel::discountLimitIsPercent() const { return settings().discountLimitIsPercent(); }

void ApprovalsSettingsModel::setDiscountLimitIsPercent(bool v)
{
    // Refused only when actually switching to percent with a limit above 100. An amount limit of
    // 250 cannot become 250%, but choosing percent again, or switching to an amount, always goes
    // through.
    if (v && settings().discountLimit() > kMaxPercentLimit && settings().discountLimitIsPercent() != v)
        return refuse(percentLimitMessage());
    writeField(&AppSettings::discountLimitIsPercent, &AppSettings::setDiscountLimitIsPercent, v);
}

QString ApprovalsSettingsModel::percentChoiceTitle() const { return QStringLiteral("% of the sale"); }

QString ApprovalsSettingsModel::amountChoiceTitle() const { return settings().currencySymbol() + QStringLiteral(" per sale"); }

bool ApprovalsSettingsModel::approvePriceChanges() const { return settings().approvePriceChanges(); }

void ApprovalsSettingsModel::setApprovePriceChanges(bool v)
{
    writeField(&AppSettings::approvePriceChanges, &AppSettings::setApprovePriceChanges, v);
}

bool ApprovalsSettingsModel::approveRefunds() const { return settings().approveRefunds(); }

void ApprovalsSettingsModel::setApproveRefunds(bool v) { writeField(&AppSettings::approveRefunds, &AppSettings::setApproveRefunds, v); }

bool ApprovalsSettingsModel::approveVoids() const { return settings().approveVoids(); }

void ApprovalsSettingsModel::setApproveVoids(bool v) { writeField(&AppSettings::approveVoids, &AppSettings::setApproveVoids, v); }

bool ApprovalsSettingsModel::approveRedeemPoints() const { return settings().approveRedeemPoints(); }

void ApprovalsSettingsModel::setApproveRedeemPoints(bool v)
{
    writeField(&AppSettings::approveRedeemPoints, &AppSettings::setApproveRedeemPoints, v);
}

bool ApprovalsSettingsModel::approveNoSale() const { return settings().approveNoSale(); }

void ApprovalsSettingsModel::setApproveNoSale(bool v) { writeField(&AppSettings::approveNoSale, &AppSettings::setApproveNoSale, v); }

int ApprovalsSettingsModel::approvingAdminCount(const std::vector<User*>& users)
{
    int n = 0;
    // Roles are compared exactly, so "Admin" does not count, and an empty PIN counts as no PIN.
    // Each pointer is dereferenced, so the list must hold no nulls.
    for (const User* u : users)
        if (u->roleRaw() == QLatin1String("admin") && u->isActive() && u->pin() && !u->pin()->isEmpty())
            ++n;
    return n;
}

// The users are fetched afresh on every call, so the warning follows PINs set in User Accounts.
bool ApprovalsSettingsModel::showsNoApproverWarning() const { return approvingAdminCount(context().fetch<User>()) == 0; }

void ApprovalsSettingsModel::openAuditLog()
{
    // Without a bus the request goes nowhere.
    if (m_actionBus)
        m_actionBus->setRequestedSection(AppSection::auditLog);
}

QString ApprovalsSettingsModel::fieldTitle(const RefusedField& field) const
{
    // Only the discount limit has its own title; other refused fields keep the base class's title.
    return field.name == discountLimitField ? discountLimitTitle : SettingsSectionModel::fieldTitle(field);
}
