#pragma once

// The application's own window at a size a shop uses, signed in, over a store its test fills:
// the clock stands at 2 March 2026, 10:00, and what reaches outside (dialogs, links, the printer
// lists, background work, device jobs) answers at once through fakes. The base of the walks over
// every screen and sheet.
//
//   struct MyShell : AppWindowShell {
//       explicit MyShell(QSize size) { fill(app->environment()); showSignedIn(admin, size); }
//   };
// A shell that adds fakes of its own lets the application go first: `~MyShell() { app.reset(); }`.

#include "App/DravikApp.h"
#include "App/ShellHarness.h"
#include "Services/TaskRunner.h"
#include "Views/Navigation/MainNavigationView.h"
#include "support/FakeOutsideEffects.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QSize>
#include <memory>

struct AppWindowShell {
    // First in, last out: the application never sees the clock run.
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)};
    TempStoreDir dir;
    std::unique_ptr<DravikApp> app;
    FakePlatform platform;
    InlineTaskRunner tasks;
    // The printer lists answer at once: an answer that came between a layout and its check would
    // grow a screen under the check's feet.
    FakePrinterDirectory printers;
    InlineTaskRunner devices;

    AppWindowShell()
    {
        app = std::make_unique<DravikApp>(makeRegistry(dir));
        AppEnvironment& env = app->environment();
        useFakes(env, platform);
        env.setTaskRunner(&tasks);
        env.setPrinterDirectory(&printers);
        env.setDeviceJobRunner(&devices);
    }
    ~AppWindowShell()
    {
        app.reset();
    }
    AppWindowShell(const AppWindowShell&) = delete;
    AppWindowShell& operator=(const AppWindowShell&) = delete;

    // Once the store is filled: the window on show at `size`, with the user signed in.
    void showSignedIn(User* user, QSize size)
    {
        app->show();
        app->session().setCurrentUser(user);
        app->window().resize(size);
        settle();
    }

    // Lets the screens see what changed, as the next turns of the event loop would.
    void settle()
    {
        app->environment().modelContext().flushChangeNotifications();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    MainNavigationView* navigation() const { return app->window().findChild<MainNavigationView*>(); }
};
