#include "ViewModels/RootScreen.h"

#include "Services/SessionStore.h"
#include "Services/ShellTestStore.h"

#include <gtest/gtest.h>

TEST(RootScreen, FirstRunWhileNoAccountExistsThenSignInThenNavigation)
{
    ShellTestStore store;
    SessionStore session;
    EXPECT_EQ(chooseRootScreen(store.context, session), RootScreen::firstRun);

    // The empty-store test comes first, even while the session holds a user.
    User* loose = store.context.create<User>(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y"),
                                             UserRole::admin);
    session.setCurrentUser(loose);
    store.context.remove(loose);
    EXPECT_EQ(chooseRootScreen(store.context, session), RootScreen::firstRun);
    session.setCurrentUser(nullptr);

    // A store whose every account is inactive still has users.
    User* off = store.addUser(QStringLiteral("off"), UserRole::admin, false);
    EXPECT_EQ(chooseRootScreen(store.context, session), RootScreen::signIn);
    session.setCurrentUser(off);
    EXPECT_EQ(chooseRootScreen(store.context, session), RootScreen::mainNavigation);
}
