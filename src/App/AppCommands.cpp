/*
 * Builds the File and Sale menus on the given menu bar and keeps their enabled state in step with
 * the session, the action bus and the store registry. Each command reaches the screens only by
 * running a callback it reads from the bus when triggered; refresh() enables a command only while
 * the bus holds a callback for it and, where required, an administrator is signed in. refresh()
 * runs at construction, whenever either menu is about to open, and when the signed-in user, the
 * bus's callbacks or workspace, or the store's users change, and each time it rebuilds the Switch
 * Store submenu. Accounting Export and switching store check the session again when triggered, not
 * only when enabled.
 */
#include "App/AppCommands.h"

#include "Components/MnemonicText.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/MarketRegistry.h"
#include "Services/PlatformServices.h"
#include "Services/SessionStore.h"
#include "Services/POSActionBus.h"
#include "ViewModels/StoresSettingsModel.h"
#include "Views/Navigation/RootView.h"
#include "Views/Reports/AccountingExportSheet.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

AppCommands::AppCommands(QMenuBar& menuBar, AppEnvironment& environment, SessionStore& session, POSActionBus& actionBus,
                         QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session), m_actionBus(actionBus)
{
    // File: the store commands.
    m_fileMenu = menuBar.addMenu(tr("&File"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    m_newStore = m_fileMenu->addAction(tr("New Store\u2026"));
    m_newStore->setObjectName(QStringLiteral("newStoreAction"));
    m_switchMenu = new QMenu(tr("Switch Store"), m_fileMenu);
    m_switchMenu->setObjectName(QStringLiteral("switchStoreMenu"));
    m_switchMenuAction = m_fileMenu->addMenu(m_switchMenu);
    m_switchMenuAction->setObjectName(QStringLiteral("switchStoreAction"));
    m_fileMenu->addSeparator();
    m_backUpNow = m_fileMenu->addAction(tr("Back Up Now"));
    m_backUpNow->setObjectName(QStringLiteral("backUpNowAction"));
    m_restore = m_fileMenu->addAction(tr("Restore from Backup\u2026"));
    m_restore->setObjectName(QStringLiteral("restoreFromBackupAction"));
    m_fileMenu->addSeparator();
    m_accountingExport = m_fileMenu->addAction(tr("Accounting Export\u2026"));
    m_accountingExport->setObjectName(QStringLiteral("accountingExportAction"));
    m_fileMenu->addSeparator();
    QAction* quit = m_fileMenu->addAction(tr("Quit"));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);

    // New Store only asks the bus to show its sheet; whether a sheet exists to show is checked in
    // refresh().
    connect(m_newStore, &QAction::triggered, this, [this] { m_actionBus.setShowNewMarketSheet(true); });
    // The callback is read from the bus at trigger time, so the one run is whatever the bus holds
    // now.
    connect(m_backUpNow, &QAction::triggered, this, [this] { POSActionBus::run(m_actionBus.backUpNow()); });
    connect(m_restore, &QAction::triggered, this, [this] { POSActionBus::run(m_actionBus.restoreFromBackup()); });
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    // The menu bar is held through a QPointer because this connection can outlive it; once it is
    // gone the sheet is presented with no parent window.
    connect(m_accountingExport, &QAction::triggered, this, [this, bar = QPointer<QMenuBar>(&menuBar)] {
        // Rechecked at trigger time, so an action still enabled from before a sign-out does
        // nothing.
        if (m_session.isAdmin())
            AccountingExportSheet::present(m_environment, bar ? bar->window() : nullptr);
    });

    // Sale: the point-of-sale workspace's commands.
    m_saleMenu = menuBar.addMenu(tr("&Sale"));
    m_saleMenu->setObjectName(QStringLiteral("saleMenu"));
    // Builds one Sale action from a pointer to a bus getter, so each trigger reads the bus's
    // current callback instead of one captured now. The application-wide shortcut context makes
    // the keys work from any window of the application.
    const auto saleAction = [this](const QString& title, const char* name, QList<QKeySequence> keys,
                                   const POSActionBus::Callback& (POSActionBus::*callback)() const) {
        QAction* a = m_saleMenu->addAction(title);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::ApplicationShortcut);
        connect(a, &QAction::triggered, this, [this, callback] { POSActionBus::run((m_actionBus.*callback)()); });
        return a;
    };
    m_newSale = saleAction(tr("New Sale"), "newSaleAction", {QKeySequence(Qt::CTRL | Qt::Key_N)}, &POSActionBus::newSale);
    m_findProduct = saleAction(tr("Find Product"), "findProductAction", {QKeySequence(Qt::CTRL | Qt::Key_F)}, &POSActionBus::findProduct);
    m_saleDiscount = saleAction(tr("Sale Discount\u2026"), "saleDiscountAction", {QKeySequence(Qt::CTRL | Qt::Key_D)},
                                &POSActionBus::saleDiscount);
    m_saleMenu->addSeparator();
    // Two sequences because Return on the main keyboard and Enter on the keypad are distinct keys.
    m_completeSale = saleAction(tr("Complete Sale"), "completeSaleAction",
                                {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                                &POSActionBus::completeSale);
    m_holdSale = saleAction(tr("Hold Sale"), "holdSaleAction", {QKeySequence(Qt::CTRL | Qt::Key_H)}, &POSActionBus::holdSale);
    m_recallSale = saleAction(tr("Recall Held Sale"), "recallSaleAction", {QKeySequence(Qt::CTRL | Qt::Key_R)}, &POSActionBus::recallSale);
    m_printReceipt = saleAction(tr("Print Last Receipt"), "printLastReceiptAction", {QKeySequence(Qt::CTRL | Qt::Key_P)},
                                &POSActionBus::printReceipt);

    // Refreshing on aboutToShow keeps states with no signal here, such as
    // RootView::hasNewMarketSheet() and the registry's stores, current when the menu opens.
    connect(m_fileMenu, &QMenu::aboutToShow, this, &AppCommands::refresh);
    connect(m_saleMenu, &QMenu::aboutToShow, this, &AppCommands::refresh);
    connect(&m_session, &SessionStore::currentUserChanged, this, &AppCommands::refresh);
    connect(&m_actionBus, &POSActionBus::saleCallbacksChanged, this, &AppCommands::refresh);
    connect(&m_actionBus, &POSActionBus::backupCallbacksChanged, this, &AppCommands::refresh);
    connect(&m_actionBus, &POSActionBus::isPOSWorkspaceActiveChanged, this, &AppCommands::refresh);
    // Only changes touching the User entity matter here, because storeHasNoUsers() decides whether
    // Restore is open without an administrator.
    connect(&m_environment.modelContext(), &ModelContext::didChange, this, [this](const QStringList& types) {
        if (types.contains(User::entityDescriptor().name))
            refresh();
    });
    // Sets the first states, since no signal has fired yet.
    refresh();
}

// Counts the store's users on every refresh; zero means the store is still at its first run.
bool AppCommands::storeHasNoUsers() const { return m_environment.modelContext().count<User>() == 0; }

void AppCommands::refresh()
{
    const bool admin = m_session.isAdmin();
    // Store-level commands belong to an administrator; restoring is also open on the first-run
    // screen of a store without accounts.
    m_newStore->setEnabled(admin && RootView::hasNewMarketSheet());
    m_backUpNow->setEnabled(admin && bool(m_actionBus.backUpNow()));
    // Example: with nobody signed in and a store without users, Restore is enabled whenever the
    // bus has a restore callback; once one user exists, only an administrator enables it.
    m_restore->setEnabled(bool(m_actionBus.restoreFromBackup()) && (admin || storeHasNoUsers()));
    m_accountingExport->setEnabled(admin);
    rebuildSwitchMenu();

    // Sale commands: only while the workspace is on screen, and only those it serves.
    const bool active = m_actionBus.isPOSWorkspaceActive();
    // Each sale command needs both the workspace on screen and a callback for it; a callback alone
    // does not enable it.
    m_newSale->setEnabled(active && bool(m_actionBus.newSale()));
    m_findProduct->setEnabled(active && bool(m_actionBus.findProduct()));
    m_saleDiscount->setEnabled(active && bool(m_actionBus.saleDiscount()));
    m_completeSale->setEnabled(active && bool(m_actionBus.completeSale()));
    m_holdSale->setEnabled(active && bool(m_actionBus.holdSale()));
    m_recallSale->setEnabled(active && bool(m_actionBus.recallSale()));
    m_printReceipt->setEnabled(active && bool(m_actionBus.printReceipt()));
}

void AppCommands::rebuildSwitchMenu()
{
    // Cleared and refilled on each refresh; clear() deletes the actions the menu owns, which also
    // drops their connections to switchTo.
    m_switchMenu->clear();
    MarketRegistry& registry = m_environment.marketRegistry();
    const std::vector<MarketInfo> markets = registry.allMarkets();
    const auto activeID = registry.activeMarketID();
    // Hidden with fewer than two stores, since there is nothing to switch to; disabled without an
    // administrator or a relauncher, because switching relaunches the application.
    m_switchMenuAction->setVisible(markets.size() >= 2);
    m_switchMenuAction->setEnabled(m_session.isAdmin() && m_environment.relauncher());
    for (const MarketInfo& market : markets) {
        QAction* item = m_switchMenu->addAction(MnemonicText::literal(market.name));
        item->setObjectName(QStringLiteral("switchStore_") + MarketInfo::idText(market.id));
        item->setCheckable(true);
        // Checked only when the registry names an active store and it is this one; with none
        // active, every item is unchecked.
        item->setChecked(activeID && *activeID == market.id);
        // The market is captured by value, so the lambda does not depend on the local markets
        // vector, which ends with this call.
        connect(item, &QAction::triggered, this, [this, market] { switchTo(market); });
    }
}

void AppCommands::switchTo(const MarketInfo& market)
{
    // Rechecked here because switchTo is public and can be called without going through the menu
    // item's enabled state.
    if (m_session.isAdmin())
        StoresSettingsModel::switchStore(m_environment, market);
}
