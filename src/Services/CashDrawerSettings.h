#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// How the cash drawer is connected (AppSettings::cashDrawerConnectionRaw).
enum class CashDrawerConnection { simulated, receiptPrinter };
// The drawer-port pin that receives the kick pulse (AppSettings::cashDrawerPinRaw).
enum class DrawerPin { pin2, pin5 };

// The stored texts of the drawer settings: the case name, matched exactly.
namespace CashDrawerSettings {

QString rawValue(CashDrawerConnection v);
QString rawValue(DrawerPin v);
std::optional<CashDrawerConnection> connection(const QString& raw);
std::optional<DrawerPin> pin(const QString& raw);
const std::vector<CashDrawerConnection>& allConnections();
const std::vector<DrawerPin>& allPins();

// The ESC/POS pulse command for the pin: ESC p m, then 25 and 250 (50 ms on, 500 ms off).
QByteArray kickCommand(DrawerPin pin);

} // namespace CashDrawerSettings
