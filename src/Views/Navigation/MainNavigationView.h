#pragma once

#include "Services/AppSection.h"

#include <QWidget>
#include <optional>
#include <vector>

class AppEnvironment;
class BackupRemindersModel;
class MainNavigationModel;
class POSActionBus;
class POSViewModel;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class SessionStore;

// The signed-in window: a sidebar of the sections the user may open, the user's name and role
// with Sign Out, and the selected section's screen beside it. The POS Workspace's screen lives
// as long as the navigation, so a sale in progress survives visits to other sections; every
// other section's screen is made afresh each time it is chosen.
class MainNavigationView : public QWidget {
    Q_OBJECT
public:
    MainNavigationView(AppEnvironment& environment, SessionStore& session, POSActionBus& actionBus, QWidget* parent = nullptr);

    std::optional<AppSection> selection() const { return m_selection; }
    // Shows the section once the shown screen is left (see MainNavigationModel); stays otherwise.
    void select(std::optional<AppSection> section);
    std::vector<AppSection> availableSections() const;
    // The widget showing the selected section's screen.
    QWidget* currentScreen() const;
    // Signs out once the shown screen is left; stays signed in otherwise.
    void signOut();

    // The sale being rung up lives here, so it survives switching sections and goes at sign-out.
    POSViewModel& posViewModel() const;

    // Area above the section's screen for the backup reminder banner; hidden while empty.
    QWidget* reminderArea() const { return m_reminderArea; }
    BackupRemindersModel& backupReminders() const { return *m_backupReminders; }

    // Text shown for a section whose screen is not there yet.
    static QString notBuiltMessage(AppSection section);

private:
    void rebuildSidebar();
    void refreshHeader();
    // Shows the backup reminders' banner while there are any; its room stays until another
    // screen is shown.
    void showReminderArea(bool anotherScreen);
    void showSelection();
    // The sidebar's current and highlighted row: the section on show.
    void highlightSelection();
    void onUserChanged();
    void onAccountsChanged(bool usersChanged);
    void onRequestedSection();
    void checkRoleChange();

    AppEnvironment& m_environment;
    SessionStore& m_session;
    POSActionBus& m_actionBus;
    MainNavigationModel* m_model;

    std::optional<AppSection> m_selection = AppSection::pos;
    enum class Role { none, cashier, admin };
    Role m_role = Role::none;
    bool m_rebuilding = false;

    QLabel* m_title;
    QListWidget* m_sections;
    QLabel* m_userName;
    QLabel* m_roleLabel;
    QPushButton* m_signOut;
    QWidget* m_reminderArea;
    BackupRemindersModel* m_backupReminders;
    QStackedWidget* m_detail;
    QWidget* m_posScreen = nullptr;
    QWidget* m_otherScreen = nullptr;
};
