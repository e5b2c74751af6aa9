#pragma once

#include "Models/Enums.h"

#include <QString>

class CashMovement;
class ModelContext;
class TillShift;
class User;

// The store's cash-drawer shifts: at most one open at a time, whoever opened it. Figures are
// worked out from the records each time they are asked for.
class TillService {
public:
    explicit TillService(ModelContext& modelContext);

    ModelContext& modelContext() const { return m_modelContext; }

    // The open shift, or none (also when it cannot be read).
    TillShift* currentOpenShift();
    // Opens and saves a shift. Throws TillError (a shift is open; a float that is negative, not a
    // number, absurd or not in whole pesewas) or the store's error after rolling its own change back.
    TillShift* openShift(User* cashier, double openingFloat);
    // Cash taken through the shift's sales (refunds included, voided sales left out), rounded.
    double cashSalesTotal(const TillShift& shift);
    // Float + cash sales + cash taken on account + pay-ins − pay-outs, rounded to cents.
    double expectedCash(const TillShift& shift);
    // Records the count, the variance and the notes, closes the shift and saves. Throws TillError
    // (already closed, a count that is negative, not a number or not in whole pesewas) before
    // writing, or the store's error after rolling its own changes back.
    TillShift* closeShift(TillShift& shift, double countedCash, const QString& notes);
    // Records and saves a pay-in or pay-out of the shift. Throws TillError for an amount that is
    // not above zero or not in whole pesewas, or the store's error after rolling its own change back.
    CashMovement* recordCashMovement(TillShift& shift, CashMovementType type, double amount, const QString& reason, User* by);

private:
    ModelContext& m_modelContext;
};
