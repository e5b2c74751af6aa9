/*
 * Keeps one process-wide provider; now() calls it when one is set and otherwise returns the
 * current UTC time.
 */
#include "Utilities/Clock.h"

namespace {
std::function<QDateTime()>& provider()
{
    static std::function<QDateTime()> p;
    return p;
}
} // namespace

QDateTime Clock::now()
{
    if (provider())
        return provider()();
    return QDateTime::currentDateTimeUtc();
}

void Clock::setProvider(std::function<QDateTime()> p) { provider() = std::move(p); }
