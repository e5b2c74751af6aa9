#include "App/DravikApp.h"

#include "App/AppCommands.h"
#include "App/AppIcon.h"
#include "Components/NestedLoop.h"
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
#include "Components/MessageLabel.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <cstring>
#include <utility>

namespace {

// The X server's word that a window is gone (DestroyNotify), for the application's own window: a
// window manager or another program destroyed it, and nothing else would tell the application,
// which would go on without a window, holding the store.
class WindowDestroyedFilter final : public QAbstractNativeEventFilter {
public:
    // `gone` is told in `context`'s time: a notice still waiting when it goes is dropped.
    WindowDestroyedFilter(const QWidget& window, QObject& context, std::function<void()> gone)
        : m_window(window), m_context(context), m_gone(std::move(gone))
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        // xcb_destroy_notify_event_t: the type's byte, a pad byte, the sequence, the window the
        // event came to, then the window destroyed.
        constexpr quint8 kDestroyNotify = 17;
        const auto* bytes = static_cast<const unsigned char*>(message);
        if ((bytes[0] & 0x7f) != kDestroyNotify || m_window.internalWinId() == 0)
            return false;
        quint32 destroyed = 0;
        std::memcpy(&destroyed, bytes + 8, sizeof destroyed);
        if (destroyed != quint32(m_window.internalWinId()))
            return false;
        // Told from the event loop: the window system's event is finished with first.
        QTimer::singleShot(0, &m_context, m_gone);
        return false;
    }

private:
    const QWidget& m_window;
    QObject& m_context;
    std::function<void()> m_gone;
};

} // namespace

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
    m_documentPrinter.setFileDialogs(m_environment->fileDialogs());

    m_commands = new AppCommands(*m_window->menuBar(), *m_environment, m_session, m_actionBus, this);
    m_rootView = new RootView(*m_environment, m_session, m_actionBus, m_window.get());
    m_window->setCentralWidget(m_rootView);

    // Closing waits for a backup under way; the window closes once it has ended.
    m_window->installEventFilter(this);
    connect(&m_environment->backupProgress(), &BackupProgress::runningChanged, this, [this](bool running) {
        if (!running && std::exchange(m_closeAfterBackup, false))
            m_window->close();
    });

    // The session's end (a logout) may be followed by nothing but a kill: what was typed is saved
    // when the session manager asks, and again as the event loop ends, however it was ended.
    // The logout may still be cancelled, so this is not yet the end: dialogs still open.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        saveTypedForEnd(QStringLiteral("the session is ending"));
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        beginEnding();
        if (!m_ending)
            saveTypedForEnd(QStringLiteral("the application is quitting"));
    });
    m_windowGone = std::make_unique<WindowDestroyedFilter>(*m_window, *this, [this] {
        endFromOutside(QStringLiteral("the window was destroyed from outside the application"));
    });
    QCoreApplication::instance()->installNativeEventFilter(m_windowGone.get());
}

bool DravikApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        if (m_environment->backupProgress().isRunning()) {
            event->ignore();
            m_closeAfterBackup = true;
            // Asked to close: nobody waits for the backup's outcome in a dialog. Taken back should
            // the window stay after all (below).
            if (!NestedLoop::isEnding()) {
                NestedLoop::setEnding(true);
                m_endingUntilClosed = true;
            }
            return true;
        }
        // Ending from outside has saved what it could already; nobody is there to stay for.
        if (m_ending)
            return QObject::eventFilter(watched, event);
        // What was typed into the shown screen is saved while the store is open; when that fails
        // the window stays, showing why.
        if (!leaveScreens()) {
            qCInfo(lcUi) << "The window stays open: what was typed into the shown screen could not be saved";
            if (std::exchange(m_endingUntilClosed, false))
                NestedLoop::setEnding(false);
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
    // A refused value's field took the keyboard; otherwise it goes back where it was.
    if (focused && !QApplication::focusWidget())
        focused->setFocus(Qt::OtherFocusReason);
    return false;
}

void DravikApp::saveTypedForEnd(const QString& why)
{
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == m_window.get())
        focused->clearFocus();
    // A value a field refused is put back and told here, so the rest of what was typed is saved.
    const EditsInPlace::Ending ending = m_environment->editsInPlace().leaveEach();
    for (const EditsInPlace::Dropped& dropped : ending.dropped)
        qCWarning(lcUi).noquote() << dropped.logLine(why);
    const int refused = ending.refused;
    if (refused == 0)
        return;
    QStringList said;
    for (const MessageLabel* label : m_window->findChildren<MessageLabel*>())
        if (label->isVisible() && !label->message().isEmpty())
            said << label->message();
    qCWarning(lcUi).noquote() << QStringLiteral("What was typed into %1 screen(s) was refused and is not saved, as %2 and nobody can be asked: %3")
                                     .arg(refused)
                                     .arg(why, said.isEmpty() ? QStringLiteral("(no message shown)") : said.join(QStringLiteral("; ")));
}

void DravikApp::endFromOutside(const QString& why)
{
    beginEnding();
    if (std::exchange(m_ending, true)) {
        qCInfo(lcUi).noquote() << "Already ending; also" << why;
        return;
    }
    qCInfo(lcUi).noquote() << "Ending as Quit does:" << why;
    saveTypedForEnd(why);
    // A backup under way keeps the window until it has ended (see eventFilter); main waits for it.
    m_window->close();
    QCoreApplication::exit(0);
}

void DravikApp::beginEnding()
{
    NestedLoop::setEnding(true);
    m_endingUntilClosed = false;
}

void DravikApp::waitForBackup()
{
    // A request to end that comes meanwhile (a signal) does not end this wait: the backup is
    // finished first.
    const BackupProgress& progress = m_environment->backupProgress();
    NestedLoop::runUntil([&progress] { return !progress.isRunning(); });
}

DravikApp::~DravikApp()
{
    QCoreApplication::instance()->removeNativeEventFilter(m_windowGone.get());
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
    NestedLoop::setEnding(false);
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
