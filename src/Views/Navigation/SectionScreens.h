#pragma once

#include "Services/AppSection.h"

#include <functional>

class AppEnvironment;
class POSActionBus;
class POSViewModel;
class QWidget;
class SessionStore;

// Which screen each section of the main navigation shows. A screen registers a factory for its
// section (see registerBuiltSections()); a section without one shows an empty state saying so.
namespace SectionScreens {

using Factory = std::function<QWidget*(AppEnvironment&, SessionStore&, POSActionBus&)>;

// A screen that acts on the workspace's cart (the workspace, the appointment book's Ring Up) is
// given the view model the main navigation keeps, so the cart outlives the screen.
using CartFactory = std::function<QWidget*(AppEnvironment&, SessionStore&, POSActionBus&, POSViewModel&)>;

// Replaces any factory registered for the section before.
void registerScreen(AppSection section, Factory factory);
void registerCartScreen(AppSection section, CartFactory factory);
bool isRegistered(AppSection section);
// The section's new screen, or nullptr when none is registered. The caller takes ownership.
QWidget* create(AppSection section, AppEnvironment& environment, SessionStore& session, POSActionBus& bus,
                POSViewModel& posViewModel);
// Forgets every factory (tests).
void clear();

} // namespace SectionScreens
