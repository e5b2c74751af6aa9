#pragma once

#include <QString>
#include <optional>
#include <vector>

// The layout of a journal file: QuickBooks journal entries or Xero manual journals. Chosen on the
// export sheet each time; never stored.
enum class AccountingFormat { quickBooks, xero };

namespace AccountingFormats {

const std::vector<AccountingFormat>& allCases();
// The text the format picker shows, e.g. "QuickBooks (journal entries)".
QString displayText(AccountingFormat format);
// Exactly a display text.
std::optional<AccountingFormat> fromDisplayText(const QString& text);
// The first word of a proposed file name: "QuickBooks" or "Xero".
QString fileNamePrefix(AccountingFormat format);

} // namespace AccountingFormats
