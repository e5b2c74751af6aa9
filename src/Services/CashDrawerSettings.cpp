/*
 * Maps the drawer settings to and from their stored names, and builds the kick command for a pin.
 * Parsing walks the all-values lists and compares each entry's rawValue, so a value only parses
 * once it is listed there.
 */
#include "Services/CashDrawerSettings.h"

#include <QByteArray>

QString CashDrawerSettings::rawValue(CashDrawerConnection v)
{
    return v == CashDrawerConnection::receiptPrinter ? QStringLiteral("receiptPrinter") : QStringLiteral("simulated");
}

QString CashDrawerSettings::rawValue(DrawerPin v)
{
    return v == DrawerPin::pin5 ? QStringLiteral("pin5") : QStringLiteral("pin2");
}

std::optional<CashDrawerConnection> CashDrawerSettings::connection(const QString& raw)
{
    // Matching is exact and case-sensitive; an unknown or empty text gives none, and the caller
    // chooses what to use then.
    for (CashDrawerConnection c : allConnections())
        if (raw == rawValue(c))
            return c;
    return std::nullopt;
}

std::optional<DrawerPin> CashDrawerSettings::pin(const QString& raw)
{
    for (DrawerPin p : allPins())
        if (raw == rawValue(p))
            return p;
    return std::nullopt;
}

const std::vector<CashDrawerConnection>& CashDrawerSettings::allConnections()
{
    static const std::vector<CashDrawerConnection> all{CashDrawerConnection::simulated, CashDrawerConnection::receiptPrinter};
    return all;
}

const std::vector<DrawerPin>& CashDrawerSettings::allPins()
{
    static const std::vector<DrawerPin> all{DrawerPin::pin2, DrawerPin::pin5};
    return all;
}

QByteArray CashDrawerSettings::kickCommand(DrawerPin pin)
{
    // The pin byte m is 1 for pin 5 and 0 for pin 2.
    const char m = pin == DrawerPin::pin5 ? 1 : 0;
    const char bytes[] = {0x1B, 0x70, m, 0x19, char(0xFA)};
    return QByteArray(bytes, sizeof bytes);
}
