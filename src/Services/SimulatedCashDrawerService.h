#pragma once

#include "Services/CashDrawerOpening.h"

// Stands in for a drawer until a real one is set up: opening always succeeds.
class SimulatedCashDrawerService : public CashDrawerOpening {
public:
    // Opens at once, on the calling thread; the kick does nothing.
    DeviceJob prepareOpening() override;
    std::optional<QDateTime> lastOpenedAt() const override { return m_lastOpenedAt; }

private:
    std::optional<QDateTime> m_lastOpenedAt;
};
