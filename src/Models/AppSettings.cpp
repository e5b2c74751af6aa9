/*
 * Holds the store's settings as one persisted entity. entityDescriptor binds each member to a
 * named attribute through EntityBuilder. The helper methods below derive display text and loyalty
 * values from those members.
 */
#include "Models/AppSettings.h"

#include "Models/Quantity.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Currency.h"

// Each new settings object gets its own id from newId when it is constructed.
AppSettings::AppSettings() { m_id = newId(); }

const EntityDescriptor& AppSettings::entityDescriptor()
{
    // Built on the first call as a function-local static and returned by reference after that, so
    // every caller shares one descriptor. The string keys pair each attribute with its member.
    static const EntityDescriptor e = EntityBuilder<AppSettings>("AppSettings")
        .attr("id", &AppSettings::m_id)
        .attr("businessName", &AppSettings::m_businessName, QStringLiteral("My Retail Store"))
        .attr("addressLine", &AppSettings::m_addressLine)
        .attr("phoneNumber", &AppSettings::m_phoneNumber)
        .attr("currencyCode", &AppSettings::m_currencyCode, QStringLiteral("GHS"))
        .attr("currencySymbol", &AppSettings::m_currencySymbol, QStringLiteral("₵"))
        .attr("defaultTaxRate", &AppSettings::m_defaultTaxRate, 0.15)
        .attr("defaultTaxGroupID", &AppSettings::m_defaultTaxGroupID)
        .attr("taxInclusivePricing", &AppSettings::m_taxInclusivePricing, false)
        .attr("receiptFooter", &AppSettings::m_receiptFooter, QStringLiteral("Thank you for your business!"))
        .attr("receiptPrinterName", &AppSettings::m_receiptPrinterName, QStringLiteral("Default Thermal Printer (80mm)"))
        .attr("receiptPrinterQueue", &AppSettings::m_receiptPrinterQueue)
        .attr("printReceiptAutomatically", &AppSettings::m_printReceiptAutomatically, false)
        .attr("useThermalReceiptWidth", &AppSettings::m_useThermalReceiptWidth, true)
        .attr("logoPNG", &AppSettings::m_logoPNG)
        .attr("autoBackupOnTillClose", &AppSettings::m_autoBackupOnTillClose, true)
        .attr("backupFolderPath", &AppSettings::m_backupFolderPath)
        .attr("lastBackupAt", &AppSettings::m_lastBackupAt)
        .attr("backupReminderDays", &AppSettings::m_backupReminderDays, qint64(3))
        .attr("keepOnlyNewestBackups", &AppSettings::m_keepOnlyNewestBackups, false)
        .attr("keepBackupCount", &AppSettings::m_keepBackupCount, qint64(10))
        .attr("cashDrawerEnabled", &AppSettings::m_cashDrawerEnabled, true)
        .attr("cashDrawerOpenOnCashSale", &AppSettings::m_cashDrawerOpenOnCashSale, true)
        .attr("cashDrawerConnectionRaw", &AppSettings::m_cashDrawerConnectionRaw, QStringLiteral("simulated"))
        .attr("cashDrawerPinRaw", &AppSettings::m_cashDrawerPinRaw, QStringLiteral("pin2"))
        .attr("allowNegativeStock", &AppSettings::m_allowNegativeStock, false)
        .attr("lowStockDefaultThreshold", &AppSettings::m_lowStockDefaultThreshold, 5.0)
        .attr("defaultProductTypeRaw", &AppSettings::m_defaultProductTypeRaw, QStringLiteral("inventory"))
        .attr("loyaltyEnabled", &AppSettings::m_loyaltyEnabled, true)
        .attr("loyaltySpendPerPoint", &AppSettings::m_loyaltySpendPerPoint, 10.0)
        .attr("loyaltyRedeemPoints", &AppSettings::m_loyaltyRedeemPoints, qint64(100))
        .attr("loyaltyRedeemValue", &AppSettings::m_loyaltyRedeemValue, 5.0)
        .attr("loyaltyMinimumRedeem", &AppSettings::m_loyaltyMinimumRedeem, qint64(100))
        .attr("loyaltyRemindAtPayment", &AppSettings::m_loyaltyRemindAtPayment, true)
        .attr("loyaltyOpeningBalancesRecorded", &AppSettings::m_loyaltyOpeningBalancesRecorded, false)
        .attr("countryCallingCode", &AppSettings::m_countryCallingCode, QStringLiteral("233"))
        .attr("accountingAccountsJSON", &AppSettings::m_accountingAccountsJSON)
        .attr("xeroTaxRate", &AppSettings::m_xeroTaxRate, QStringLiteral("Tax Exempt"))
        .attr("appointmentsEnabled", &AppSettings::m_appointmentsEnabled, true)
        .attr("staffDefaultsApplied", &AppSettings::m_staffDefaultsApplied, false)
        .attr("approveDiscounts", &AppSettings::m_approveDiscounts, true)
        .attr("discountLimitIsPercent", &AppSettings::m_discountLimitIsPercent, true)
        .attr("discountLimit", &AppSettings::m_discountLimit, 10.0)
        .attr("approvePriceChanges", &AppSettings::m_approvePriceChanges, true)
        .attr("approveRefunds", &AppSettings::m_approveRefunds, false)
        .attr("approveVoids", &AppSettings::m_approveVoids, true)
        .attr("approveRedeemPoints", &AppSettings::m_approveRedeemPoints, false)
        .attr("approveNoSale", &AppSettings::m_approveNoSale, true)
        .attr("lastReceiptSequence", &AppSettings::m_lastReceiptSequence, qint64(0))
        .attr("highestPurchaseOrderNumber", &AppSettings::m_highestPurchaseOrderNumber, qint64(0))
        .attr("saleItemTaxModeBackfilled", &AppSettings::m_saleItemTaxModeBackfilled, false)
        .attr("pinSalt", &AppSettings::m_pinSalt)
        .attr("defaultTaxesSeeded", &AppSettings::m_defaultTaxesSeeded, false)
        .build();
    return e;
}

// The limit reads as a percentage or an amount, depending on discountLimitIsPercent. With a limit
// of 10 and percent on, the text is 10 as Quantity::format writes it, followed by "% of the sale".
// With percent off, it is 10 formatted as money with the stored currency symbol.
QString AppSettings::discountLimitText() const
{
    if (m_discountLimitIsPercent)
        return Quantity::format(m_discountLimit) + QStringLiteral("% of the sale");
    return Currency::format(m_discountLimit, m_currencySymbol);
}

double AppSettings::loyaltyValuePerPoint() const
{
    // Fewer than one point per redemption yields 0, rather than dividing by zero or by a negative
    // count.
    if (m_loyaltyRedeemPoints < 1)
        return 0;
    // A negative redeem value counts as 0, so a point is never worth less than nothing.
    const double value = m_loyaltyRedeemValue < 0 ? 0 : m_loyaltyRedeemValue;
    return value / double(m_loyaltyRedeemPoints);
}

// A logo that is stored but empty counts as no logo, the same as none stored.
bool AppSettings::hasLogo() const { return m_logoPNG.has_value() && !m_logoPNG->isEmpty(); }
