/*
 * Tests that the session store signals a change of current user, till shift or settings only when
 * a setter receives a different value, and that administrator status needs the exact role text
 * "admin".
 */
#include "Services/SessionStore.h"

#include "Models/AppSettings.h"
#include "Models/TillShift.h"
#include "Services/ShellTestStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(SessionStore, SignalsOnlyOnARealChange)
{
    ShellTestStore store;
    User* ama = store.addUser(QStringLiteral("ama"));
    User* kofi = store.addUser(QStringLiteral("kofi"));
    TillShift* shift = store.context.create<TillShift>(ama, 100.0);
    AppSettings* settings = store.context.create<AppSettings>();

    SessionStore session;
    QSignalSpy user(&session, &SessionStore::currentUserChanged);
    QSignalSpy till(&session, &SessionStore::currentTillShiftChanged);
    QSignalSpy set(&session, &SessionStore::settingsChanged);

    // Setting null on a fresh session is no change, so no signal fires.
    session.setCurrentUser(nullptr);
    session.setCurrentTillShift(nullptr);
    session.setSettings(nullptr);
    EXPECT_EQ(user.count() + till.count() + set.count(), 0);

    session.setCurrentUser(ama);
    // Repeating the same user emits nothing; the switch to another user emits the second signal.
    session.setCurrentUser(ama);
    session.setCurrentUser(kofi);
    EXPECT_EQ(user.count(), 2);
    session.setCurrentTillShift(shift);
    session.setCurrentTillShift(shift);
    EXPECT_EQ(till.count(), 1);
    session.setSettings(settings);
    session.setSettings(settings);
    EXPECT_EQ(set.count(), 1);

    // Signing out keeps the till shift and the settings.
    session.setCurrentUser(nullptr);
    // Clearing the user is a real change and signals, without touching the other two values.
    EXPECT_EQ(user.count(), 3);
    EXPECT_EQ(session.currentTillShift(), shift);
    EXPECT_EQ(session.settings(), settings);
}

TEST(SessionStore, OnlyTheExactAdminRoleCountsAsAdministrator)
{
    ShellTestStore store;
    User* u = store.addUser(QStringLiteral("ama"), UserRole::admin);
    SessionStore session;
    // A session with no user is never administrator.
    EXPECT_FALSE(session.isAdmin());
    session.setCurrentUser(u);
    EXPECT_TRUE(session.isAdmin());
    // Other cases, an empty role and another role all fail, so the comparison is exact.
    for (const QString& role : {QStringLiteral("Admin"), QStringLiteral("ADMIN"), QString(), QStringLiteral("cashier")}) {
        u->setRoleRaw(role);
        EXPECT_FALSE(session.isAdmin()) << role.toStdString();
    }
}
