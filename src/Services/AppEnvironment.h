#pragma once

#include "Services/AuthServicing.h"
#include "Services/InventoryServicing.h"

#include <memory>

class AppRelauncher;
class AppSettings;
class FileDialogs;
class MarketRegistry;
class MessagePresenter;
class ModelContext;
class POSActionBus;
class SessionStore;
class UrlOpener;

// The service container of the open store: every service works on the one context. The
// outside-effect interfaces, the session and the action bus are set by the application (or a
// test) and are not owned here; each may be absent.
class AppEnvironment {
public:
    // An absent substitute means the standard implementation.
    explicit AppEnvironment(ModelContext& modelContext, std::unique_ptr<AuthServicing> authService = nullptr,
                            std::unique_ptr<InventoryServicing> inventoryService = nullptr);
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    ModelContext& modelContext() const { return m_modelContext; }
    AuthServicing& authService() const { return *m_authService; }
    InventoryServicing& inventoryService() const { return *m_inventoryService; }

    // The settings record: the first one, or a new one with the defaults (a failed save of the
    // new record is ignored; it stays in the context).
    AppSettings* loadOrCreateSettings();

    // The store registry; a standard one unless one was set.
    MarketRegistry& marketRegistry();
    void setMarketRegistry(std::shared_ptr<MarketRegistry> registry);

    FileDialogs* fileDialogs() const { return m_fileDialogs; }
    void setFileDialogs(FileDialogs* d) { m_fileDialogs = d; }
    MessagePresenter* messagePresenter() const { return m_messagePresenter; }
    void setMessagePresenter(MessagePresenter* p) { m_messagePresenter = p; }
    UrlOpener* urlOpener() const { return m_urlOpener; }
    void setUrlOpener(UrlOpener* o) { m_urlOpener = o; }
    AppRelauncher* relauncher() const { return m_relauncher; }
    void setRelauncher(AppRelauncher* r) { m_relauncher = r; }

    SessionStore* session() const { return m_session; }
    void setSession(SessionStore* s) { m_session = s; }
    POSActionBus* actionBus() const { return m_actionBus; }
    void setActionBus(POSActionBus* b) { m_actionBus = b; }

private:
    ModelContext& m_modelContext;
    std::unique_ptr<InventoryServicing> m_inventoryService;
    std::unique_ptr<AuthServicing> m_authService;
    std::shared_ptr<MarketRegistry> m_marketRegistry;

    FileDialogs* m_fileDialogs = nullptr;
    MessagePresenter* m_messagePresenter = nullptr;
    UrlOpener* m_urlOpener = nullptr;
    AppRelauncher* m_relauncher = nullptr;
    SessionStore* m_session = nullptr;
    POSActionBus* m_actionBus = nullptr;
};
