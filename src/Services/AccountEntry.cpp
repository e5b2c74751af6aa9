/*
 * Builds the text shown for one account line from its kind and reference.
 */
#include "Services/AccountEntry.h"

QString AccountEntry::description() const
{
    switch (kind) {
    case Kind::creditSale: return QStringLiteral("Sale ") + reference;
    case Kind::refundToAccount: return QStringLiteral("Refund ") + reference;
    case Kind::payment: break;
    }
    // A payment without a reference gets no trailing dash.
    return reference.isEmpty() ? QStringLiteral("Payment received") : QStringLiteral("Payment received — ") + reference;
}
