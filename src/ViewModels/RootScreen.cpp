#include "ViewModels/RootScreen.h"

#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/SessionStore.h"
#include "ViewModels/StoreWatch.h"

RootScreen chooseRootScreen(ModelContext& context, const SessionStore& session)
{
    // Any account at all, active or not, ends first-run setup; it is tested before the session.
    if (context.count<User>() == 0)
        return RootScreen::firstRun;
    return session.currentUser() ? RootScreen::mainNavigation : RootScreen::signIn;
}

RootScreenModel::RootScreenModel(ModelContext& context, SessionStore& session, QObject* parent)
    : QObject(parent), m_context(context), m_session(session),
      m_watch(new StoreWatch(&context, {User::entityDescriptor().name}, [this](const QStringList&) { emit screenMayHaveChanged(); }, this))
{
    connect(&m_session, &SessionStore::currentUserChanged, this, &RootScreenModel::screenMayHaveChanged);
}
