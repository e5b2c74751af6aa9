/*
 * Formats receipt numbers and hold labels from sequence numbers passed in; nothing here keeps
 * state.
 */
#include "Utilities/ReceiptNumberGenerator.h"

QString ReceiptNumberGenerator::next(qint64 sequence, const QDateTime& date)
{
    // The machine's local calendar day; digits written without the locale's own numerals.
    const QString day = date.toLocalTime().date().toString(QStringLiteral("yyyyMMdd"));
    // Padding goes on the magnitude with the minus before it: -7 ends in "--0007", and 12345 stays
    // five digits.
    QString number = QString::number(sequence < 0 ? -sequence : sequence);
    if (number.size() < 4)
        number = QString(4 - number.size(), QLatin1Char('0')) + number;
    return QStringLiteral("INV-") + day + QLatin1Char('-') + (sequence < 0 ? QStringLiteral("-") : QString()) + number;
}

QString ReceiptNumberGenerator::nextHoldLabel(qint64 sequence, const std::optional<QString>& customerName)
{
    QString label = QStringLiteral("Hold #") + QString::number(sequence);
    // An empty name gives the bare label, the same as none.
    if (customerName && !customerName->isEmpty())
        label += QStringLiteral(" - ") + *customerName;
    return label;
}
