#pragma once

#include "Services/MarketInfo.h"
#include "Utilities/DravikError.h"

#include <functional>
#include <optional>
#include <memory>

class AppEnvironment;
class MarketRegistry;
class ModelContainer;
class ModelContext;
class SessionStore;
class StoreLockError;
class TillShift;

// The store could not be opened at start-up; the application ends with this message.
class StartupError : public DravikError {
public:
    using DravikError::DravikError;
};

// Start-up without widgets: which store opens, opening it, maintenance, the environment, and
// what happens when a window's root view comes on screen.
namespace AppStartup {

// What could not be done and why: "Merovant couldn’t create the store “Default Market”: " (a
// store whose file was not there yet) or "… couldn’t open the store …", then the error's
// description.
QString fatalMessage(const QString& storeName, bool creating, const QString& errorDescription);

// The store is open in another copy of the application: which store, and what to do.
QString inUseMessage(const QString& storeName);
// The lock beside the store could not be made (a full disk, say): which store, and why.
QString lockFailedMessage(const QString& storeName, const StoreLockError& error);

struct OpenedStore {
    MarketInfo market;
    QString path;
    std::unique_ptr<ModelContainer> container;
    // Why the maintenance could not finish, for a message once the window is up; empty when it
    // ran (or had nothing to do). The store opens all the same.
    QString maintenanceProblem;
};

// Title and text of the message shown when maintenance failed at start-up.
QString maintenanceProblemTitle();
QString maintenanceProblemMessage(const QString& errorDescription);

// Asks the registry for the store to open (registering "Default Market" on the first launch),
// opens its file with the full schema and, when the store has a settings record, runs the
// maintenance. Throws StartupError with fatalMessage(...) when the store cannot be registered or
// opened, or with inUseMessage(...) when another copy has it open (then nothing of it was read or
// written), or with lockFailedMessage(...) when its lock could not be made at all (a full disk);
// what the registry wrote stays. A failing maintenance is logged and noted in maintenanceProblem.
OpenedStore openActiveStore(MarketRegistry& registry, const std::function<void(ModelContext&)>& maintenance = {});

// The environment over the opened store's context, with the standard services.
std::unique_ptr<AppEnvironment> buildEnvironment(ModelContext& context);

// The store's open till shift: the first whose status is "open"; none when there is none.
// Throws StoreError when the shifts cannot be read (that is no "closed till").
TillShift* currentOpenShift(ModelContext& context);

// Each time a window's root view comes on screen: the settings record (created when missing)
// and the open till shift go into the session; the signed-in user is left alone. When the store
// cannot be read the error is logged and its message returned for the screen to show; what
// could not be read stays out of the session.
std::optional<QString> rootAppeared(AppEnvironment& environment, SessionStore& session);

} // namespace AppStartup
