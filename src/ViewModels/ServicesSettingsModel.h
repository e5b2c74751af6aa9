#pragma once

#include "ViewModels/SettingsSectionModel.h"

class POSActionBus;

// The "Services, Staff & Appointments" section: the appointment book switch and the way to the
// staff screen.
class ServicesSettingsModel : public SettingsSectionModel {
    Q_OBJECT
public:
    ServicesSettingsModel(ModelContext& context, AppSettings& settings, POSActionBus* actionBus, QObject* parent = nullptr);

    bool appointmentsEnabled() const;
    void setAppointmentsEnabled(bool v);
    // Asks the navigation for the staff screen.
    void openStaff();

private:
    POSActionBus* m_actionBus;
};
