#pragma once

#include <QString>
#include <optional>
#include <vector>

// The ways a receipt leaves the shop as a message.
enum class ReceiptChannel { email, whatsApp, sms };

namespace ReceiptChannels {

// The case name: "email", "whatsApp", "sms".
QString rawValue(ReceiptChannel channel);
std::optional<ReceiptChannel> fromRaw(const QString& raw);
const std::vector<ReceiptChannel>& allCases();

} // namespace ReceiptChannels
