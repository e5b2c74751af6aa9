#pragma once

#include "ViewModels/SettingsSectionModel.h"

#include <QLocale>
#include <QUuid>
#include <vector>

class Tax;
class TaxGroup;

// The tax editor of the settings screen: taxes and their rates, tax groups built by ticking
// taxes, moving a group's products, deleting taxes and groups, and the group new products get.
// Groups stand in the order tax setup gives them and the default group is the one tax setup
// applies, so the editor shows what new products and the product editor will get. Every change
// that alters what a group charges brings the products' stored rates in line.
class TaxesSettingsModel : public SettingsSectionModel {
    Q_OBJECT
public:
    TaxesSettingsModel(ModelContext& context, AppSettings& settings, QObject* parent = nullptr);

    // Each time the editor is shown: a store that never had taxes gets the default ones.
    void appear();
    // A tax deleted meanwhile has nothing left to correct; another tax's refused text keeps
    // the person here.
    bool leave() override;

    // Sort order, then name, as a group's tax mix orders them.
    std::vector<Tax*> taxes() const;
    std::vector<TaxGroup*> groups() const;
    // The group named by the settings, else the first group; none without groups.
    TaxGroup* defaultGroup() const;

    // "20%"
    static QString totalText(const TaxGroup& group);
    static int productCount(const TaxGroup& group);
    // "· 3 product(s)"
    static QString productCountText(const TaxGroup& group);
    // The rate as a percentage in the locale, without trailing zeros: "2.5", "15".
    static QString rateText(const Tax& tax, const QLocale& locale = QLocale());
    static QString compoundTitle(bool isCompound);
    // "Standard (VAT + NHIL + GETFund) — 20%"
    static QString defaultChoiceTitle(const TaxGroup& group);
    static bool isTicked(const TaxGroup& group, const Tax& tax);

    // The groups a group's products can move to: every other group, in list order.
    std::vector<TaxGroup*> moveTargets(const TaxGroup& group) const;
    static bool canMoveProducts(const TaxGroup& group) { return productCount(group) > 0; }
    bool canDelete(const TaxGroup& group) const;
    QString deleteHelp(const TaxGroup& group) const;

    void addTax();
    void addGroup();
    // A tax row's name and rate fields, as refusedField() names them (with the tax's id).
    static inline const QString taxNameField = QStringLiteral("taxName");
    static inline const QString taxRateField = QStringLiteral("taxRate");
    // What the row's fields say they hold.
    static inline const QString taxNameTitle = QStringLiteral("Name");
    static inline const QString taxRateTitle = QStringLiteral("Rate");
    // What they show: the text refused, else the tax's name and rateText().
    QString taxNameText(const Tax& tax) const;
    QString taxRateFieldText(const Tax& tax, const QLocale& locale = QLocale()) const;
    // Refused, with a message, when the name holds "|" or a line break: the sale lines keep
    // their tax mix as "name|share" lines. The field keeps it until it is corrected.
    void setTaxName(Tax& tax, const QString& name);
    // A percentage: below zero keeps 0; -100 or less, above 1000, or not a number is refused.
    void setTaxRatePercent(Tax& tax, double percent);
    // Typed text in the locale; text that is no number, or a rate refused, stays in the field
    // with its message, the stored rate unchanged, until it is corrected or emptied.
    void setTaxRateText(Tax& tax, const QString& text, const QLocale& locale = QLocale());
    void setCompound(Tax& tax, bool isCompound);
    void setTicked(TaxGroup& group, Tax& tax, bool ticked);
    void setGroupName(TaxGroup& group, const QString& name);
    void moveProducts(TaxGroup& from, TaxGroup& to);
    void setDefaultGroup(const TaxGroup& group);

    // The result of the last move, shown in green under the form.
    const std::optional<QString>& message() const { return m_message; }

    // Deleting a tax waits for a confirmation.
    void requestDeleteTax(const Tax& tax);
    Tax* taxToDelete() const;
    QString deleteTaxTitle() const;
    QString deleteTaxMessage() const;
    void confirmDeleteTax();
    void cancelDeleteTax();

    // Deleting a group moves its products to the default group; the default group stays.
    void requestDeleteGroup(const TaxGroup& group);
    TaxGroup* groupToDelete() const;
    QString deleteGroupTitle() const;
    QString deleteGroupMessage() const;
    void confirmDeleteGroup();
    void cancelDeleteGroup();

    static QString nameMessage();
    static QString rateMessage();

protected:
    QString fieldTitle(const RefusedField& field) const override;
    // The tax of the row, "tax “VAT”".
    QString recordTitle(const RefusedField& field) const override;

private:
    void enterRate(Tax& tax, const QString& text, double percent);

    QUuid m_taxToDelete;
    QUuid m_groupToDelete;
    std::optional<QString> m_message;
};
