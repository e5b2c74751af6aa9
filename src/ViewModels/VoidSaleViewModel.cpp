/*
 * Lists what voiding one sale undoes, gates the void on a typed reason, and either sends an
 * approval request or voids at once through the sales service. The approval path and the direct
 * path both end in performVoid. performVoid records the void, opens the cash drawer in the
 * background when cash was taken, and emits done. On the direct path a DravikError is kept in
 * errorMessage and the sheet stays open.
 */
#include "ViewModels/VoidSaleViewModel.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/Enums.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/AppEnvironment.h"
#include "Services/ApprovalService.h"
#include "Services/CashDrawerOpening.h"
#include "Services/DeviceJob.h"
#include "Services/SalesService.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/DravikError.h"
#include "Utilities/Rounding.h"

#include <QLocale>

VoidSaleViewModel::VoidSaleViewModel(Sale& sale, AppEnvironment* environment, SessionStore& session, QObject* parent)
    : QObject(parent), m_sale(sale), m_environment(environment), m_session(session)
{
}

void VoidSaleViewModel::setReason(const QString& reason)
{
    if (m_reason == reason)
        return;
    m_reason = reason;
    emit reasonChanged();
}

// Counts a tender as cash when its raw method is "cash" or is one that Enums::fromRaw does not
// recognise. For example, 40 in cash plus 25 by card gives 40.
double VoidSaleViewModel::cashPaid(const Sale& sale)
{
    double sum = 0;
    for (const Payment* p : sale.payments())
        if (!Enums::fromRaw<PaymentMethodType>(p->methodRaw()) || p->methodRaw() == QLatin1String("cash"))
            sum += p->amount();
    return Rounding::money(sum);
}

double VoidSaleViewModel::onAccount(const Sale& sale)
{
    double sum = 0;
    for (const Payment* p : sale.payments())
        if (p->methodRaw() == QLatin1String("onAccount"))
            sum += p->amount();
    return Rounding::money(sum);
}

QString VoidSaleViewModel::title() const { return QStringLiteral("Void ") + m_sale.invoiceNumber() + QLatin1Char('?'); }

QString VoidSaleViewModel::summary() const
{
    const QLocale locale;
    const QString time = locale.toString(m_sale.timestamp().toLocalTime().time(), QLocale::ShortFormat);
    const Customer* customer = m_sale.customer();
    return Currency::format(m_sale.total()) + QStringLiteral(" · ") + time + QStringLiteral(" · ")
        + (customer ? customer->name() : QStringLiteral("Walk-in"));
}

QStringList VoidSaleViewModel::consequences() const
{
    QStringList out{QStringLiteral("Items that are counted in stock go back into stock.")};
    const double cash = cashPaid(m_sale);
    if (cash > 0)
        out << QStringLiteral("Give the customer back ") + Currency::format(cash) + QStringLiteral(" cash — it comes out of the till's Expected Cash.");
    const double account = onAccount(m_sale);
    // With no customer on the sale there is no account to name, so this line is left out even when
    // money went on account.
    if (account > 0 && m_sale.customer())
        out << Currency::format(account) + QStringLiteral(" comes off ") + m_sale.customer()->name() + QStringLiteral("'s account balance.");
    bool electronic = false;
    for (const Payment* p : m_sale.payments()) {
        // Any single card, mobileMoney or other tender adds the line once, however many such
        // tenders there are.
        const QString& m = p->methodRaw();
        electronic = electronic || m == QLatin1String("card") || m == QLatin1String("mobileMoney") || m == QLatin1String("other");
    }
    if (electronic)
        out << QStringLiteral("Card and mobile money payments must be reversed on the terminal or phone as usual.");
    if (m_sale.pointsEarned() > 0 || m_sale.pointsRedeemed() > 0)
        out << QStringLiteral("Loyalty points earned are taken back and points spent are given back.");
    out << QStringLiteral("The sale stays in Sales History, marked Voided, and is left out of every report and total.");
    return out;
}

// A reason made only of spaces and tabs counts as empty, so it leaves the button disabled.
bool VoidSaleViewModel::canVoid() const { return !DecimalInput::trimSpacesAndTabs(m_reason).isEmpty(); }

ApprovalRequest VoidSaleViewModel::approvalRequest()
{
    ApprovalRequest r;
    r.action = AuditAction::void_;
    r.summary = QStringLiteral("Void ") + m_sale.invoiceNumber() + QStringLiteral(" (") + Currency::format(m_sale.total())
        + QStringLiteral("). Reason: ") + m_reason;
    r.needsPIN = true;
    r.askReason = false;
    r.reasonRequired = false;
    // The reason passed by the approval sheet is ignored because askReason is false. The void uses
    // m_reason, the same text that goes into the summary.
    r.perform = [this](User* approver, const QString&) { performVoid(approver); };
    r.onCancel = [] {};
    return r;
}

void VoidSaleViewModel::voidSale()
{
    if (!canVoid())
        return;
    // On the approval path nothing is voided here. The approval sheet later runs the request's
    // perform with the approving user.
    if (ApprovalService::needsApproval(AuditAction::void_, m_session.currentUser(), m_session.settings())) {
        emit approvalNeeded(approvalRequest());
        return;
    }
    // Only DravikError is turned into a message on screen; any other exception goes on to the
    // caller.
    try {
        performVoid(nullptr);
    } catch (const DravikError& e) {
        m_errorMessage = e.message();
        emit errorMessageChanged();
    }
}

void VoidSaleViewModel::performVoid(User* approvedBy)
{
    // Without an environment there is no void and no done signal, so the sheet stays open.
    if (!m_environment)
        return;
    // The cash amount is read before the sales service is called, and it alone decides whether the
    // drawer opens.
    const double cash = cashPaid(m_sale);
    AppSettings* settings = m_session.settings();
    // With no settings, cashiersMayVoid is false.
    const bool cashiersMayVoid = settings && !settings->approveVoids();
    m_environment->salesService().voidSale(m_sale, m_reason, m_session.currentUser(), approvedBy, cashiersMayVoid,
                                           m_session.currentTillShift());
    // The drawer opens only when cash was taken and the drawer is enabled in settings; a sale paid
    // wholly by card or on account leaves it shut.
    if (cash > 0 && settings && settings->cashDrawerEnabled()) {
        // The void stands whatever the drawer does; it can be opened by hand. The kick runs off the
        // window's thread, and a problem goes to the log.
        AppEnvironment* environment = m_environment;
        // The job is started with no owner and an empty completion.
        DeviceJobs::start(
            environment->deviceJobRunner(), nullptr, [environment]() -> std::optional<DeviceJob> { return environment->cashDrawer().prepareOpening(); },
            {});
    }
    // Reached only when voidSale did not throw, so done means the void was recorded.
    emit done();
}
