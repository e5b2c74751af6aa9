#pragma once

#include <QObject>

class ModelContext;
class SessionStore;
class StoreWatch;

// The three top-level screens of a window.
enum class RootScreen { firstRun, signIn, mainNavigation };

// First-run setup while the store has no account at all (active or not), the main navigation
// while somebody is signed in, the sign-in screen otherwise.
RootScreen chooseRootScreen(ModelContext& context, const SessionStore& session);

// A window's choice of root screen, told again whenever it may change: the store's accounts or
// the signed-in user changed.
class RootScreenModel : public QObject {
    Q_OBJECT
public:
    RootScreenModel(ModelContext& context, SessionStore& session, QObject* parent = nullptr);

    RootScreen screen() const { return chooseRootScreen(m_context, m_session); }

signals:
    void screenMayHaveChanged();

private:
    ModelContext& m_context;
    SessionStore& m_session;
    StoreWatch* m_watch;
};
