/*
 * Applies the loyalty rules to the balances kept on each Customer. Static checks decide what a
 * sale may earn or redeem, and the instance methods move balances through record(), which clamps
 * at zero and inserts one LoyaltyEntry per change. Sales, refunds and voids also write the points
 * earned, redeemed, reversed and returned onto the Sale, and later refunds and voids read those
 * counters to settle only what is left. adjust() alone opens and commits a unit of work, with an
 * audit entry beside the ledger entry, and recordOpeningBalances seeds the ledger for customers
 * who hold points but have no entries.
 */
#include "Services/LoyaltyService.h"

#include "Models/AppSettings.h"
#include "Models/AuditEntry.h"
#include "Models/Customer.h"
#include "Models/Sale.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/ApprovalService.h"
#include "Services/LoyaltyError.h"
#include "Services/ServicesLog.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Clock.h"
#include "Utilities/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Added before flooring so a quotient that doubles leave a hair under a whole number still counts:
// 0.3 / 0.1 is 2.9999999999999996 and would floor to 2, but with the epsilon it gives 3.
constexpr double kPointsEpsilon = 0.000000001;

// A quotient of points as a whole number; a quotient beyond any balance is cut before it is
// converted.
qint64 wholePoints(double quotient) { return AmountLimits::clampedInteger(std::floor(quotient + kPointsEpsilon)); }

} // namespace

LoyaltyService::LoyaltyService(ModelContext& modelContext) : m_modelContext(modelContext) {}

qint64 LoyaltyService::pointsEarned(double amount, const AppSettings& settings)
{
    if (!settings.loyaltyEnabled())
        return 0;
    const double spend = settings.loyaltySpendPerPoint();
    // The negated comparisons also turn away NaN. For example, an amount of 47.50 at 10 per point
    // gives 4.75, which floors to 4 points.
    if (!(spend > 0) || !(amount > 0))
        return 0;
    return wholePoints(amount / spend);
}

qint64 LoyaltyService::maxRedeemable(qint64 balance, double discountable, const AppSettings& settings)
{
    const double value = settings.loyaltyValuePerPoint();
    if (!settings.loyaltyEnabled() || !(value > 0))
        return 0;
    // For example, 12.30 discountable at 0.05 a point caps at 246. A balance of 500 then gives
    // 246, while a balance of 80 against a minimum of 100 gives 0, as does any negative balance.
    const qint64 cap = wholePoints(discountable / value);
    const qint64 m = std::min(balance, cap);
    const qint64 minimum = settings.loyaltyMinimumRedeem();
    if (minimum <= 0)
        return m > 0 ? m : 0;
    return m >= minimum ? m : 0;
}

void LoyaltyService::checkRedemption(qint64 points, const Customer* customer, double discountable, const AppSettings& settings)
{
    // The checks run in this order, so the first rule broken decides which error is shown.
    if (points < 1)
        return;
    if (!settings.loyaltyEnabled())
        throw LoyaltyError(LoyaltyError::Kind::loyaltyOff);
    if (!customer)
        throw LoyaltyError(LoyaltyError::Kind::needsCustomer);
    if (points < settings.loyaltyMinimumRedeem())
        throw LoyaltyError::belowMinimum(settings.loyaltyMinimumRedeem());
    if (customer->loyaltyPoints() < points)
        throw LoyaltyError::notEnoughPoints(customer->name(), customer->loyaltyPoints());
    // Points worth nothing would pass any cap and take points for no discount.
    const double value = settings.loyaltyValuePerPoint();
    if (!(value > kPointsEpsilon))
        throw LoyaltyError(LoyaltyError::Kind::pointsWorthNothing);
    const qint64 cap = wholePoints(discountable / value);
    // For example, 300 points against 12.30 discountable at 0.05 a point exceeds the cap of 246
    // and reports 246.
    if (points > cap)
        throw LoyaltyError::moreThanTheSale(cap);
}

LoyaltyEntry* LoyaltyService::record(qint64 points, Customer& customer, LoyaltyEntryKind kind, const QString& reference,
                                     const QString& note, double value, User* user)
{
    const qint64 balance = customer.loyaltyPoints();
    // A debit is cut to the balance: with 30 held, -50 moves it by -30 and the entry holds -30,
    // not -50. Credits pass unchanged.
    const qint64 change = std::max(points, -balance);
    // Nothing is written for a change of zero, so callers must accept a null entry.
    if (change == 0)
        return nullptr;
    customer.setLoyaltyPoints(balance + change);
    return m_modelContext.create<LoyaltyEntry>(&customer, change, customer.loyaltyPoints(), kind, reference, note, value, user,
                                               Clock::now());
}

