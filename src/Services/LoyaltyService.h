#pragma once

#include "Models/LoyaltyEntry.h"

#include <QString>
#include <vector>

class AppSettings;
class Customer;
class ModelContext;
class Sale;
class User;

// The loyalty programme: points earned and redeemed on sales, given back and taken back by
// refunds and voids, corrected by hand. Every change of a balance goes through record(), which
// never takes it below zero and writes one LoyaltyEntry. Only adjust() saves; the others run
// inside their caller's unit of work.
class LoyaltyService {
public:
    explicit LoyaltyService(ModelContext& modelContext);

    // Points a sale of that amount before tax earns (0 with loyalty off).
    static qint64 pointsEarned(double amount, const AppSettings& settings);
    // The most points a customer may use on a sale; 0 when none may.
    static qint64 maxRedeemable(qint64 balance, double discountable, const AppSettings& settings);
    // Throws LoyaltyError unless the redemption is allowed. Fewer than 1 point always passes.
    static void checkRedemption(qint64 points, const Customer* customer, double discountable, const AppSettings& settings);
    // One opening entry for each customer with points but no entries, and negative balances set
    // to 0. Throws StoreError when either list cannot be read. Does not save.
    static void recordOpeningBalances(ModelContext& context);

    // Moves the balance by `points` (never below zero) and inserts the entry; none when nothing
    // changed.
    LoyaltyEntry* record(qint64 points, Customer& customer, LoyaltyEntryKind kind, const QString& reference, const QString& note,
                         double value, User* user);
    void applySale(Sale& sale, qint64 redeemed, const AppSettings& settings, User* by);
    // Takes back the share of the points earned and gives back the redeemed points the refund
    // returns (`redeemedBack`, those its lines carried); the last refund settles what is left.
    void applyRefund(Sale& refund, Sale& original, double share, bool fullyReturned, User* by, qint64 redeemedBack);
    void applyVoid(Sale& sale, User* by);
    // The checks of a hand adjustment, in order (points, reason, balance); throws LoyaltyError.
    static void checkAdjustment(const Customer& customer, qint64 points, const QString& reason);
    // Points are worth money: `user` must be an active administrator, or `approvedBy` one who
    // approved it. Writes the entry and an audit entry with the reason in one save. Throws
    // LoyaltyError before changing anything, or the store's error after rolling back its own
    // change.
    LoyaltyEntry* adjust(Customer& customer, qint64 points, const QString& reason, User* user, User* approvedBy = nullptr);
    // The customer's entries, newest first.
    std::vector<LoyaltyEntry*> history(const Customer& customer);

private:
    ModelContext& m_modelContext;
};
