#pragma once

#include <QDateTime>
#include <optional>

// The cash drawer as the till, the no-sale button and the settings screen see it.
class CashDrawerOpening {
public:
    virtual ~CashDrawerOpening() = default;
    // Opens the drawer and returns once it has been told to; throws a DravikError whose message is
    // shown to the user.
    virtual void openDrawer() = 0;
    // When the drawer last opened; none before the first opening.
    virtual std::optional<QDateTime> lastOpenedAt() const = 0;
};
