#pragma once

#include <QObject>

class AppEnvironment;
class POSViewModel;
class StoreWatch;

// The signed-in window's state beside its screens: the sale being rung up, which outlives every
// section's screen and goes at sign-out with the window, and the store's users and settings,
// whose names, roles and switches decide the header and the sections on offer.
class MainNavigationModel : public QObject {
    Q_OBJECT
public:
    explicit MainNavigationModel(AppEnvironment& environment, QObject* parent = nullptr);

    POSViewModel& posViewModel() const { return *m_posViewModel; }

signals:
    // Users or the settings changed in the store (a name, a role, the business name, a section
    // switched on or off); `usersChanged` when the signed-in user's role may be another.
    void accountsChanged(bool usersChanged);

private:
    POSViewModel* m_posViewModel;
    StoreWatch* m_watch;
};