void LoyaltyService::applySale(Sale& sale, qint64 redeemed, const AppSettings& settings, User* by)
{
    Customer* customer = sale.customer();
    if (!customer || !settings.loyaltyEnabled())
        return;
    if (redeemed >= 1) {
        sale.setPointsRedeemed(redeemed);
        // The redemption is recorded before earning, and the earned points are priced on the total
        // less tax, rounded to money.
        record(-redeemed, *customer, LoyaltyEntryKind::redeemed, sale.invoiceNumber(), QString(), sale.pointsDiscount(), by);
    }
    const qint64 earned = pointsEarned(Rounding::money(sale.total() - sale.taxTotal()), settings);
    if (earned >= 1) {
        sale.setPointsEarned(earned);
        record(earned, *customer, LoyaltyEntryKind::earned, sale.invoiceNumber(), QString(), 0, by);
    }
}

void LoyaltyService::applyRefund(Sale& refund, Sale& original, double share, bool fullyReturned, User* by, qint64 redeemedBack)
{
    Customer* customer = original.customer();
    if (!customer)
        return;
    const qint64 earnedLeft = std::max<qint64>(original.pointsEarned() - original.pointsReversed(), 0);
    const qint64 redeemedLeft = std::max<qint64>(original.pointsRedeemed() - original.pointsReturned(), 0);
    // NaN fails the comparison and counts as 0, and a share above 1 is cut to 1.
    const double s = share > 0 ? std::min(share, 1.0) : 0.0;  // not a number counts as 0
    qint64 giveBack = redeemedLeft, takeBack = earnedLeft;
    if (!fullyReturned) {
        // The redeemed points come back with the goods they paid for, line by line.
        giveBack = std::clamp<qint64>(redeemedBack, 0, redeemedLeft);
        // The share applies to all the points the original earned, not to what is left, so two
        // half refunds take back everything. The min keeps the total within what was earned: 40
        // earned at a share of 0.25 takes back 10.
        takeBack = std::min(earnedLeft, AmountLimits::clampedInteger(Rounding::round(s * double(original.pointsEarned()), 0)));
    }
    if (giveBack > 0) {
        // The money given back is in proportion to the original discount: 60 of 240 redeemed
        // points that gave 12.00 off returns 3.00.
        const double value = original.pointsRedeemed() < 1
            ? 0
            : Rounding::money(original.pointsDiscount() * double(giveBack) / double(original.pointsRedeemed()));
        record(giveBack, *customer, LoyaltyEntryKind::refundReturn, refund.invoiceNumber(), QString(), value, by);
        original.setPointsReturned(original.pointsReturned() + giveBack);
        // The refund carries the points given back as a negative redemption.
        refund.setPointsRedeemed(-giveBack);
    }
    if (takeBack > 0) {
        LoyaltyEntry* entry = record(-takeBack, *customer, LoyaltyEntryKind::refundReversal, refund.invoiceNumber(), QString(), 0, by);
        original.setPointsReversed(original.pointsReversed() + takeBack);
        // The refund carries the change actually recorded, which record() may have cut to the
        // balance, or 0 when nothing was written.
        refund.setPointsEarned(entry ? entry->points() : 0);
    }
}

void LoyaltyService::applyVoid(Sale& sale, User* by)
{
    // Unlike applySale, this runs whether or not loyalty is still enabled, so a void settles the
    // points even after the programme is turned off.
    Customer* customer = sale.customer();
    if (!customer)
        return;
    // These amounts come from the sale's own counters, so what earlier refunds already settled is
    // not moved twice.
    const qint64 redeemedLeft = sale.pointsRedeemed() - sale.pointsReturned();
    const qint64 earnedLeft = sale.pointsEarned() - sale.pointsReversed();
    if (redeemedLeft >= 1) {
        record(redeemedLeft, *customer, LoyaltyEntryKind::voidReturn, sale.invoiceNumber(), QString(), sale.pointsDiscount(), by);
        sale.setPointsReturned(sale.pointsReturned() + redeemedLeft);
    }
    if (earnedLeft >= 1) {
        record(-earnedLeft, *customer, LoyaltyEntryKind::voidReversal, sale.invoiceNumber(), QString(), 0, by);
        sale.setPointsReversed(sale.pointsReversed() + earnedLeft);
    }
}

