#pragma once

#include "ViewModels/SettingsSectionModel.h"

#include <vector>

class POSActionBus;
class User;

// The "Approvals & Audit Log" section: which cashier actions need an administrator's PIN, the
// discount limit as a share of the sale or an amount, the warning when no administrator could
// approve, and the way to the audit log.
class ApprovalsSettingsModel : public SettingsSectionModel {
    Q_OBJECT
public:
    ApprovalsSettingsModel(ModelContext& context, AppSettings& settings, POSActionBus* actionBus, QObject* parent = nullptr);

    bool approveDiscounts() const;
    void setApproveDiscounts(bool v);
    static inline const QString discountLimitField = QStringLiteral("discountLimit");
    static inline const QString discountLimitTitle = QStringLiteral("Discount Limit");
    // The limit, or the text the field refused.
    QString discountLimitText(const QLocale& locale = QLocale()) const;
    // 0 to 100 as a percentage of the sale, 0 to 1,000,000 as an amount; other text is refused.
    void setDiscountLimitText(const QString& text, const QLocale& locale = QLocale());
    bool discountLimitIsPercent() const;
    // A limit that does not fit the new unit is refused; lower it first.
    void setDiscountLimitIsPercent(bool v);
    // "% of the sale", and the currency symbol followed by " per sale".
    QString percentChoiceTitle() const;
    QString amountChoiceTitle() const;
    bool approvePriceChanges() const;
    void setApprovePriceChanges(bool v);
    bool approveRefunds() const;
    void setApproveRefunds(bool v);
    bool approveVoids() const;
    void setApproveVoids(bool v);
    bool approveRedeemPoints() const;
    void setApproveRedeemPoints(bool v);
    bool approveNoSale() const;
    void setApproveNoSale(bool v);

    // Active accounts whose role is exactly "admin" with a PIN; the warning shows while there is none.
    static int approvingAdminCount(const std::vector<User*>& users);
    bool showsNoApproverWarning() const;
    static QString noApproverWarning();

    // Asks the navigation for the audit log.
    void openAuditLog();

    static QString percentLimitMessage();
    static QString amountLimitMessage();

protected:
    QString fieldTitle(const RefusedField& field) const override;

private:
    POSActionBus* m_actionBus;
};
