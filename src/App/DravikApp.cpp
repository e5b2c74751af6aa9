#include "App/DravikApp.h"

#include "App/AppCommands.h"
#include "App/AppIcon.h"
#include "Components/UiLog.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/BackupActions.h"
#include "Services/BackupProgress.h"
#include "Services/EditsInPlace.h"
#include "Services/MarketRegistry.h"
#include "Services/PlatformServices.h"
#include "Services/StoreMaintenance.h"
#include "Views/Navigation/BuiltSections.h"
#include "Views/Navigation/RootView.h"
#include "Utilities/Brand.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <utility>

DravikApp::DravikApp(std::shared_ptr<MarketRegistry> registry, QObject* parent)
    : QObject(parent), m_registry(registry ? std::move(registry) : std::make_shared<MarketRegistry>())
{
    m_store = AppStartup::openActiveStore(*m_registry, &StoreMaintenance::run);
    m_environment = AppStartup::buildEnvironment(m_store.container->mainContext());
    m_environment->setMarketRegistry(m_registry);
    m_environment->setSession(&m_session);
    m_environment->setActionBus(&m_actionBus);
    m_environment->setFileDialogs(&m_platform);
    m_environment->setMessagePresenter(&m_platform);
    m_environment->setUrlOpener(&m_platform);
    m_environment->setRelauncher(&m_platform);
    m_environment->setPrinterDirectory(&m_printers);
    m_environment->setDocumentPrinter(&m_documentPrinter);
    m_environment->setMessageHandOver(&m_messageHandOver);
    m_environment->setTaskRunner(&m_taskRunner);
    m_environment->setDeviceJobRunner(&m_deviceJobRunner);
    m_environment->setAlertPresenter(&m_platform);
    m_environment->setOpenStore(m_store.market, m_store.path);
    // What backups and restores that were stopped (a crash, a kill) left behind.
    BackupActions::removeLeftovers(*m_environment);

    registerBuiltSections();

    m_window = std::make_unique<QMainWindow>();
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(Brand::productName());
    m_window->setWindowIcon(AppIcon::icon());
    m_window->setMinimumSize(1100, 720);
    m_window->resize(1280, 800);
    m_platform.setParentWindow(m_window.get());
    m_documentPrinter.setParentWindow(m_window.get());
    m_documentPrinter.setPrinterList(&m_printers, &m_deviceJobRunner);
    m_documentPrinter.setSettings(&m_registry->settings());

    m_commands = new AppCommands(*m_window->menuBar(), *m_environment, m_session, m_actionBus, this);
    m_rootView = new RootView(*m_environment, m_session, m_actionBus, m_window.get());
    m_window->setCentralWidget(m_rootView);

    // Closing waits for a backup under way; the window closes once it has ended.
    m_window->installEventFilter(this);
    connect(&m_environment->backupProgress(), &BackupProgress::runningChanged, this, [this](bool running) {
        if (!running && std::exchange(m_closeAfterBackup, false))
            m_window->close();
    });
}

bool DravikApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        if (m_environment->backupProgress().isRunning()) {
            event->ignore();
            m_closeAfterBackup = true;
            return true;
        }
        // What was typed into the shown screen is saved while the store is open; when that fails
        // the window stays, showing why.
        if (!leaveScreens()) {
            qCInfo(lcUi) << "The window stays open: what was typed into the shown screen could not be saved";
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool DravikApp::leaveScreens()
{
    // The field being typed in hands its text over first, as when the person clicks elsewhere.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (focused && focused->window() == m_window.get())
        focused->clearFocus();
    if (m_environment->editsInPlace().leave())
        return true;
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return false;
}

void DravikApp::waitForBackup()
{
    BackupProgress& progress = m_environment->backupProgress();
    if (!progress.isRunning())
        return;
    QEventLoop loop;
    connect(&progress, &BackupProgress::runningChanged, &loop, [&loop](bool running) {
        if (!running)
            loop.quit();
    });
    loop.exec();
}

DravikApp::~DravikApp()
{
    // Quitting, switching store and relaunching all end here: print and drawer jobs not yet
    // started are dropped and a print client under way is ended, so a printing system that does
    // not answer never keeps the store open after the window has closed.
    m_deviceJobRunner.shutDown();
    // The window and the menus refer to the environment and the session: they go first. The
    // window is put away whole first: a field that takes what was typed into it as it loses the
    // keyboard must not redraw its screen in a window half taken apart.
    m_window->hide();
    delete m_commands;
    m_commands = nullptr;
    m_window.reset();
}

void DravikApp::show()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Maintenance that could not finish is said once, after the window is up; the store is open.
    if (!m_store.maintenanceProblem.isEmpty()) {
        const QString text = std::exchange(m_store.maintenanceProblem, QString());
        QTimer::singleShot(0, this, [this, text] {
            if (MessagePresenter* presenter = m_environment->messagePresenter())
                presenter->showMessage(AppStartup::maintenanceProblemTitle(), text);
        });
    }
}
