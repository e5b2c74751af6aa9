#pragma once

class ModelContext;
class SessionStore;

// The three top-level screens of a window.
enum class RootScreen { firstRun, signIn, mainNavigation };

// First-run setup while the store has no account at all (active or not), the main navigation
// while somebody is signed in, the sign-in screen otherwise.
RootScreen chooseRootScreen(ModelContext& context, const SessionStore& session);
