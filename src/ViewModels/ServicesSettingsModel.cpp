/*
 * Puts the appointments switch of the settings record through the section's writeField, and asks
 * the action bus for the staff screen.
 */
#include "ViewModels/ServicesSettingsModel.h"

#include "Models/AppSettings.h"
#include "Services/POSActionBus.h"

ServicesSettingsModel::ServicesSettingsModel(ModelContext& context, AppSettings& settings, POSActionBus* actionBus, QObject* parent)
    : SettingsSectionModel(context, settings, {}, parent), m_actionBus(actionBus)
{
}

bool ServicesSettingsModel::appointmentsEnabled() const { return settings().appointmentsEnabled(); }

void ServicesSettingsModel::setAppointmentsEnabled(bool v)
{
    writeField(&AppSettings::appointmentsEnabled, &AppSettings::setAppointmentsEnabled, v);
}

void ServicesSettingsModel::openStaff()
{
    // Without an action bus, the request is dropped silently.
    if (m_actionBus)
        m_actionBus->setRequestedSection(AppSection::staff);
}
