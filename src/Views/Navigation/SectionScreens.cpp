/*
 * Holds one process-wide map from section to screen factory, made on first use. A plain Factory is
 * wrapped into a CartFactory that ignores the POS view model, so create() calls every entry the
 * same way. A null factory removes the section instead of registering it.
 */
#include "Views/Navigation/SectionScreens.h"

#include <map>

namespace {

std::map<AppSection, SectionScreens::CartFactory>& factories()
{
    // A function-local static is built on its first call, so registrations made during other
    // files' static setup find it ready.
    static std::map<AppSection, SectionScreens::CartFactory> map;
    return map;
}

} // namespace

namespace SectionScreens {

void registerScreen(AppSection section, Factory factory)
{
    if (!factory) {
        factories().erase(section);
        return;
    }
    registerCartScreen(section, [factory = std::move(factory)](AppEnvironment& environment, SessionStore& session,
                                                               POSActionBus& bus, POSViewModel&) {
        return factory(environment, session, bus);
    });
}

void registerCartScreen(AppSection section, CartFactory factory)
{
    if (factory)
        factories()[section] = std::move(factory);
    else
        factories().erase(section);
}

bool isRegistered(AppSection section) { return factories().count(section) > 0; }

QWidget* create(AppSection section, AppEnvironment& environment, SessionStore& session, POSActionBus& bus,
                POSViewModel& posViewModel)
{
    auto it = factories().find(section);
    if (it == factories().end())
        return nullptr;
    return it->second(environment, session, bus, posViewModel);
}

void clear() { factories().clear(); }

} // namespace SectionScreens
