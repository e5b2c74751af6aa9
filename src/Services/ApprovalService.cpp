/*
 * Decides when a cashier's discount, price change or points redemption needs an administrator's
 * PIN, finds that administrator, writes a sale's audit entries and filters and formats the audit
 * log. The instance methods read users through the model context and hand the PIN to the sign-in
 * service; the static rules take the cart and settings they are given. A cart coming from outside
 * the approval sheet is passed through standingApprovals() before the needs-approval rules, so
 * only approvals naming a current administrator count. addSaleEntries only creates the entries in
 * the sale's context; saving is left to the caller.
 */
#include "Services/ApprovalService.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/ApprovalError.h"
#include "Services/AuthServicing.h"
#include "Services/Cart.h"
#include "Services/ServicesLog.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/Rounding.h"
#include "Utilities/TextCase.h"

#include <QSet>
#include <algorithm>

namespace {

// Under half a cent, so a discount that matches a limit or a cover up to floating-point error is
// not over it: a limit of 5.00 and a discount of 5.003 needs nothing.
constexpr double kDiscountTolerance = 0.004;

// A null user is never an active administrator; both flags must hold.
bool isActiveAdmin(const User* user) { return user && user->isAdmin() && user->isActive(); }

// With no user the audit shows a dash as the cashier.
QString auditCashierName(const User* user) { return user ? user->name() : QStringLiteral("—"); }

} // namespace

ApprovalService::ApprovalService(ModelContext& modelContext, AuthServicing& authService)
    : m_modelContext(modelContext), m_authService(authService)
{
}

std::vector<User*> ApprovalService::adminsWithPin()
{
    std::vector<User*> out;
    try {
        // Only users with a non-empty stored PIN count; a cashier with a PIN, or an inactive
        // administrator, is left out.
        for (User* u : m_modelContext.fetch<User>())
            if (isActiveAdmin(u) && u->pin() && !u->pin()->isEmpty())
                out.push_back(u);
    } catch (const StoreError& e) {
        // No administrator can approve then; the sheet says there is none with a PIN.
        qCWarning(lcServices).noquote() << "The administrators with a PIN could not be read:" << e.message();
        out.clear();
    }
    return out;
}

QString ApprovalService::checkedPin(const QString& pin)
{
    // This test comes first, so an empty entry still reports noAdminPin when nobody could approve;
    // a failed read also ends here, since adminsWithPin() then returns none.
    if (adminsWithPin().empty())
        throw ApprovalError(ApprovalError::Kind::noAdminPin);
    const QString trimmed = DecimalInput::trimSpacesAndTabs(pin);
    // A PIN of only spaces and tabs trims to empty and is refused before the look-up.
    if (trimmed.isEmpty())
        throw ApprovalError(ApprovalError::Kind::wrongPin);
    return trimmed;
}

User* ApprovalService::approver(const QString& pin)
{
    // PINs are stored hashed; the sign-in's look-up compares them and counts wrong ones.
    User* admin = m_authService.findActiveAdmin(checkedPin(pin));
    // The look-up answers a wrong PIN with no user rather than an error, so the wrong-PIN error is
    // raised here.
    if (!admin)
        throw ApprovalError(ApprovalError::Kind::wrongPin);
    return admin;
}

bool ApprovalService::isAdminOf(const ModelContext* store, const User* user)
{
    // All four tests must hold; a null store gives false even for an active administrator.
    return store && isActiveAdmin(user) && user->modelContext() == store && !user->isDeleted();
}

const User* ApprovalService::standingApprover(const ModelContext& store, const User* approver)
{
    // A null approver passes through as none without a log line; only a named approver that fails
    // is logged.
    if (!approver || isAdminOf(&store, approver))
        return approver;
    qCWarning(lcServices).noquote() << "An approval by" << approver->name() << "was not counted: not an active administrator of this store.";
    return nullptr;
}

bool ApprovalService::isSwitchedOn(AuditAction action, const AppSettings* settings)
{
    // No settings record switches every action on, so a cashier is always asked.
    if (!settings)
        return true;
    switch (action) {
    case AuditAction::discount: return settings->approveDiscounts();
    case AuditAction::priceChange: return settings->approvePriceChanges();
    case AuditAction::refund: return settings->approveRefunds();
    case AuditAction::void_: return settings->approveVoids();
    case AuditAction::redeemPoints: return settings->approveRedeemPoints();
    case AuditAction::noSale: return settings->approveNoSale();
    // Points are worth money: only an administrator adjusts them, whatever the settings say.
    case AuditAction::adjustPoints: return true;
    }
    // Reached only for an undeclared value; true keeps the rule failing closed.
    return true;
}

