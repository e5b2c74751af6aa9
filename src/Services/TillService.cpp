/*
 * Opens till shifts, records cash movements on them and closes them. Amounts are checked before
 * any write, and each change is saved through its own UnitOfWork. Expected cash is recomputed from
 * the shift's sales, its movements and the accounts service each time it is asked for. It is
 * stored on the shift only at closing, alongside the count and the variance.
 */
#include "Services/TillService.h"

#include "Models/CashMovement.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AccountsService.h"
#include "Services/ServicesLog.h"
#include "Services/TillError.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Clock.h"
#include "Utilities/Rounding.h"

namespace {

// Cash in the drawer is counted in whole pesewas: 100.005 is a typo, refused rather than stored
// or rounded out of sight.
void checkWholePesewas(double amount)
{
    if (!Rounding::isWholeCents(amount))
        throw TillError(TillError::Kind::notWholePesewas);
}

} // namespace

TillService::TillService(ModelContext& modelContext) : m_modelContext(modelContext) {}

TillShift* TillService::currentOpenShift()
{
    // Only this read swallows a store error, logging it and reporting no shift; openShift lets the
    // same error through.
    try {
        return m_modelContext.first<TillShift>(FetchDescriptor<TillShift>{}.where(QStringLiteral("statusRaw"), QStringLiteral("open")));
    } catch (const StoreError& e) {
        qCWarning(lcServices).noquote() << "The open till shift could not be read:" << e.message();
        return nullptr;
    }
}

TillShift* TillService::openShift(User* cashier, double openingFloat)
{
    const auto open = m_modelContext.fetch<TillShift>(FetchDescriptor<TillShift>{}.where(QStringLiteral("statusRaw"), QStringLiteral("open")));
    // Any open shift blocks opening. The first one found names its cashier, or the plain sentence
    // is used when it has none.
    if (!open.empty())
        throw TillError::shiftAlreadyOpen(open.front()->cashier() ? open.front()->cashier()->name() : QString());
    // Written as !(x >= 0) so that NaN fails too; a float of zero is accepted.
    if (!(openingFloat >= 0) || !AmountLimits::isMoney(openingFloat))
        throw TillError(TillError::Kind::invalidAmount);
    checkWholePesewas(openingFloat);
    // All checks come before the unit, so a refused call leaves nothing to roll back.
    UnitOfWork unit(m_modelContext);
    TillShift* shift = m_modelContext.create<TillShift>(cashier, openingFloat);
    unit.commit();
    return shift;
}

double TillService::cashSalesTotal(const TillShift& shift)
{
    double sum = 0;
    for (Sale* sale : shift.sales()) {
        // Voided sales count for nothing; of the rest, only cash payments are added.
        if (sale->statusRaw() == QLatin1String("voided"))
            continue;
        for (Payment* p : sale->payments())
            if (p->method() == PaymentMethodType::cash)
                sum += p->amount();
    }
    return Rounding::money(sum);
}

double TillService::expectedCash(const TillShift& shift)
{
    double payIns = 0, payOuts = 0;
    for (CashMovement* m : shift.cashMovements()) {
        // Any movement type other than payOut counts as a pay-in.
        if (m->typeRaw() == QLatin1String("payOut"))
            payOuts += m->amount();
        else
            payIns += m->amount();
    }
    const double onAccount = AccountsService(m_modelContext).cashReceived(shift);
    // Example: a float of 100, cash sales of 250.50, 30 on account, 20 in pay-ins and 15 in
    // pay-outs give 385.50.
    return Rounding::money((((shift.openingFloat() + cashSalesTotal(shift)) + onAccount) + payIns) - payOuts);
}

TillShift* TillService::closeShift(TillShift& shift, double countedCash, const QString& notes)
{
    // Closing again would overwrite the figures recorded at the end of the day.
    if (shift.isClosed())
        throw TillError(TillError::Kind::shiftAlreadyClosed);
    if (!(countedCash >= 0) || !AmountLimits::isMoney(countedCash))
        throw TillError(TillError::Kind::invalidCount);
    checkWholePesewas(countedCash);
    // Worked out before the unit opens, so all reading is finished before the shift is changed.
    const double expected = expectedCash(shift);
    UnitOfWork unit(m_modelContext);
    shift.setExpectedCash(expected);
    shift.setCountedCash(countedCash);
    // Counting 380 against an expected 385.50 records a variance of −5.50; a positive variance
    // means more cash than expected.
    shift.setVariance(Rounding::money(countedCash - expected));
    shift.setNotes(notes);
    shift.setClosedAt(Clock::now());
    shift.setStatusRaw(QStringLiteral("closed"));
    unit.commit();
    return &shift;
}

CashMovement* TillService::recordCashMovement(TillShift& shift, CashMovementType type, double amount, const QString& reason, User* by)
{
    // Zero is refused here, unlike the opening float and the count, which may be 0.
    if (!(amount > 0) || !AmountLimits::isMoney(amount))
        throw TillError(TillError::Kind::invalidAmount);
    checkWholePesewas(amount);
    UnitOfWork unit(m_modelContext);
    CashMovement* movement = m_modelContext.create<CashMovement>(&shift, type, amount, reason, by);
    unit.commit();
    return movement;
}
