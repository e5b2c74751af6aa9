/*
 * Notes the opening time right away and hands back a job that does nothing.
 */
#include "Services/SimulatedCashDrawerService.h"

#include "Utilities/Clock.h"

DeviceJob SimulatedCashDrawerService::prepareOpening()
{
    m_lastOpenedAt = Clock::now();
    return [] {};
}
