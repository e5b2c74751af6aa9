#include "Views/Navigation/SectionScreens.h"

#include <map>

namespace {

std::map<AppSection, SectionScreens::Factory>& factories()
{
    static std::map<AppSection, SectionScreens::Factory> map;
    return map;
}

} // namespace

namespace SectionScreens {

void registerScreen(AppSection section, Factory factory)
{
    if (factory)
        factories()[section] = std::move(factory);
    else
        factories().erase(section);
}

bool isRegistered(AppSection section) { return factories().count(section) > 0; }

QWidget* create(AppSection section, AppEnvironment& environment, SessionStore& session, POSActionBus& bus)
{
    auto it = factories().find(section);
    if (it == factories().end())
        return nullptr;
    return it->second(environment, session, bus);
}

void clear() { factories().clear(); }

} // namespace SectionScreens