bool ApprovalService::needsApproval(AuditAction action, const User* user, const AppSettings* settings)
{
    // An active administrator's own action needs no one else, whatever the settings say.
    if (isActiveAdmin(user))
        return false;
    return isSwitchedOn(action, settings);
}

double ApprovalService::discountLimit(const Cart& cart, const AppSettings& settings)
{
    // A negative limit counts as zero. A percent limit is that share of the cart's gross: 10 on a
    // gross of 45.67 gives 4.567, rounded to 4.57.
    double limit = settings.discountLimit() < 0 ? 0 : settings.discountLimit();
    if (settings.discountLimitIsPercent())
        limit = limit * cart.grossTotal() / 100;
    return Rounding::money(limit);
}

bool ApprovalService::discountNeedsApproval(const Cart& cart, const User* user, const AppSettings* settings)
{
    if (isActiveAdmin(user))
        return false;
    const double discount = cart.cashierDiscountTotal();
    // With settings, approval must be switched on and the discount must exceed the limit; without
    // settings the limit is skipped. The discount must also exceed what an earlier approval
    // covers: a discount of 8.00 over a limit of 5.00 with a cover of 10.00 needs nothing, but
    // with a cover of 6.00 it does.
    if (settings) {
        if (!settings->approveDiscounts())
            return false;
        if (!(discount > discountLimit(cart, *settings) + kDiscountTolerance))
            return false;
    }
    return discount > cart.approvedDiscountCover() + kDiscountTolerance;
}

bool ApprovalService::priceChangeNeedsApproval(const CartLine& line, const User* user, const AppSettings* settings)
{
    // Nothing to approve when the line keeps the product's price, has no product, or already names
    // an approver; a blank name counts as none.
    if (!line.priceOverride || !line.product || !line.priceApprovedBy.trimmed().isEmpty())
        return false;
    // A difference of less than a cent is treated as the same price.
    if (Rounding::sameCents(*line.priceOverride, line.product->sellingPrice()))
        return false;
    return needsApproval(AuditAction::priceChange, user, settings);
}

bool ApprovalService::redemptionNeedsApproval(const Cart& cart, const User* user, const AppSettings* settings)
{
    // Zero or negative points, or a recorded approver, need nothing.
    if (cart.pointsToRedeem <= 0 || !cart.redemptionApprovedBy.trimmed().isEmpty())
        return false;
    return needsApproval(AuditAction::redeemPoints, user, settings);
}

Cart ApprovalService::standingApprovals(ModelContext& context, const Cart& cart)
{
    QSet<QString> admins;
    // Names go in as stored, untrimmed, and are matched exactly; blank ones are never added, so an
    // empty approver name always misses.
    for (const User* u : context.fetch<User>())
        if (isActiveAdmin(u) && !u->name().trimmed().isEmpty())
            admins.insert(u->name());
    Cart out = cart;
    // The amount, gross and name are cleared together so no covered amount outlives its approver.
    if (!admins.contains(out.discountApprovedBy)) {
        out.discountApprovedUpTo = 0;
        out.discountApprovedForGross = 0;
        out.discountApprovedBy.clear();
    }
    for (CartLine& line : out.lines)
        if (!admins.contains(line.priceApprovedBy))
            line.priceApprovedBy.clear();
    if (!admins.contains(out.redemptionApprovedBy))
        out.redemptionApprovedBy.clear();
    return out;
}

void ApprovalService::addSaleEntries(ModelContext& context, const Sale& sale, const Cart& cart, const User* by, const AppSettings& settings)
{
    const QString cashier = auditCashierName(by);
    const QString reference = sale.invoiceNumber();

    const double discount = cart.cashierDiscountTotal();
    // The same limit test as discountNeedsApproval() without the administrator and switch checks,
    // so any discount over the limit is audited, approval or not. A zero gross gives a percent of
    // 0 instead of dividing.
    if (discount > discountLimit(cart, settings) + kDiscountTolerance) {
        const double gross = cart.grossTotal();
        const QString details = Currency::format(discount) + QStringLiteral(" off ") + Currency::format(gross) + QStringLiteral(" (")
            + Currency::percentText(gross > 0 ? discount / gross : 0) + QStringLiteral("); limit ") + settings.discountLimitText();
        context.create<AuditEntry>(AuditAction::discount, cashier, cart.discountApprovedBy, discount, reference, cart.discountReason,
                                   details);
    }
    for (const CartLine& line : cart.lines) {
        // Every overridden line is audited, even one within a cent of the product's price, since
        // only the presence of an override is tested here.
        if (!line.priceOverride || !line.product)
            continue;
        const Product& p = *line.product;
        const QString details = p.name() + QStringLiteral(": ") + Currency::format(p.sellingPrice()) + QStringLiteral(" → ")
            + Currency::format(*line.priceOverride) + QStringLiteral(" × ") + Quantity::format(line.quantity, p.sellingUnit());
        context.create<AuditEntry>(AuditAction::priceChange, cashier, line.priceApprovedBy, line.grossAmount(), reference,
                                   line.priceReason, details);
    }
    // Any redemption is audited, valued at points × value per point: 250 points at 0.01 gives
    // 2.50.
    if (cart.pointsToRedeem > 0) {
        // A cart without a customer still gets its entry, with a generic name.
        const QString who = cart.customer() ? cart.customer()->name() : QStringLiteral("the customer");
        context.create<AuditEntry>(AuditAction::redeemPoints, cashier, cart.redemptionApprovedBy,
                                   cart.valuePerPoint * double(cart.pointsToRedeem), reference, QString(),
                                   QString::number(cart.pointsToRedeem) + QStringLiteral(" points for ") + who);
    }
}

