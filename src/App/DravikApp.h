#pragma once

#include "App/DesktopDocumentPrinter.h"
#include "App/DesktopPlatformServices.h"
#include "Services/AppStartup.h"
#include "Services/SessionStore.h"
#include "Services/SystemPrinterDirectory.h"
#include "Services/XdgMessageHandOver.h"
#include "Services/POSActionBus.h"
#include "Services/TaskRunner.h"

#include <QObject>
#include <memory>

class AppCommands;
class QAbstractNativeEventFilter;
class AppEnvironment;
class MarketRegistry;
class QMainWindow;
class RootView;

// The running application: one store opened from the registry for the life of the process,
// its environment, the session, the action bus and the one main window with the menus.
class DravikApp : public QObject {
    Q_OBJECT
public:
    // Opens the active store (registering "Default Market" on a first launch), runs its
    // maintenance and builds the window. Throws StartupError when the store cannot be opened.
    explicit DravikApp(std::shared_ptr<MarketRegistry> registry = nullptr, QObject* parent = nullptr);
    ~DravikApp() override;

    QMainWindow& window() const { return *m_window; }
    RootView& rootView() const { return *m_rootView; }
    AppCommands& commands() const { return *m_commands; }
    AppEnvironment& environment() const { return *m_environment; }
    SessionStore& session() { return m_session; }
    POSActionBus& actionBus() { return m_actionBus; }
    DesktopPlatformServices& platformServices() { return m_platform; }
    const AppStartup::OpenedStore& store() const { return m_store; }

    void show();
    // Returns once no backup is under way (the window was closed some other way, or a relaunch
    // quit the event loop), however often the application is asked to end meanwhile.
    void waitForBackup();

    // Ends as Quit does when nobody can be asked (a signal, the window destroyed from outside):
    // what was typed into the screens is saved, and a value refused where it was typed is logged
    // and put back, so the other fields of its record are saved; then the window closes (once a
    // backup under way has ended) and the event loop ends, so the jobs for the printing system are
    // dropped and the store let go as after Quit. `why` goes to the log.
    void endFromOutside(const QString& why);
    bool isEnding() const { return m_ending; }
    // From here on the application is ending for good (see NestedLoop::setEnding): an outcome
    // that comes later (a backup's, a print's) goes to the log, nobody is asked.
    void beginEnding();

protected:
    // Closing waits for a backup under way, and stays when the shown screen cannot be left.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Saves what was typed into the shown screen (see EditsInPlace); false when that failed.
    bool leaveScreens();
    // For an end nobody can be asked about: every screen saves what was typed, whatever another
    // refused; each value a field refused is put back and goes to the log with its record, field
    // and text, and each screen that still could not save, with what it says about it.
    void saveTypedForEnd(const QString& why);

    std::shared_ptr<MarketRegistry> m_registry;
    AppStartup::OpenedStore m_store;
    // Sign-in hashing and imports run here, away from the window's thread.
    ThreadPoolTaskRunner m_taskRunner;
    // Print jobs and drawer kicks, one at a time, off the shared pool.
    SerialTaskRunner m_deviceJobRunner;
    std::unique_ptr<AppEnvironment> m_environment;
    SessionStore m_session;
    POSActionBus m_actionBus;
    DesktopPlatformServices m_platform;
    SystemPrinterDirectory m_printers;
    DesktopDocumentPrinter m_documentPrinter;
    XdgMessageHandOver m_messageHandOver;
    std::unique_ptr<QMainWindow> m_window;
    RootView* m_rootView = nullptr;
    AppCommands* m_commands = nullptr;
    bool m_closeAfterBackup = false;
    bool m_ending = false;
    // Ending only because the window was asked to close while a backup ran: taken back if the
    // window stays after all.
    bool m_endingUntilClosed = false;
    // Tells when the window system destroyed the window behind the application's back.
    std::unique_ptr<QAbstractNativeEventFilter> m_windowGone;
};
