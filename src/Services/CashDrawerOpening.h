#pragma once

#include "Services/DeviceJob.h"

#include <QDateTime>
#include <optional>

// The cash drawer as the till, the no-sale button and the settings screen see it.
class CashDrawerOpening {
public:
    virtual ~CashDrawerOpening() = default;
    // On the window's thread: checks what can be checked at once (the settings, the printer) and
    // throws a DravikError whose message is shown to the user when the drawer cannot open. Returns
    // the kick itself, for any thread; it throws when the printer does not take it.
    virtual DeviceJob prepareOpening() = 0;
    // Both at once on the calling thread: opens the drawer and returns once it has been told to.
    void openDrawer() { prepareOpening()(); }
    // When the drawer last opened; none before the first opening.
    virtual std::optional<QDateTime> lastOpenedAt() const = 0;
};
