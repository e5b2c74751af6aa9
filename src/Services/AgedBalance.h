#pragma once

#include <QString>
#include <QUuid>

// What one customer owes, by the age of the unpaid charges.
struct AgedBalance {
    QUuid id;  // the customer's
    QString customerName;
    QString phone;
    double creditLimit = 0;  // 0 or less: no limit
    double current = 0;      // 0 to 30 days old
    double days31to60 = 0;
    double days61to90 = 0;
    double over90 = 0;

    // The four buckets added in order and rounded to cents.
    double balance() const;

    bool operator==(const AgedBalance&) const = default;
};
