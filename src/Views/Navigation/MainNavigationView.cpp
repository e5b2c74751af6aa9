/*
 * Builds the signed-in window as a splitter. One side is a sidebar with the business title, the
 * section list, a backup-in-progress label and the user footer with Sign Out. The other side is a
 * detail column with the backup reminder area above a stack of section screens. Every change of
 * section goes through select(), which asks MainNavigationModel::leaveSection first; when that
 * fails, the current screen stays and the list highlight is put back on it. m_rebuilding is raised
 * whenever this code changes the list's current row itself, so the list's signal does not re-enter
 * select(). Header and sidebar are redone on user, settings and account changes, and a role change
 * may move the selection.
 */
#include "Views/Navigation/MainNavigationView.h"

#include "Components/EmptyStateView.h"
#include "Components/SymbolIcons.h"
#include "Models/User.h"
#include "Services/AppEnvironment.h"
#include "Services/BackupProgress.h"
#include "Services/SessionStore.h"
#include "Services/POSActionBus.h"
#include "ViewModels/BackupRemindersModel.h"
#include "ViewModels/MainNavigationModel.h"
#include "Views/Navigation/BackupReminderBanner.h"
#include "ViewModels/POSViewModel.h"
#include "Views/Navigation/SectionScreens.h"
#include "Utilities/Brand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Each sidebar row stores its AppSection as an int under this role; the list handler and
// highlightSelection map rows back to sections through it.
constexpr int kSectionRole = Qt::UserRole + 1;

} // namespace

