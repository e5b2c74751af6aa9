#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Receipt numbers and hold labels from running numbers that the callers keep.
namespace ReceiptNumberGenerator {

// "INV-" + the local date as yyyyMMdd + "-" + the number with at least four digits.
QString next(qint64 sequence, const QDateTime& date);
// "Hold #" + the number, then " - " and the customer's name when one is given and not empty.
QString nextHoldLabel(qint64 sequence, const std::optional<QString>& customerName);

} // namespace ReceiptNumberGenerator
