#pragma once

#include <QWidget>
#include <functional>

class AppEnvironment;
class AppSettings;
class EmptyStateView;
class POSActionBus;
class QVBoxLayout;
class SessionStore;
class SettingsScreenModel;
class TaxesSettingsSection;
class UserAccountsSection;

// The settings screen: one scrolling column of titled sections for the open store, "Loading
// settings…" until the store has its settings record. Every control saves its change at once,
// so the other screens follow it straight away.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(AppEnvironment& environment, SessionStore& session, POSActionBus* actionBus, QWidget* parent = nullptr);

    // Places of sections that other features build, in screen order: accounting export after the
    // services section, then backup and restore, then stores, before the user accounts.
    enum class Slot { accounting, backup, stores };
    using SectionFactory = std::function<QWidget*(AppEnvironment&, SessionStore&, POSActionBus*, AppSettings&, QWidget* parent)>;
    // Replaces the slot's section; an empty factory leaves the place empty.
    static void registerSection(Slot slot, SectionFactory factory);

    SettingsScreenModel& screenModel() const { return *m_screen; }
    TaxesSettingsSection* taxesSection() const { return m_taxes; }
    UserAccountsSection* usersSection() const { return m_users; }

private:
    // Builds the sections once the settings record is there.
    void build();

    SettingsScreenModel* m_screen;
    QVBoxLayout* m_column;
    EmptyStateView* m_loading;
    QWidget* m_content = nullptr;
    TaxesSettingsSection* m_taxes = nullptr;
    UserAccountsSection* m_users = nullptr;
};
