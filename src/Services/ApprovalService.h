#pragma once

#include "Models/AuditEntry.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class AppSettings;
class AuthServicing;
class Cart;
struct CartLine;
class ModelContext;
class Sale;
class User;

// When an action needs an administrator's approval, who approves a PIN, the audit entries of a
// sale and the audit log's rows. The rules fail closed: without a settings record a cashier
// needs approval. Only an active administrator counts as one, signed in or approving.
class ApprovalService {
public:
    ApprovalService(ModelContext& modelContext, AuthServicing& authService);

    // Active administrators with a PIN.
    std::vector<User*> adminsWithPin();
    // The active administrator whose PIN this is. Throws ApprovalError (noAdminPin, wrongPin) or,
    // after five wrong PINs in a row, the sign-in's lock-out error.
    User* approver(const QString& pin);
    // The PIN as the look-up takes it (spaces and tabs trimmed). Throws ApprovalError noAdminPin
    // when no active administrator has a PIN, wrongPin when it is empty. Hashes nothing.
    QString checkedPin(const QString& pin);

    // An active administrator whose record is one of this store's users: a record from another
    // store's file, one removed or one whose making was undone does not count, so it approves
    // nothing and no audit names it.
    static bool isAdminOf(const ModelContext* store, const User* user);
    // The approver when it counts (isAdminOf), else none; an approver dropped so is logged.
    static const User* standingApprover(const ModelContext& store, const User* approver);

    static bool isSwitchedOn(AuditAction action, const AppSettings* settings);
    static bool needsApproval(AuditAction action, const User* user, const AppSettings* settings);
    // The discount limit in money for this cart, rounded to cents.
    static double discountLimit(const Cart& cart, const AppSettings& settings);
    // The rules below read the approvals a cart records as they stand; a cart from outside the
    // approval sheet goes through standingApprovals() first.
    // Over the limit and beyond what an earlier approval still covers (see Cart::approvedDiscountCover).
    static bool discountNeedsApproval(const Cart& cart, const User* user, const AppSettings* settings);
    // A price set apart from the product's (by a cent or more) that no administrator approved.
    static bool priceChangeNeedsApproval(const CartLine& line, const User* user, const AppSettings* settings);
    // Points on the cart that no administrator approved while approving redemptions is on.
    static bool redemptionNeedsApproval(const Cart& cart, const User* user, const AppSettings* settings);
    // The cart keeping only the approvals that name an active administrator of this store, exactly
    // as the approval sheet wrote the name; any other (blank, a cashier, someone inactive or
    // unknown, a name with an invisible character) is dropped, so the rules ask for it again and
    // the audit never names someone who could not approve. Throws the store's error when the
    // users cannot be read.
    static Cart standingApprovals(ModelContext& context, const Cart& cart);

    // Inserts the sale's entries (discount over the limit, each changed price, points redeemed)
    // into the sale's own unit of work; the sale service saves them with the sale.
    static void addSaleEntries(ModelContext& context, const Sale& sale, const Cart& cart, const User* by, const AppSettings& settings);

    // The audit log's columns and rows.
    static QStringList auditHeaders();
    static QString actionTitle(AuditAction action);
    // The entries of the days from..to (half-open, local time), of one action when given, whose
    // names, reference, reason or details contain the search text (trimmed, any case); newest first.
    static std::vector<QStringList> rows(const std::vector<AuditEntry*>& entries, const QDate& from, const QDate& to,
                                         std::optional<AuditAction> action, const QString& search);
    // The same entries themselves, in the same order, and one entry's row.
    static std::vector<AuditEntry*> shownEntries(const std::vector<AuditEntry*>& entries, const QDate& from, const QDate& to,
                                                 std::optional<AuditAction> action, const QString& search);
    static QStringList row(const AuditEntry& entry);

private:
    ModelContext& m_modelContext;
    AuthServicing& m_authService;
};
