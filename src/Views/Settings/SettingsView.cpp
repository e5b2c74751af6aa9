/*
 * Builds the settings screen inside a scrolling page: a "Loading settings…" placeholder first,
 * then the full column of sections, built once, after the screen model reports that the settings
 * record is there. The built-in sections come from SettingsSections, TaxesSettingsSection and
 * UserAccountsSection. Three places in the column, the slots, are filled from a process-wide
 * registry of factories that registerSection fills; a factory is read only when build runs. The
 * constructor tries build at once and again on each settingsChanged signal, and build does its
 * work only on the first call that finds the record ready.
 */
#include "Views/Settings/SettingsView.h"

#include "Components/EmptyStateView.h"
#include "Services/AppEnvironment.h"
#include "ViewModels/SettingsScreenModel.h"
#include "ViewModels/TaxesSettingsModel.h"
#include "Views/Settings/SettingsSections.h"
#include "Views/Settings/TaxesSettingsSection.h"
#include "Views/Settings/UserAccountsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <map>

namespace {

// The registry is a function-local static, so it is created on first use, and registerSection can
// run before any SettingsView exists.
std::map<SettingsView::Slot, SettingsView::SectionFactory>& slotFactories()
{
    static std::map<SettingsView::Slot, SettingsView::SectionFactory> map;
    return map;
}

} // namespace

// Only views whose build runs after this call see the change, since build reads the registry once
// per view.
void SettingsView::registerSection(Slot slot, SectionFactory factory)
{
    // A non-empty factory replaces any earlier one for the slot; an empty one erases the entry, so
    // build skips that place.
    if (factory)
        slotFactories()[slot] = std::move(factory);
    else
        slotFactories().erase(slot);
}

// The screen model is parented to the view, so Qt deletes it with the view.
SettingsView::SettingsView(AppEnvironment& environment, SessionStore& session, POSActionBus* actionBus, QWidget* parent)
    : QWidget(parent), m_screen(new SettingsScreenModel(environment, session, actionBus, this))
{
    setObjectName(QStringLiteral("settingsView"));
    setWindowTitle(QStringLiteral("Settings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The vertical scroll bar is always on, so the page width does not change when the content
    // grows past one screen.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(24, 24, 24, 24);
    scroll->setWidget(page);

    m_loading = new EmptyStateView(QStringLiteral("gearshape"), QStringLiteral("Loading settings…"), QString(), page);
    m_loading->setObjectName(QStringLiteral("settingsLoadingState"));
    // The placeholder stays in the column after build and is only hidden.
    m_column->addWidget(m_loading);

    // The record appears when the application makes it; the screen then fills itself.
    connect(m_screen, &SettingsScreenModel::settingsChanged, this, &SettingsView::build);
    // Covers the case where the record already exists, which would send no later settingsChanged.
    build();
}

void SettingsView::build()
{
    // A set m_content means the sections are already built, so later settingsChanged signals do
    // nothing; appear() being false means the record isn't there yet and the placeholder stays.
    if (m_content || !m_screen->appear())
        return;
    m_loading->hide();

    m_content = new QWidget(m_column->parentWidget());
    m_content->setObjectName(QStringLiteral("settingsContent"));
    m_content->setMaximumWidth(720);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    auto* title = new QLabel(QStringLiteral("Settings"), m_content);
    title->setObjectName(QStringLiteral("settingsTitle"));
    QFont f = title->font();
    f.setBold(true);
    // Doubles the default size, for example 13 points becomes 26.
    f.setPointSizeF(f.pointSizeF() * 2);
    title->setFont(f);
    column->addWidget(title);

    SettingsScreenModel& s = *m_screen;
    AppEnvironment& env = s.environment();
    AppSettings& record = *s.settings();
    // Adds the slot's section if a factory is registered and returns a widget; a factory that
    // returns null adds nothing.
    auto slot = [&](Slot which) {
        auto it = slotFactories().find(which);
        if (it == slotFactories().end())
            return;
        if (QWidget* section = it->second(env, s.session(), s.actionBus(), record, m_content))
            column->addWidget(section);
    };
    // The order of these calls is the order on screen, and the three slots sit between the
    // services section and the user accounts.
    column->addWidget(SettingsSections::business(s, m_content));
    column->addWidget(SettingsSections::currency(s, m_content));
    m_taxes = new TaxesSettingsSection(*s.taxes(), env.messagePresenter(), m_content);
    column->addWidget(m_taxes);
    column->addWidget(SettingsSections::receipt(s, m_content));
    column->addWidget(SettingsSections::drawer(s, m_content));
    column->addWidget(SettingsSections::products(s, m_content));
    column->addWidget(SettingsSections::loyalty(s, m_content));
    column->addWidget(SettingsSections::approvals(s, m_content));
    column->addWidget(SettingsSections::services(s, m_content));
    slot(Slot::accounting);
    slot(Slot::backup);
    slot(Slot::stores);
    m_users = new UserAccountsSection(s.accounts(), m_content);
    column->addWidget(m_users);

    // At most 720 wide, at the leading edge.
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout;
    // The content takes stretch 1 against the row's stretch 0, so it widens up to its 720 maximum
    // and any spare width is left to its right.
    row->addWidget(m_content, 1);
    row->addStretch(0);
    m_column->addLayout(row);
    // The final stretch takes leftover height, so the sections sit at the top of a tall window.
    m_column->addStretch(1);
}
