/*
 * Declares the settings record of a store. Its fields cover business and receipt details, currency
 * and tax defaults, backup, the cash drawer, stock, loyalty, accounting and approvals, each given
 * as a DRAVIK_FIELD with a getter and a setter. Fields ending in Raw hold enumeration text rather
 * than the enum itself. Some bool fields, such as defaultTaxesSeeded, mark work done once.
 * lastReceiptSequence and highestPurchaseOrderNumber hold counters that start at 0. The three
 * public methods derive display text, a point value and a logo check from these fields.
 */
#pragma once

#include "Persistence/RecordMacros.h"

// The settings of one store; one record per store.
class AppSettings : public Record {
    DRAVIK_RECORD(AppSettings)
    AppSettings();

    // Each field line gives a type, a getter name and a setter name, and where a fourth argument
    // appears it is a literal of that type, such as 0.15 for defaultTaxRate or "GHS" for
    // currencyCode. The std::optional fields (defaultTaxGroupID, logoPNG, lastBackupAt) keep
    // absence apart from an empty or zero value. Enums::fromRaw matches ProductType text exactly
    // and case-sensitively, so defaultProductTypeRaw set to "Inventory" rather than "inventory"
    // would not read back as a ProductType.
    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, businessName, setBusinessName, QStringLiteral("My Retail Store"))
    DRAVIK_FIELD(QString, addressLine, setAddressLine)
    DRAVIK_FIELD(QString, phoneNumber, setPhoneNumber)
    DRAVIK_FIELD(QString, currencyCode, setCurrencyCode, QStringLiteral("GHS"))
    DRAVIK_FIELD(QString, currencySymbol, setCurrencySymbol, QStringLiteral("₵"))
    DRAVIK_FIELD(double, defaultTaxRate, setDefaultTaxRate, 0.15)
    DRAVIK_FIELD(std::optional<QUuid>, defaultTaxGroupID, setDefaultTaxGroupID)
    DRAVIK_FIELD(bool, taxInclusivePricing, setTaxInclusivePricing, false)
    DRAVIK_FIELD(QString, receiptFooter, setReceiptFooter, QStringLiteral("Thank you for your business!"))
    DRAVIK_FIELD(QString, receiptPrinterName, setReceiptPrinterName, QStringLiteral("Default Thermal Printer (80mm)"))
    DRAVIK_FIELD(QString, receiptPrinterQueue, setReceiptPrinterQueue)
    DRAVIK_FIELD(bool, printReceiptAutomatically, setPrintReceiptAutomatically, false)
    DRAVIK_FIELD(bool, useThermalReceiptWidth, setUseThermalReceiptWidth, true)
    DRAVIK_FIELD(std::optional<QByteArray>, logoPNG, setLogoPNG)
    DRAVIK_FIELD(bool, autoBackupOnTillClose, setAutoBackupOnTillClose, true)
    DRAVIK_FIELD(QString, backupFolderPath, setBackupFolderPath)
    DRAVIK_FIELD(std::optional<QDateTime>, lastBackupAt, setLastBackupAt)
    DRAVIK_FIELD(qint64, backupReminderDays, setBackupReminderDays, 3)
    DRAVIK_FIELD(bool, keepOnlyNewestBackups, setKeepOnlyNewestBackups, false)
    DRAVIK_FIELD(qint64, keepBackupCount, setKeepBackupCount, 10)
    DRAVIK_FIELD(bool, cashDrawerEnabled, setCashDrawerEnabled, true)
    DRAVIK_FIELD(bool, cashDrawerOpenOnCashSale, setCashDrawerOpenOnCashSale, true)
    DRAVIK_FIELD(QString, cashDrawerConnectionRaw, setCashDrawerConnectionRaw, QStringLiteral("simulated"))
    DRAVIK_FIELD(QString, cashDrawerPinRaw, setCashDrawerPinRaw, QStringLiteral("pin2"))
    DRAVIK_FIELD(bool, allowNegativeStock, setAllowNegativeStock, false)
    DRAVIK_FIELD(double, lowStockDefaultThreshold, setLowStockDefaultThreshold, 5)
    DRAVIK_FIELD(QString, defaultProductTypeRaw, setDefaultProductTypeRaw, QStringLiteral("inventory"))
    DRAVIK_FIELD(bool, loyaltyEnabled, setLoyaltyEnabled, true)
    DRAVIK_FIELD(double, loyaltySpendPerPoint, setLoyaltySpendPerPoint, 10)
    DRAVIK_FIELD(qint64, loyaltyRedeemPoints, setLoyaltyRedeemPoints, 100)
    DRAVIK_FIELD(double, loyaltyRedeemValue, setLoyaltyRedeemValue, 5)
    DRAVIK_FIELD(qint64, loyaltyMinimumRedeem, setLoyaltyMinimumRedeem, 100)
    DRAVIK_FIELD(bool, loyaltyRemindAtPayment, setLoyaltyRemindAtPayment, true)
    DRAVIK_FIELD(bool, loyaltyOpeningBalancesRecorded, setLoyaltyOpeningBalancesRecorded, false)
    DRAVIK_FIELD(QString, countryCallingCode, setCountryCallingCode, QStringLiteral("233"))
    DRAVIK_FIELD(QString, accountingAccountsJSON, setAccountingAccountsJSON)
    DRAVIK_FIELD(QString, xeroTaxRate, setXeroTaxRate, QStringLiteral("Tax Exempt"))
    DRAVIK_FIELD(bool, appointmentsEnabled, setAppointmentsEnabled, true)
    DRAVIK_FIELD(bool, staffDefaultsApplied, setStaffDefaultsApplied, false)
    DRAVIK_FIELD(bool, approveDiscounts, setApproveDiscounts, true)
    DRAVIK_FIELD(bool, discountLimitIsPercent, setDiscountLimitIsPercent, true)
    DRAVIK_FIELD(double, discountLimit, setDiscountLimit, 10)
    DRAVIK_FIELD(bool, approvePriceChanges, setApprovePriceChanges, true)
    DRAVIK_FIELD(bool, approveRefunds, setApproveRefunds, false)
    DRAVIK_FIELD(bool, approveVoids, setApproveVoids, true)
    DRAVIK_FIELD(bool, approveRedeemPoints, setApproveRedeemPoints, false)
    DRAVIK_FIELD(bool, approveNoSale, setApproveNoSale, true)
    DRAVIK_FIELD(qint64, lastReceiptSequence, setLastReceiptSequence, 0)
    // The highest purchase-order number ever given, so a deleted order's number is not given again.
    DRAVIK_FIELD(qint64, highestPurchaseOrderNumber, setHighestPurchaseOrderNumber, 0)
    DRAVIK_FIELD(bool, saleItemTaxModeBackfilled, setSaleItemTaxModeBackfilled, false)
    // The salt of every PIN hash of the store (Base64 of 16 random bytes); empty until the first
    // PIN is set.
    DRAVIK_FIELD(QString, pinSalt, setPinSalt)
    // The default taxes were given once; a store whose taxes were all deleted keeps none.
    DRAVIK_FIELD(bool, defaultTaxesSeeded, setDefaultTaxesSeeded, false)

public:
    // The discount limit as users and audit entries read it.
    QString discountLimitText() const;
    // The money value of one loyalty point, unrounded.
    double loyaltyValuePerPoint() const;
    // logoPNG separates an absent logo (std::nullopt) from a stored but empty QByteArray, so these
    // are two distinct states of the field.
    bool hasLogo() const;
};
