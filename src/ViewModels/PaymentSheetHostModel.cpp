/*
 * Builds what the payment sheet is given from the POS view model's cart and the session's
 * settings, adding the account balance and available credit from the accounts service when there
 * is an environment, and relays cart and settings changes as inputsChanged so the sheet reads them
 * again. Redemptions and approvals change a copy of the cart and set it back on the view model.
 * Where an administrator must approve, that change waits in an ApprovalRequest's perform callback,
 * which reads the cart again when it runs. approvalBeforePayment checks the discount, then changed
 * prices, then redeemed points, and returns a request for the first of these that needs approval.
 */
#include "ViewModels/PaymentSheetHostModel.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/User.h"
#include "Persistence/StoreError.h"
#include "Services/AccountsService.h"
#include "Services/AppEnvironment.h"
#include "Services/ApprovalService.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "ViewModels/ApprovalSummaries.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/ViewModelsLog.h"

#include <algorithm>

namespace {

// "200 points (₵10.00 off) for Ama."
QString redemptionSummary(qint64 points, double valuePerPoint, const Customer* customer, const QString& symbol)
{
    // The money value is valuePerPoint times the points, so 200 points at 0.05 reads as ₵10.00;
    // without a customer the sentence names "the customer".
    return QString::number(points) + QStringLiteral(" points (") + Currency::format(valuePerPoint * double(points), symbol)
        + QStringLiteral(" off) for ") + (customer ? customer->name() : QStringLiteral("the customer")) + QStringLiteral(".");
}

} // namespace

PaymentSheetHostModel::PaymentSheetHostModel(AppEnvironment* environment, SessionStore& session, POSViewModel& viewModel, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session), m_viewModel(viewModel)
{
    // Both signals feed one relay, so the sheet has a single cue to call inputs() again.
    connect(&m_viewModel, &POSViewModel::cartChanged, this, &PaymentSheetHostModel::inputsChanged);
    connect(&m_session, &SessionStore::settingsChanged, this, &PaymentSheetHostModel::inputsChanged);
}

PaymentSheetInputs PaymentSheetHostModel::inputs() const
{
    AppSettings* settings = m_session.settings();
    const Cart& cart = m_viewModel.cart();
    // Without settings the cart is priced as tax-exclusive, since the flag is then false.
    const CartCalculation calculation = cart.calculation(settings && settings->taxInclusivePricing());
    PaymentSheetInputs in;
    in.total = calculation.total;
    // The same ₵ fallback is used throughout this file whenever there are no settings.
    in.currencySymbol = settings ? settings->currencySymbol() : QStringLiteral("₵");
    in.customer = cart.customer();
    // The balance and credit are asked for only when there is both a customer and an environment;
    // otherwise they keep PaymentSheetInputs' defaults of 0 and no limit.
    if (in.customer && m_environment) {
        in.accountBalance = m_environment->accountsService().balance(*in.customer);
        in.availableCredit = m_environment->accountsService().availableCredit(*in.customer);
    }
    in.settings = settings;
    in.pointsRedeemed = cart.pointsToRedeem;
    in.pointsDiscount = calculation.pointsDiscount;
    in.discountable = cart.discountableAmount();
    return in;
}

std::optional<ApprovalRequest> PaymentSheetHostModel::redeem(qint64 points)
{
    const AppSettings* settings = m_session.settings();
    const double valuePerPoint = settings ? settings->loyaltyValuePerPoint() : 0;
    // The approval path is taken only for a real redemption of at least 1 point; 0 or fewer go
    // straight to the cart below, since clearing a redemption needs no approval.
    if (points >= 1 && ApprovalService::needsApproval(AuditAction::redeemPoints, m_session.currentUser(), settings)) {
        ApprovalRequest request;
        request.action = AuditAction::redeemPoints;
        request.summary = redemptionSummary(points, valuePerPoint, m_viewModel.cart().customer(),
                                            settings ? settings->currencySymbol() : QStringLiteral("₵"));
        request.needsPIN = true;
        // The points and their value as they were asked for, not as they may be by approval time.
        request.perform = [viewModel = &m_viewModel, points, valuePerPoint](User* approver, const QString&) {
            Cart cart = viewModel->cart();
            cart.pointsToRedeem = points;
            cart.valuePerPoint = valuePerPoint;
            cart.redemptionApprovedBy = approver ? approver->name() : QString();
            viewModel->setCart(cart);
        };
        // Cancelling the approval leaves the cart as it was, because nothing was applied before
        // approval.
        request.onCancel = [] {};
        return request;
    }
    Cart cart = m_viewModel.cart();
    // Negative points are clamped to 0, and the value per point is zeroed with them, so redeem(-3)
    // leaves the cart with no redemption and no value.
    cart.pointsToRedeem = std::max<qint64>(points, 0);
    cart.valuePerPoint = points >= 1 ? valuePerPoint : 0;
    m_viewModel.setCart(cart);
    return std::nullopt;
}

