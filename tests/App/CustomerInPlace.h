#pragma once

// The customers screen of a running application with one customer chosen, ready to be typed into
// in place, as an administrator sees it.

#include "App/DravikApp.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/AppSection.h"
#include "Services/SessionStore.h"
#include "ViewModels/CustomersViewModel.h"
#include "Views/Customers/CustomersView.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/RootView.h"

#include <QMainWindow>

// Signs in an administrator (made when the store has none) and shows a section; none when the
// main navigation is not there.
inline MainNavigationView* showSectionSignedIn(DravikApp& app, AppSection section)
{
    ModelContext& ctx = app.environment().modelContext();
    User* admin = ctx.first(FetchDescriptor<User>{}.where(QStringLiteral("roleRaw"), QStringLiteral("admin")));
    if (!admin) {
        admin = ctx.create<User>(QStringLiteral("Ama"), QStringLiteral("ama"), QStringLiteral("h"), QStringLiteral("s"), UserRole::admin);
        ctx.save();
    }
    app.session().setCurrentUser(admin);
    auto* navigation = qobject_cast<MainNavigationView*>(app.rootView().content());
    if (navigation)
        navigation->select(section);
    return navigation;
}

// The customers screen with the customer chosen; none when it is not there.
inline CustomersView* showCustomerInPlace(DravikApp& app, const QUuid& customer)
{
    if (!showSectionSignedIn(app, AppSection::customers))
        return nullptr;
    auto* view = app.window().findChild<CustomersView*>();
    if (view)
        view->viewModel().select(customer);
    return view;
}
