#pragma once

#include "Services/AppSection.h"

#include <functional>

class AppEnvironment;
class POSActionBus;
class QWidget;
class SessionStore;

// Which screen each section of the main navigation shows. A screen registers a factory for its
// section (see registerBuiltSections()); a section without one shows an empty state saying so.
namespace SectionScreens {

using Factory = std::function<QWidget*(AppEnvironment&, SessionStore&, POSActionBus&)>;

// Replaces any factory registered for the section before.
void registerScreen(AppSection section, Factory factory);
bool isRegistered(AppSection section);
// The section's new screen, or nullptr when none is registered. The caller takes ownership.
QWidget* create(AppSection section, AppEnvironment& environment, SessionStore& session, POSActionBus& bus);
// Forgets every factory (tests).
void clear();

} // namespace SectionScreens
