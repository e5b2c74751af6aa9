/*
 * Test scaffolding for the products screen. ScriptedPlatform answers file dialogs and message
 * boxes from fields a test sets beforehand, and records what was asked and shown.
 * ProductsScreenFixture opens a store in a temporary directory, hands the environment the session
 * and the scripted platform, and signs in an administrator. A test sets fileToOpen, fileToSave or
 * confirmAnswer, clicks, calls settle() so the screen sees what the store now holds, and then
 * reads messages, titles and confirmations.
 */
#pragma once

#include "Models/Category.h"
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Services/SessionStore.h"
#include "Utilities/Clock.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

// File dialogs and message boxes that answer at once with what the test set up.
class ScriptedPlatform : public FileDialogs, public MessagePresenter {
public:
    // Keeps the filters asked for and returns fileToOpen; left as nullopt, it answers as a
    // cancelled panel does, and the screen shows nothing.
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList& filters) override
    {
        openFilters = filters;
        return fileToOpen;
    }
    // Keeps the suggested name so a test can check it, such as "Products.csv" for the export, and
    // returns fileToSave.
    std::optional<QString> chooseFileToSave(const QString&, const QString& suggestedName, const QStringList&) override
    {
        suggestedSaveName = suggestedName;
        return fileToSave;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    // Titles and messages are appended together, so index i of each list belongs to the same
    // message.
    void showMessage(const QString& title, const QString& message) override
    {
        titles.append(title);
        messages.append(message);
    }
    // Each question becomes one string joined by " | ", for example "Delete this product? | … |
    // Delete | destructive". The answer is confirmAnswer, which is false unless a test sets it, so
    // an unscripted question is declined.
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive) override
    {
        confirmations.append(title + QStringLiteral(" | ") + message + QStringLiteral(" | ") + confirmLabel
                             + (destructive ? QStringLiteral(" | destructive") : QString()));
        return confirmAnswer;
    }

    std::optional<QString> fileToOpen;
    std::optional<QString> fileToSave;
    bool confirmAnswer = false;
    QStringList openFilters;
    QString suggestedSaveName;
    QStringList titles;
    QStringList messages;
    QStringList confirmations;
};

// A store with an administrator signed in and the scripted platform, for the products screen.
struct ProductsScreenFixture {
    TempStoreDir dir;
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)};
    // Members are built in declaration order: the container opens inside dir, ctx refers into the
    // container, and env takes ctx. Moving these lines would use a directory or a container that
    // does not exist yet.
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    SessionStore session;
    ScriptedPlatform platform;
    AppEnvironment env{ctx};
    User* admin = nullptr;

    // The administrator is saved before it is made the current user, so a test begins with the
    // store holding no pending changes.
    ProductsScreenFixture()
    {
        env.setSession(&session);
        env.setFileDialogs(&platform);
        env.setMessagePresenter(&platform);
        admin = ctx.create<User>(QStringLiteral("Efua Boateng"), QStringLiteral("efua"), QStringLiteral("h"), QStringLiteral("s"),
                                 UserRole::admin);
        ctx.save();
        session.setCurrentUser(admin);
    }

    // No SKU, barcode or category, a selling price of twice the cost, and a reorder level of 5,
    // all saved at once. For example, cost 1 gives a selling price of 2.0, which the Nails tests
    // expect.
    Product* product(const QString& name, double cost = 0, double stock = 0, ProductType type = ProductType::inventory)
    {
        auto* p = ctx.create<Product>(QString(), QString(), name, nullptr, cost, cost * 2, 0.0, stock, 5.0, QString(), true, type,
                                      SellingUnit::each);
        ctx.save();
        return p;
    }

    // Every costChange movement in the store, for all products, in the order the fetch returns
    // them.
    std::vector<InventoryMovement*> costChanges()
    {
        return ctx.fetch(FetchDescriptor<InventoryMovement>{}.where(QStringLiteral("typeRaw"), Value(QStringLiteral("costChange"))));
    }

    // Lets the screen see what changed, as the next turn of the event loop would.
    void settle()
    {
        // Notifications are flushed before the event loop turns, so anything they post is handled
        // within this same call.
        ctx.flushChangeNotifications();
        QCoreApplication::processEvents();
    }

    template <class T> static T* find(const QObject* root, const QString& name) { return root->findChild<T*>(name); }
};

// Shows a widget as the active window so that keyboard focus, Return and Escape work.
inline void showAsActiveWindow(QWidget& w)
{
    // The result of the wait is ignored, so a window system that never activates the window does
    // not fail the test here.
    w.show();
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitForWindowActive(&w);
}
