#pragma once

#include <QObject>

class AppEnvironment;
class POSViewModel;
class SessionStore;
class StoreWatch;

// The signed-in window's state beside its screens: the sale being rung up, which outlives every
// section's screen and goes at sign-out with the window, and the store's users and settings,
// whose names, roles and switches decide the header and the sections on offer.
class MainNavigationModel : public QObject {
    Q_OBJECT
public:
    // The cart sells in the session's till shift, for its user.
    MainNavigationModel(AppEnvironment& environment, const SessionStore& session, QObject* parent = nullptr);

    POSViewModel& posViewModel() const { return *m_posViewModel; }

    // Before another section is shown: what the shown screen typed into a record in place is
    // saved (a blank new record removed). False when that failed; the screen then stays, showing
    // why.
    bool leaveSection();
    // Signs out once the shown screen is left; false, still signed in, when leaving failed.
    bool signOut(SessionStore& session);

signals:
    // Users or the settings changed in the store (a name, a role, the business name, a section
    // switched on or off); `usersChanged` when the signed-in user's role may be another.
    void accountsChanged(bool usersChanged);

private:
    AppEnvironment& m_environment;
    POSViewModel* m_posViewModel;
    StoreWatch* m_watch;
};
