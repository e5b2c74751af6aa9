#pragma once

// A store, environment, session and action bus for screen tests, with fake outside effects so
// that nothing can block on a dialog.

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/AppStartup.h"
#include "Services/MarketRegistry.h"
#include "Services/PlatformServices.h"
#include "Services/SessionStore.h"
#include "Services/POSActionBus.h"

#include <gtest/gtest.h>
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

class FakePlatform : public FileDialogs, public MessagePresenter, public UrlOpener, public AppRelauncher {
public:
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(const QString&, const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    void showMessage(const QString& title, const QString& message) override { messages.append(title + QStringLiteral(": ") + message); }
    bool confirm(const QString&, const QString&, const QString&, bool) override { return false; }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    void relaunch() override { ++relaunches; }

    QStringList messages;
    QList<QUrl> opened;
    int relaunches = 0;
};

// The desktop's dialogs, links and relaunch of an environment, as fakes.
inline void useFakes(AppEnvironment& environment, FakePlatform& platform)
{
    environment.setFileDialogs(&platform);
    environment.setMessagePresenter(&platform);
    environment.setUrlOpener(&platform);
    environment.setRelauncher(&platform);
}

// A registry of stores of its own, in the test's folder.
inline std::shared_ptr<MarketRegistry> makeRegistry(const TempStoreDir& dir)
{
    return std::make_shared<MarketRegistry>(dir.path(QStringLiteral("registry.ini")),
                                            dir.path(QStringLiteral("support")));
}

// An account as a bare record, for tests in which nobody signs in with its password: hashing
// one as the store does takes longer than most screen tests.
inline User* addAccount(ModelContext& context, const QString& name, const QString& username, UserRole role)
{
    User* user = context.create<User>(name, username, QStringLiteral("h"), QStringLiteral("s"), role);
    context.save();
    return user;
}

struct ShellHarness {
    ShellHarness()
    {
        container = ModelContainer::open(dir.path(), POSSchema::all());
        environment = AppStartup::buildEnvironment(container->mainContext());
        registry = makeRegistry(dir);
        environment->setMarketRegistry(registry);
        environment->setSession(&session);
        environment->setActionBus(&bus);
        useFakes(*environment, platform);
    }

    ModelContext& context() { return container->mainContext(); }

    User* addUser(const QString& name, const QString& username, const QString& password, UserRole role,
                  const std::optional<QString>& pin = std::nullopt)
    {
        return environment->authService().createUser(name, username, password, role, pin);
    }

    User* addAccount(const QString& name, const QString& username, UserRole role) { return ::addAccount(context(), name, username, role); }

    AppSettings* settings() { return environment->loadOrCreateSettings(); }

    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container;
    std::unique_ptr<AppEnvironment> environment;
    std::shared_ptr<MarketRegistry> registry;
    SessionStore session;
    POSActionBus bus;
    FakePlatform platform;
};

// Shows a widget as an active top-level window so that keyboard focus and Tab work.
inline void showActive(QWidget& w)
{
    w.resize(1100, 720);
    w.show();
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitForWindowActive(&w);
}

// Types into whichever widget has the keyboard focus.
inline void typeIntoFocus(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, text);
}

inline void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, mods);
}
