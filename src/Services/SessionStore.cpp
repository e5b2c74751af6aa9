/*
 * Each setter stores the new pointer and emits its change signal; setting the same pointer again
 * returns early, so listeners hear nothing.
 */
#include "Services/SessionStore.h"

#include "Models/User.h"

SessionStore::SessionStore(QObject* parent) : QObject(parent) {}

void SessionStore::setCurrentUser(User* user)
{
    if (m_currentUser == user)
        return;
    m_currentUser = user;
    emit currentUserChanged();
}

void SessionStore::setCurrentTillShift(TillShift* shift)
{
    if (m_currentTillShift == shift)
        return;
    m_currentTillShift = shift;
    emit currentTillShiftChanged();
}

void SessionStore::setSettings(AppSettings* settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    emit settingsChanged();
}

bool SessionStore::isAdmin() const
{
    // With nobody signed in the answer is false.
    return m_currentUser && m_currentUser->isAdmin();
}
