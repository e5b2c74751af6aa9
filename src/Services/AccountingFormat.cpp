/*
 * Maps each accounting format to the text its picker shows and to the first word of its file name,
 * and maps a picker text back to its format. The formats always come in the same order:
 * QuickBooks, then Xero.
 */
#include "Services/AccountingFormat.h"

namespace AccountingFormats {

const std::vector<AccountingFormat>& allCases()
{
    static const std::vector<AccountingFormat> all{AccountingFormat::quickBooks, AccountingFormat::xero};
    return all;
}

QString displayText(AccountingFormat format)
{
    return format == AccountingFormat::quickBooks ? QStringLiteral("QuickBooks (journal entries)") : QStringLiteral("Xero (manual journals)");
}

std::optional<AccountingFormat> fromDisplayText(const QString& text)
{
    // Only an exact match counts, so text with different capitals or spacing gives nullopt.
    for (AccountingFormat f : allCases())
        if (displayText(f) == text)
            return f;
    return std::nullopt;
}

QString fileNamePrefix(AccountingFormat format)
{
    return format == AccountingFormat::quickBooks ? QStringLiteral("QuickBooks") : QStringLiteral("Xero");
}

} // namespace AccountingFormats
