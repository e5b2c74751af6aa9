#pragma once

#include <QString>
#include <optional>

class AppSettings;
class Customer;

// What the payment sheet is given about the sale, worked out afresh from the cart whenever it
// changes (a redemption lowers the total at once).
struct PaymentSheetInputs {
    double total = 0;
    QString currencySymbol = QStringLiteral("₵");
    Customer* customer = nullptr;
    // What the customer owes on account now; 0 without a customer.
    double accountBalance = 0;
    // How much more the customer may owe; none means no limit (or no customer).
    std::optional<double> availableCredit;
    AppSettings* settings = nullptr;
    // Points already applied to the sale and their money value.
    qint64 pointsRedeemed = 0;
    double pointsDiscount = 0;
    // What points may be redeemed against.
    double discountable = 0;
};