MainNavigationView::MainNavigationView(AppEnvironment& environment, SessionStore& session, POSActionBus& actionBus, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_actionBus(actionBus),
      m_model(new MainNavigationModel(environment, session, this))
{
    setObjectName(QStringLiteral("mainNavigationView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Neither side can be dragged down to nothing, and the sidebar is further held between 210 and
    // 280 pixels wide.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    // Sidebar
    auto* sidebar = new QWidget(split);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setMinimumWidth(210);
    sidebar->setMaximumWidth(280);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 12, 0, 0);
    side->setSpacing(6);
    m_title = new QLabel(sidebar);
    m_title->setObjectName(QStringLiteral("sidebarTitle"));
    // The business and user names are shown as typed, never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_title->setFont(titleFont);
    m_title->setContentsMargins(14, 0, 14, 4);
    m_title->setWordWrap(true);
    side->addWidget(m_title);

    m_sections = new QListWidget(sidebar);
    m_sections->setObjectName(QStringLiteral("sectionList"));
    m_sections->setFrameShape(QFrame::NoFrame);
    m_sections->setIconSize(QSize(20, 20));
    m_sections->setSpacing(1);
    m_sections->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sections->setAccessibleName(tr("Sections"));
    // Stretch 1 gives the list all spare height, which keeps the progress label and the user
    // footer at the bottom.
    side->addWidget(m_sections, 1);

    // A backup runs away from the window's thread; this says so from any section.
    auto* backingUp = new QLabel(BackupProgress::text(), sidebar);
    backingUp->setObjectName(QStringLiteral("backupProgressLabel"));
    backingUp->setContentsMargins(14, 0, 14, 0);
    backingUp->setForegroundRole(QPalette::PlaceholderText);
    // Reads isRunning afresh on each call. It runs once right away so the label starts in the
    // right state, then on every runningChanged; the label is the connection's context, so the
    // connection ends with it.
    const auto showProgress = [backingUp, &progress = m_environment.backupProgress()] { backingUp->setVisible(progress.isRunning()); };
    connect(&m_environment.backupProgress(), &BackupProgress::runningChanged, backingUp, showProgress);
    showProgress();
    side->addWidget(backingUp);

    auto* footer = new QFrame(sidebar);
    footer->setObjectName(QStringLiteral("userFooter"));
    footer->setFrameShape(QFrame::StyledPanel);
    auto* foot = new QHBoxLayout(footer);
    foot->setContentsMargins(12, 8, 12, 8);
    auto* who = new QVBoxLayout;
    who->setSpacing(0);
    m_userName = new QLabel(footer);
    m_userName->setObjectName(QStringLiteral("userNameLabel"));
    m_userName->setTextFormat(Qt::PlainText);
    // A long name wraps rather than being cut under the Sign Out button.
    m_userName->setWordWrap(true);
    QFont nameFont = m_userName->font();
    nameFont.setBold(true);
    m_userName->setFont(nameFont);
    m_roleLabel = new QLabel(footer);
    m_roleLabel->setObjectName(QStringLiteral("userRoleLabel"));
    m_roleLabel->setForegroundRole(QPalette::PlaceholderText);
    who->addWidget(m_userName);
    who->addWidget(m_roleLabel);
    foot->addLayout(who);
    foot->addStretch(1);
    m_signOut = new QPushButton(tr("Sign Out"), footer);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setAutoDefault(false);
    foot->addWidget(m_signOut);
    side->addWidget(footer);

    // Detail
    auto* detail = new QWidget(split);
    auto* detailStack = new QVBoxLayout(detail);
    detailStack->setContentsMargins(0, 0, 0, 0);
    detailStack->setSpacing(0);
    m_reminderArea = new QWidget(detail);
    m_reminderArea->setObjectName(QStringLiteral("backupReminderArea"));
    new QVBoxLayout(m_reminderArea);
    m_reminderArea->layout()->setContentsMargins(0, 0, 0, 0);
    // Worked out now, at every sign-in: the navigation is made afresh for each.
    m_backupReminders = new BackupRemindersModel(environment, session, this);
    auto* banner = new BackupReminderBanner(*m_backupReminders, m_reminderArea);
    m_reminderArea->layout()->addWidget(banner);
    // The banner's request goes through select(), so it too only changes section once the shown
    // screen is left.
    connect(banner, &BackupReminderBanner::settingsRequested, this, [this] { select(AppSection::settings); });
    // Reminders changing on the same screen pass false, so a banner that goes away keeps its room
    // (see showReminderArea).
    connect(m_backupReminders, &BackupRemindersModel::changed, this, [this] { showReminderArea(false); });
    showReminderArea(false);
    detailStack->addWidget(m_reminderArea);
    m_detail = new QStackedWidget(detail);
    m_detail->setObjectName(QStringLiteral("sectionStack"));
    detailStack->addWidget(m_detail, 1);

    split->addWidget(sidebar);
    split->addWidget(detail);
    // Only the detail side grows with the window; 230 and 900 are starting widths, and the sidebar
    // stays within its 210–280 range.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({230, 900});

    connect(m_sections, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // Skips rows made current by the code itself, and the null item reported when the list is
        // cleared.
        if (m_rebuilding || !item)
            return;
        select(AppSection(item->data(kSectionRole).toInt()));
    });
    connect(m_signOut, &QPushButton::clicked, this, &MainNavigationView::signOut);
    connect(&m_session, &SessionStore::currentUserChanged, this, &MainNavigationView::onUserChanged);
    // The title comes from the settings and the available sections are worked out from the
    // session, so both are redone.
    connect(&m_session, &SessionStore::settingsChanged, this, [this] {
        refreshHeader();
        rebuildSidebar();
    });
    connect(m_model, &MainNavigationModel::accountsChanged, this, &MainNavigationView::onAccountsChanged);
    connect(&m_actionBus, &POSActionBus::requestedSectionChanged, this, &MainNavigationView::onRequestedSection);

    const User* user = m_session.currentUser();
    // Worked out the same way as in checkRoleChange, so a later user change only moves the
    // selection when the role really differs.
    m_role = !user ? Role::none : (user->isAdmin() ? Role::admin : Role::cashier);
    refreshHeader();
    rebuildSidebar();
    // m_selection starts at POS, so the first screen shown is the workspace.
    showSelection();
    // Focusing the navigation puts the focus on the section list.
    setFocusProxy(m_sections);
}

POSViewModel& MainNavigationView::posViewModel() const { return m_model->posViewModel(); }

std::vector<AppSection> MainNavigationView::availableSections() const { return AppSections::availableSections(m_session); }

QString MainNavigationView::notBuiltMessage(AppSection section)
{
    // For a section titled X this gives "X isn't available in this version of" followed by the
    // product name and "yet".
    return tr("%1 isn't available in this version of %2 yet.").arg(AppSections::title(section), Brand::productName());
}

void MainNavigationView::refreshHeader()
{
    m_title->setText(AppSections::sidebarTitle(m_session.settings()));
    const User* user = m_session.currentUser();
    m_userName->setText(user ? user->name() : QString());
    m_roleLabel->setText(AppSections::roleLabel(user));
}

void MainNavigationView::rebuildSidebar()
{
    // Raised while the rows are destroyed and remade, so neither the clear nor setCurrentItem
    // triggers select(). When the selection is no longer among the available sections, no row is
    // current, but m_selection and its screen are left as they are.
    m_rebuilding = true;
    m_sections->clear();
    for (AppSection section : availableSections()) {
        auto* item = new QListWidgetItem(SymbolIcons::icon(AppSections::icon(section)), AppSections::title(section), m_sections);
        item->setData(kSectionRole, int(section));
        item->setData(Qt::AccessibleTextRole, AppSections::title(section));
        // Width 0 leaves the width to the list; every row is 32 pixels high.
        item->setSizeHint(QSize(0, 32));
        if (m_selection && *m_selection == section)
            m_sections->setCurrentItem(item);
    }
    m_rebuilding = false;
}

void MainNavigationView::select(std::optional<AppSection> section)
{
    // Reselecting the shown section does nothing, not even a leave attempt; an empty selection
    // compares equal only to another empty one.
    if (section == m_selection)
        return;
    // What was typed into the shown screen is saved first; when that fails the screen stays,
    // showing why.
    const bool left = m_model->leaveSection();
    // Example: on a screen whose edit cannot be saved, a click on another row gives left false.
    // m_selection stays, and the highlight returns to the shown section now and again once the
    // click has finished.
    if (left)
        m_selection = section;
    highlightSelection();
    if (left) {
        showSelection();
        return;
    }
    // A click goes on selecting the row it pressed once this returns: the highlight is put back
    // on the section on show after it.
    QMetaObject::invokeMethod(this, &MainNavigationView::highlightSelection, Qt::QueuedConnection);
}

void MainNavigationView::highlightSelection()
{
    // The current row and the highlighted one are the section on show, nothing else.
    m_rebuilding = true;
    // When m_selection is empty or matches no row, nothing ends up current or selected.
    QListWidgetItem* shown = nullptr;
    for (int i = 0; i < m_sections->count(); ++i) {
        QListWidgetItem* item = m_sections->item(i);
        if (m_selection && item->data(kSectionRole).toInt() == int(*m_selection))
            shown = item;
    }
    if (shown) {
        m_sections->setCurrentItem(shown, QItemSelectionModel::ClearAndSelect);
    } else {
        m_sections->setCurrentItem(nullptr);
        m_sections->clearSelection();
    }
    m_rebuilding = false;
}

void MainNavigationView::showReminderArea(bool anotherScreen)
{
    // Once on show, the banner keeps its room while the screen it came over stays: a backup made
    // or the banner closed leaves that screen's buttons and fields where they were. The next
    // screen starts without it.
    const bool shows = !m_backupReminders->reminders().empty();
    // With reminders present, retain is set true and the area shows. With none after a new screen
    // (anotherScreen true), retain is set false and the area collapses. With none on the same
    // screen the policy is left as it was, so a banner that was up hides but still holds its
    // height.
    QSizePolicy policy = m_reminderArea->sizePolicy();
    if (shows || anotherScreen)
        policy.setRetainSizeWhenHidden(shows);
    m_reminderArea->setSizePolicy(policy);
    m_reminderArea->setVisible(shows);
}

void MainNavigationView::showSelection()
{
    // Called with true so that height kept for the previous screen's banner is dropped before the
    // new screen appears.
    showReminderArea(true);
    // An empty selection still shows the workspace, with no row highlighted.
    const AppSection section = m_selection.value_or(AppSection::pos);
    const auto makeScreen = [this](AppSection s) -> QWidget* {
        QWidget* screen = SectionScreens::create(s, m_environment, m_session, m_actionBus, m_model->posViewModel());
        // An unregistered section gets an EmptyStateView with no parent; the stack adopts it on
        // addWidget.
        if (!screen)
            screen = new EmptyStateView(AppSections::icon(s), AppSections::title(s), notBuiltMessage(s));
        // Tags the screen with its section's raw value as a dynamic property.
        screen->setProperty("appSection", AppSections::rawValue(s));
        return screen;
    };

    if (m_otherScreen) {
        m_detail->removeWidget(m_otherScreen);
        // deleteLater waits for the event loop, so a call chain that started inside that screen
        // does not return into a deleted widget.
        m_otherScreen->deleteLater();
        m_otherScreen = nullptr;
    }
    if (section == AppSection::pos) {
        // The workspace screen is made once and kept in the stack for the navigation's whole life;
        // only other sections' screens are replaced.
        if (!m_posScreen) {
            m_posScreen = makeScreen(AppSection::pos);
            m_detail->addWidget(m_posScreen);
        }
        m_detail->setCurrentWidget(m_posScreen);
        return;
    }
    m_otherScreen = makeScreen(section);
    m_detail->addWidget(m_otherScreen);
    m_detail->setCurrentWidget(m_otherScreen);
}

QWidget* MainNavigationView::currentScreen() const { return m_detail->currentWidget(); }

// MainNavigationModel decides, by leaving the shown screen, whether the sign-out goes ahead.
void MainNavigationView::signOut() { m_model->signOut(m_session); }

void MainNavigationView::onUserChanged()
{
    refreshHeader();
    rebuildSidebar();
    // Runs after the rebuild so that select() finds the new user's rows when it highlights.
    checkRoleChange();
}

void MainNavigationView::onAccountsChanged(bool users)
{
    // The signed-in user's role or name, or the settings (business name, appointments), may
    // have been edited elsewhere.
    refreshHeader();
    rebuildSidebar();
    // Only account edits can change the role; settings-only changes just redraw.
    if (users)
        checkRoleChange();
}

void MainNavigationView::checkRoleChange()
{
    const User* user = m_session.currentUser();
    const Role role = !user ? Role::none : (user->isAdmin() ? Role::admin : Role::cashier);
    if (role == m_role)
        return;
    // The new role is kept even if select() below cannot leave the current screen, so the same
    // change is not acted on twice.
    m_role = role;
    // AppSections::selectionAfterRoleChange picks what the new user should see; when it matches
    // the current selection nothing moves.
    const auto next = AppSections::selectionAfterRoleChange(m_selection, user);
    if (next != m_selection)
        select(next);
}

void MainNavigationView::onRequestedSection()
{
    // The bus signals on every change of its request, including when it is cleared; an empty
    // request is ignored.
    if (!m_actionBus.requestedSection())
        return;
    // AppSections::takeRequestedSection works the section out from the bus and the session;
    // select() runs only when it yields one.
    if (const auto section = AppSections::takeRequestedSection(m_actionBus, m_session))
        select(*section);
}
