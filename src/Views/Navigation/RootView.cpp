#include "Views/Navigation/RootView.h"

#include "Services/AppEnvironment.h"
#include "Services/AppStartup.h"
#include "Services/BackupActions.h"
#include "Services/BackupProgress.h"
#include "Services/PlatformServices.h"
#include "Services/SessionStore.h"
#include "Services/POSActionBus.h"
#include "Views/Login/LoginView.h"
#include "Views/Navigation/FirstRunSetupView.h"
#include "Views/Navigation/MainNavigationView.h"

#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>

namespace {

RootView::SheetFactory& sheetFactory()
{
    static RootView::SheetFactory factory;
    return factory;
}

} // namespace

void RootView::setNewMarketSheetFactory(SheetFactory factory) { sheetFactory() = std::move(factory); }

bool RootView::hasNewMarketSheet() { return bool(sheetFactory()); }

RootView::RootView(AppEnvironment& environment, SessionStore& session, POSActionBus& actionBus, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_actionBus(actionBus),
      m_model(new RootScreenModel(environment.modelContext(), session, this))
{
    setObjectName(QStringLiteral("rootView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    connect(m_model, &RootScreenModel::screenMayHaveChanged, this, [this] { chooseScreen(); });
    connect(&m_actionBus, &POSActionBus::showNewMarketSheetChanged, this, &RootView::onShowNewMarketSheet);
    // The store commands of the menu: backing up is an administrator's; restoring is also open
    // while the store has no account (first-run setup), which the flow checks itself.
    m_actionBus.setBackUpNow([this] {
        // One press, one backup: while one is under way the screens say so, and the press does nothing.
        if (m_session.isAdmin() && !m_environment.backupProgress().isRunning())
            BackupActions::backUpNow(m_environment, true, true);
    });
    m_actionBus.setRestoreFromBackup([this] { BackupActions::restore(m_environment); });
    chooseScreen(true);
}

RootView::~RootView()
{
    m_actionBus.setBackUpNow({});
    m_actionBus.setRestoreFromBackup({});
}

void RootView::chooseScreen(bool force)
{
    const RootScreen next = m_model->screen();
    if (!force && next == m_screen && m_content)
        return;
    m_screen = next;

    QWidget* old = m_content;
    switch (next) {
    case RootScreen::firstRun: m_content = new FirstRunSetupView(&m_environment, m_session, &m_actionBus, this); break;
    case RootScreen::signIn: m_content = new LoginView(&m_environment, m_session, this); break;
    case RootScreen::mainNavigation: m_content = new MainNavigationView(m_environment, m_session, m_actionBus, this); break;
    }
    layout()->addWidget(m_content);
    if (old) {
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_content->show();
    // A screen that put the focus into its first field when it came on screen keeps it there.
    if (!m_content->focusWidget())
        m_content->setFocus(Qt::OtherFocusReason);
    emit screenChanged(next);
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the window comes on screen: the settings record and the open till shift. A store
    // that cannot be read is said so once the window is up.
    if (auto problem = AppStartup::rootAppeared(m_environment, m_session)) {
        QTimer::singleShot(0, this, [this, text = *problem] {
            if (MessagePresenter* presenter = m_environment.messagePresenter())
                presenter->showMessage(QStringLiteral("Merovant"), text);
        });
    }
}

void RootView::onShowNewMarketSheet(bool show)
{
    if (!show || m_sheet)
        return;
    // Making a store is an administrator's command, whoever asks for the sheet.
    if (!sheetFactory() || !m_session.isAdmin()) {
        m_actionBus.setShowNewMarketSheet(false);
        return;
    }
    m_sheet = sheetFactory()(m_environment, this);
    if (!m_sheet) {
        m_actionBus.setShowNewMarketSheet(false);
        return;
    }
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_sheet = nullptr;
        m_actionBus.setShowNewMarketSheet(false);
    });
    m_sheet->open();
}
