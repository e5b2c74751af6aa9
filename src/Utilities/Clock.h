#pragma once

#include <QDateTime>
#include <functional>

// The one source of "now" for records and services, so tests can pin the time.
namespace Clock {

QDateTime now();
// Replaces the clock; an empty function restores the system clock.
void setProvider(std::function<QDateTime()> provider);

} // namespace Clock
