/*
 * Builds the three ReceiptSendError values, each pairing its Kind with a message for the cashier;
 * the phone and email messages quote the same samples the entry field shows as its prompt.
 */
#include "Services/ReceiptSendError.h"

ReceiptSendError ReceiptSendError::appUnavailable(const QString& application)
{
    return {Kind::appUnavailable, application + QStringLiteral(" can't send from this computer. Set it up (or sign in) first, or use Export PDF.")};
}

ReceiptSendError ReceiptSendError::invalidPhone()
{
    return {Kind::invalidPhone, QStringLiteral("Enter the customer's mobile number, e.g. ") + sampleLocalNumber() + QStringLiteral(" or ") +
                                    sampleInternationalNumber() + QLatin1Char('.')};
}

ReceiptSendError ReceiptSendError::invalidEmail()
{
    return {Kind::invalidEmail, QStringLiteral("Enter an email address like ") + sampleEmail() + QLatin1Char('.')};
}
