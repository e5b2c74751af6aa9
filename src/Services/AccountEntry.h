#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// One line of a customer's account: a sale put on account, a refund to the account, or a
// payment received.
struct AccountEntry {
    enum class Kind { creditSale, refundToAccount, payment };

    QUuid id;
    QDateTime date;
    Kind kind = Kind::creditSale;
    QString reference;
    double charge = 0;
    double credit = 0;
    // Running balance after this line, rounded to cents; positive when the customer owes.
    double balance = 0;

    // "Sale INV-…", "Refund INV-…", "Payment received — Cash".
    QString description() const;

    bool operator==(const AccountEntry&) const = default;
};
