#include "Services/SimulatedCashDrawerService.h"

#include "Utilities/Clock.h"

void SimulatedCashDrawerService::openDrawer()
{
    m_lastOpenedAt = Clock::now();
}
