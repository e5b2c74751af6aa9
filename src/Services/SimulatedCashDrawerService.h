#pragma once

#include "Services/CashDrawerOpening.h"

// Stands in for a drawer until a real one is set up: opening always succeeds.
class SimulatedCashDrawerService : public CashDrawerOpening {
public:
    void openDrawer() override;
    std::optional<QDateTime> lastOpenedAt() const override { return m_lastOpenedAt; }

private:
    std::optional<QDateTime> m_lastOpenedAt;
};
