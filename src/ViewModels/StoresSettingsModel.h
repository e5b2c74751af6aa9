#pragma once

#include "Services/MarketInfo.h"

#include <QObject>
#include <QString>
#include <vector>

class AppEnvironment;

// The "Stores" section of the settings: the stores of this computer in registry order with the
// open one marked, switching to another (the application restarts into it) and a new store.
class StoresSettingsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kCaption =
        QStringLiteral("Each store is a completely separate business with its own products, sales, and logins. Switching restarts the app.");

    struct Row {
        MarketInfo market;
        // The active store of the registry.
        bool isOpen = false;
    };

    explicit StoresSettingsModel(AppEnvironment& environment, QObject* parent = nullptr);

    // Read from the registry at every call: a store added meanwhile shows up.
    std::vector<Row> rows() const;
    // Makes the store the active one and relaunches, once the shown screen is left (its typed
    // edits saved); the open one, or a caller who is not an administrator, does nothing.
    void switchTo(const MarketInfo& market);
    // The same for the File menu's Switch Store.
    static void switchStore(AppEnvironment& environment, const MarketInfo& market);
    // Leaves the shown screen, makes the store the one that opens next and relaunches. When the
    // choice cannot be saved, the message says why ("Couldn't Switch Store") and the application
    // stays in this store; false then, and when the screen could not be left.
    static bool activateAndRelaunch(AppEnvironment& environment, const MarketInfo& market);
    // Asks the shell for the new-store sheet.
    void newStore();

signals:
    // A store was added (the action bus said so): rows() has it.
    void rowsChanged();

private:
    AppEnvironment& m_environment;
};