void LoyaltyService::checkAdjustment(const Customer& customer, qint64 points, const QString& reason)
{
    // Zero and anything beyond ±maxPoints are rejected before the reason or the balance is looked
    // at.
    if (points == 0 || points > AmountLimits::maxPoints || points < -AmountLimits::maxPoints)
        throw LoyaltyError(LoyaltyError::Kind::invalidPoints);
    if (reason.trimmed().isEmpty())
        throw LoyaltyError(LoyaltyError::Kind::needsReason);
    if (customer.loyaltyPoints() + points < 0)
        throw LoyaltyError::wouldGoNegative(customer.loyaltyPoints());
}

LoyaltyEntry* LoyaltyService::adjust(Customer& customer, qint64 points, const QString& reason, User* user, User* approvedBy)
{
    // Every check runs before the unit of work opens, so a refusal changes nothing.
    checkAdjustment(customer, points, reason);
    // Only an administrator of this store counts, signed in or approving.
    const User* approver = ApprovalService::standingApprover(m_modelContext, approvedBy);
    if (!ApprovalService::isAdminOf(&m_modelContext, user) && !approver)
        throw LoyaltyError(LoyaltyError::Kind::needsAdmin);
    const QString trimmed = reason.trimmed();
    // The balance is taken before the change so the audit text can show both ends: -20 on 150
    // reads "-20 points (150 → 130)". checkAdjustment guarantees record() never cuts this change.
    const qint64 before = customer.loyaltyPoints();

    UnitOfWork unit(m_modelContext);
    LoyaltyEntry* entry = record(points, customer, LoyaltyEntryKind::adjustment, QString(), trimmed, 0, user);
    const QString sign = points > 0 ? QStringLiteral("+") : QString();
    // The approver is named only when it is someone other than the signed-in user, and a missing
    // user shows as "—".
    m_modelContext.create<AuditEntry>(AuditAction::adjustPoints, user ? user->name() : QStringLiteral("—"),
                                      approver && approver != user ? approver->name() : QString(), std::nullopt, customer.name(),
                                      trimmed,
                                      sign + QString::number(points) + QStringLiteral(" points (") + QString::number(before) + QStringLiteral(" → ")
                                          + QString::number(customer.loyaltyPoints()) + QStringLiteral(")"));
    unit.commit();
    return entry;
}

std::vector<LoyaltyEntry*> LoyaltyService::history(const Customer& customer)
{
    try {
        // A failed read is logged and gives an empty history, so the screen shows no entries
        // instead of failing.
        return m_modelContext.fetch<LoyaltyEntry>(FetchDescriptor<LoyaltyEntry>{}
                                                      .where(QStringLiteral("customer"), Value(const_cast<Customer*>(&customer)))
                                                      .sortedBy(SortField::desc(QStringLiteral("timestamp"))));
    } catch (const StoreError& e) {
        qCWarning(lcServices).noquote() << "The points history of" << customer.name() << "could not be read:" << e.message();
        return {};
    }
}

void LoyaltyService::recordOpeningBalances(ModelContext& context)
{
    // A read error goes on to the caller: without the entries there is no telling who has a
    // ledger already, and marking the work done would leave it undone for good. The ledger is
    // history: it is counted per customer in the file, never read whole.
    const std::vector<Customer*> customers = context.fetch<Customer>();
    // Asked before the loop so that an unreadable ledger stops the work before any customer is
    // changed.
    context.count<LoyaltyEntry>();
    for (Customer* c : customers) {
        if (c->loyaltyPoints() == 0)
            continue;
        if (context.count<LoyaltyEntry>(FetchDescriptor<LoyaltyEntry>{}.where(QStringLiteral("customer"), Value(c))) > 0)
            continue;
        // A negative balance is simply set to zero with no entry. A positive one gets an opening
        // entry dated at the customer's creation, with no user.
        if (c->loyaltyPoints() < 0)
            c->setLoyaltyPoints(0);
        else
            context.create<LoyaltyEntry>(c, c->loyaltyPoints(), c->loyaltyPoints(), LoyaltyEntryKind::openingBalance, QString(), QString(), 0.0,
                                         nullptr, c->createdAt());
    }
}