// All three redemption fields are reset, so an approver's name cannot survive on a cart that no
// longer redeems anything.
void PaymentSheetHostModel::dropRedemption()
{
    Cart cart = m_viewModel.cart();
    cart.pointsToRedeem = 0;
    cart.valuePerPoint = 0;
    cart.redemptionApprovedBy.clear();
    m_viewModel.setCart(cart);
}

std::optional<ApprovalRequest> PaymentSheetHostModel::approvalBeforePayment(std::function<void()> handOver) const
{
    const AppSettings* settings = m_session.settings();
    const User* user = m_session.currentUser();
    // Only approvals naming an active administrator count at checkout; any other is asked again.
    Cart cart = m_viewModel.cart();
    if (m_environment) {
        try {
            // standingApprovals returns the cart with only the approvals that still count. The
            // approval rules below are judged on that cart, while perform reads the view model's
            // live cart.
            cart = ApprovalService::standingApprovals(m_environment->modelContext(), cart);
        } catch (const StoreError& e) {
            // Checkout reads the users again and reports what it finds.
            qCWarning(lcViewModels).noquote() << "The approvers on the cart could not be checked:" << e.message();
        }
    }
    // Every request below asks for a PIN and offers an optional reason; redemption turns the
    // reason off.
    const QString symbol = settings ? settings->currencySymbol() : QStringLiteral("₵");
    ApprovalRequest request;
    request.needsPIN = true;
    request.askReason = true;
    request.reasonRequired = false;
    request.onCancel = [] {};
    // Discount comes first, so a cart that needs several approvals gets them one at a time,
    // discount before prices before points.
    if (ApprovalService::discountNeedsApproval(cart, user, settings)) {
        request.action = AuditAction::discount;
        request.summary = ApprovalSummaries::discount(cart, settings, symbol);
        // An item scanned while the sheet is open goes into the sale: the summary follows it.
        request.followedSummary = {[viewModel = &m_viewModel, settings, symbol] { return ApprovalSummaries::discount(viewModel->cart(), settings, symbol); },
                                   [viewModel = &m_viewModel](QObject* context, std::function<void()> changed) {
                                       // The sheet passes its own object as the context, so the
                                       // connection ends when that object is destroyed.
                                       QObject::connect(viewModel, &POSViewModel::cartChanged, context, std::move(changed));
                                   }};
        // The cart is read at approval time, not captured, so lines scanned while the request was
        // open are kept in what is approved.
        request.perform = [viewModel = &m_viewModel, handOver](User* approver, const QString& reason) {
            Cart approved = viewModel->cart();
            approved.recordDiscountApproval(approver ? approver->name() : QString(), reason);
            viewModel->setCart(approved);
            if (handOver)
                handOver();
        };
        return request;
    }
    // Only the ids of lines needing approval are kept; their overrides are read again when the
    // request is approved.
    std::vector<QUuid> lines;
    QStringList summary;
    for (const CartLine& line : cart.lines) {
        if (!ApprovalService::priceChangeNeedsApproval(line, user, settings))
            continue;
        lines.push_back(line.id);
        // The summaries of all such lines are joined into one request, so one approval covers
        // every changed price on the cart.
        summary << ApprovalSummaries::priceChange(line.product, *line.priceOverride, symbol);
    }
    // No discount or price waits for approval, so only a redemption can still need one.
    if (lines.empty()) {
        if (!ApprovalService::redemptionNeedsApproval(cart, user, settings))
            return std::nullopt;
        request.action = AuditAction::redeemPoints;
        // The summary uses the points and value already on the cart, not values passed in.
        request.summary = redemptionSummary(cart.pointsToRedeem, cart.valuePerPoint, cart.customer(), symbol);
        request.askReason = false;
        request.perform = [viewModel = &m_viewModel, handOver](User* approver, const QString&) {
            Cart approved = viewModel->cart();
            approved.redemptionApprovedBy = approver ? approver->name() : QString();
            viewModel->setCart(approved);
            if (handOver)
                handOver();
        };
        return request;
    }
    request.action = AuditAction::priceChange;
    // The line summaries are joined with a single space into one text.
    request.summary = summary.join(QLatin1Char(' '));
    request.perform = [viewModel = &m_viewModel, lines, handOver](User* approver, const QString& reason) {
        Cart approved = viewModel->cart();
        for (const QUuid& id : lines) {
            const CartLine* line = approved.line(id);
            // A line removed, or whose price override was dropped, since the request was made is
            // skipped rather than approved.
            if (!line || !line->priceOverride)
                continue;
            // A reason given when the price was changed stays unless a new one is given now.
            const QString why = reason.isEmpty() ? line->priceReason : reason;
            // setPrice records the approver's name with the reason on each line; without an
            // approver the name is empty.
            approved.setPrice(id, *line->priceOverride, approver ? approver->name() : QString(), why);
        }
        viewModel->setCart(approved);
        if (handOver)
            handOver();
    };
    return request;
}
