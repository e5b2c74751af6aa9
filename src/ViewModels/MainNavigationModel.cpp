/*
 * Serves the main window's navigation. It owns the POS view model and a store watch over the
 * settings and user entities, which emits accountsChanged telling whether users were among the
 * changes. Leaving a section and signing out both go through the environment's edits in place,
 * which can refuse.
 */
#include "ViewModels/MainNavigationModel.h"

#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Services/AppEnvironment.h"
#include "Services/EditsInPlace.h"
#include "Services/SessionStore.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/StoreWatch.h"

MainNavigationModel::MainNavigationModel(AppEnvironment& environment, const SessionStore& session, QObject* parent)
    : QObject(parent), m_environment(environment), m_posViewModel(new POSViewModel(session, this)),
      m_watch(new StoreWatch(&environment.modelContext(), {AppSettings::entityDescriptor().name, User::entityDescriptor().name},
                             [this](const QStringList& changed) { emit accountsChanged(changed.contains(User::entityDescriptor().name)); },
                             this))
{
}

// Returns whatever the edits in place return, so false keeps the user in the section.
bool MainNavigationModel::leaveSection() { return m_environment.editsInPlace().leave(); }

bool MainNavigationModel::signOut(SessionStore& session)
{
    // With nobody signed in there is nothing to leave, and it counts as done.
    if (!session.currentUser())
        return true;
    // A refused leave stops the sign-out, and the user stays signed in.
    if (!leaveSection())
        return false;
    session.setCurrentUser(nullptr);
    return true;
}
