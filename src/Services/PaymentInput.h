#pragma once

#include "Models/Enums.h"

#include <QString>

// One tender handed to checkout.
struct PaymentInput {
    PaymentMethodType method = PaymentMethodType::cash;
    // Money this tender applies to the sale.
    double amount = 0;
    // Money handed over; only read for cash.
    double tenderedAmount = 0;
    // Card authorisation, mobile-money or other reference; may be empty.
    QString reference;
};
