#pragma once

#include <QGroupBox>

class AppEnvironment;
class AppSettings;
class BackupSettingsModel;

// The settings' "Backup & Restore" box: automatic backup at the till's close, the folder, the
// last backup, the reminder period, keeping only the newest backups, and back up and restore.
class BackupSettingsSection : public QGroupBox {
    Q_OBJECT
public:
    BackupSettingsSection(AppEnvironment& environment, AppSettings& settings, QWidget* parent = nullptr);

    BackupSettingsModel& model() const { return *m_model; }

private:
    void refresh();

    BackupSettingsModel* m_model;
    bool m_refreshing = false;
};