QStringList ApprovalService::auditHeaders()
{
    // The order of these columns matches the cells built by row().
    return {QStringLiteral("Time"),      QStringLiteral("Action"),    QStringLiteral("Cashier"), QStringLiteral("Approved By"),
            QStringLiteral("Amount"),    QStringLiteral("Reference"), QStringLiteral("Reason"),  QStringLiteral("Details")};
}

QString ApprovalService::actionTitle(AuditAction action)
{
    switch (action) {
    case AuditAction::discount: return QStringLiteral("Discount over limit");
    case AuditAction::priceChange: return QStringLiteral("Price change");
    case AuditAction::refund: return QStringLiteral("Refund");
    case AuditAction::void_: return QStringLiteral("Void");
    case AuditAction::redeemPoints: return QStringLiteral("Points redeemed");
    case AuditAction::noSale: return QStringLiteral("No Sale (drawer opened)");
    case AuditAction::adjustPoints: return QStringLiteral("Points adjusted");
    }
    return QString();
}

std::vector<QStringList> ApprovalService::rows(const std::vector<AuditEntry*>& entries, const QDate& from, const QDate& to,
                                               std::optional<AuditAction> action, const QString& search)
{
    const std::vector<AuditEntry*> kept = shownEntries(entries, from, to, action, search);
    std::vector<QStringList> out;
    out.reserve(kept.size());
    for (const AuditEntry* e : kept)
        out.push_back(row(*e));
    return out;
}

std::vector<AuditEntry*> ApprovalService::shownEntries(const std::vector<AuditEntry*>& entries, const QDate& from, const QDate& to,
                                                       std::optional<AuditAction> action, const QString& search)
{
    // A search that is empty after trimming keeps every entry of the period.
    const QString needle = DecimalInput::trimSpacesAndTabs(search);
    const DateHelpers::DayRange period = DateHelpers::dayRange(from, to);
    std::vector<AuditEntry*> kept;
    for (AuditEntry* e : entries) {
        // Null entries and those outside the day range are skipped.
        if (!e || !period.contains(e->timestamp()))
            continue;
        // An action text that does not parse is read as a discount, so it shows under that filter
        // and title.
        const AuditAction entryAction = AuditActions::fromRaw(e->actionRaw()).value_or(AuditAction::discount);
        if (action && entryAction != *action)
            continue;
        if (!needle.isEmpty()) {
            const bool found = TextCase::containsIgnoringCase(e->cashierName(), needle)
                || TextCase::containsIgnoringCase(e->approverName(), needle) || TextCase::containsIgnoringCase(e->reference(), needle)
                || TextCase::containsIgnoringCase(e->reason(), needle) || TextCase::containsIgnoringCase(e->details(), needle);
            if (!found)
                continue;
        }
        kept.push_back(e);
    }
    // Newest first; the stable sort keeps the input order among entries with equal timestamps.
    std::stable_sort(kept.begin(), kept.end(), [](const AuditEntry* a, const AuditEntry* b) { return a->timestamp() > b->timestamp(); });
    return kept;
}

QStringList ApprovalService::row(const AuditEntry& e)
{
    const AuditAction entryAction = AuditActions::fromRaw(e.actionRaw()).value_or(AuditAction::discount);
    // The time is shown in local time to the minute; a missing approver shows a dash and a missing
    // amount an empty cell.
    return {e.timestamp().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), actionTitle(entryAction), e.cashierName(),
            e.approverName().isEmpty() ? QStringLiteral("—") : e.approverName(),
            e.amount() ? Currency::format(*e.amount()) : QString(), e.reference(), e.reason(), e.details()};
}
