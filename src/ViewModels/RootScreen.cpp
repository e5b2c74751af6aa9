#include "ViewModels/RootScreen.h"

#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/SessionStore.h"

RootScreen chooseRootScreen(ModelContext& context, const SessionStore& session)
{
    // Any account at all, active or not, ends first-run setup; it is tested before the session.
    if (context.count<User>() == 0)
        return RootScreen::firstRun;
    return session.currentUser() ? RootScreen::mainNavigation : RootScreen::signIn;
}
