/*
 * Maps each receipt channel to its stored case name and back; fromRaw compares against every name
 * in allCases, so a name outside that list gives no channel.
 */
#include "Services/ReceiptChannel.h"

QString ReceiptChannels::rawValue(ReceiptChannel channel)
{
    switch (channel) {
    case ReceiptChannel::email: return QStringLiteral("email");
    case ReceiptChannel::whatsApp: return QStringLiteral("whatsApp");
    case ReceiptChannel::sms: return QStringLiteral("sms");
    }
    // Reached only for a value outside the enum's three cases; the empty name it gives matches no
    // channel in fromRaw.
    return QString();
}

std::optional<ReceiptChannel> ReceiptChannels::fromRaw(const QString& raw)
{
    for (ReceiptChannel c : allCases())
        if (rawValue(c) == raw)
            return c;
    return std::nullopt;
}

const std::vector<ReceiptChannel>& ReceiptChannels::allCases()
{
    static const std::vector<ReceiptChannel> all{ReceiptChannel::email, ReceiptChannel::whatsApp, ReceiptChannel::sms};
    return all;
}
