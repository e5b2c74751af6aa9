#pragma once

#include <QObject>

class AppEnvironment;
class POSActionBus;
class QAction;
class QMenu;
class QMenuBar;
class SessionStore;
struct MarketInfo;

// The application menu's store and sale commands. They reach the screens only through the
// action bus; a command is enabled only while someone serves it (and, for the store commands,
// while an administrator is signed in).
class AppCommands : public QObject {
    Q_OBJECT
public:
    AppCommands(QMenuBar& menuBar, AppEnvironment& environment, SessionStore& session, POSActionBus& actionBus,
                QObject* parent = nullptr);

    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* saleMenu() const { return m_saleMenu; }
    QAction* accountingExportAction() const { return m_accountingExport; }
    QMenu* switchStoreMenu() const { return m_switchMenu; }

    // Marks the store active and relaunches, unless it already is the active one.
    void switchTo(const MarketInfo& market);

    // Re-reads the session, the bus and the registry; the menus call this before they open.
    void refresh();

private:
    void rebuildSwitchMenu();
    bool storeHasNoUsers() const;

    AppEnvironment& m_environment;
    SessionStore& m_session;
    POSActionBus& m_actionBus;

    QMenu* m_fileMenu;
    QMenu* m_saleMenu;
    QMenu* m_switchMenu;
    QAction* m_switchMenuAction;
    QAction* m_newStore;
    QAction* m_backUpNow;
    QAction* m_restore;
    QAction* m_accountingExport;
    QAction* m_newSale;
    QAction* m_findProduct;
    QAction* m_saleDiscount;
    QAction* m_completeSale;
    QAction* m_holdSale;
    QAction* m_recallSale;
    QAction* m_printReceipt;
};
