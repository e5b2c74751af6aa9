#pragma once

#include <QObject>
#include <QString>
#include <optional>

class AppEnvironment;
class AppSettings;

// The "Backup & Restore" section of the settings: the six backup settings of the store, the
// folder in use and whether the chosen one can be reached, the last backup, and the backup,
// clean-up and restore flows. Every change is saved at once; a failed save is shown and undone.
class BackupSettingsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kKeepExplanation = QStringLiteral(
        "With **Keep Only the Newest Backups** on, after each backup the app offers to move this store's older backups to the Trash — it "
        "always asks first, and other stores' backups and other files in the folder are never touched.");
    static QString backupExplanation();

    BackupSettingsModel(AppEnvironment& environment, AppSettings& settings, QObject* parent = nullptr);

    bool autoBackupOnTillClose() const;
    void setAutoBackupOnTillClose(bool on);

    // The folder backups go to now: the chosen one while it is a folder, else the default one.
    QString folderInUse() const;
    // "Use Default" is offered while a folder is set, even a blank one.
    bool canUseDefault() const;
    void useDefault();
    void chooseFolder();
    void showFolder();
    // The sentence shown while the chosen folder can't be reached; none otherwise.
    std::optional<QString> folderWarning() const;

    // The last backup in the user's short date and time; "Never".
    QString lastBackupText() const;

    int reminderDays() const;
    void setReminderDays(int days);
    // "Off", "1 day", "{n} days".
    static QString reminderDaysLabel(int days);

    bool keepOnlyNewest() const;
    void setKeepOnlyNewest(bool on);
    int keepCount() const;
    void setKeepCount(int count);

    void cleanUpNow();
    // Starts a backup; the window goes on answering while it runs, and its result comes as
    // before (alerts, the clean-up offer). Nothing while one is under way.
    void backUpNow();
    bool isBackingUp() const;
    // "Back Up Now", or "Backing up…" while a backup runs.
    QString backUpNowText() const;
    void restore();

    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

signals:
    void changed();

private:
    // Applies one change and saves it; a failed save is shown and the change undone.
    template <typename Change>
    void save(Change&& change);

    AppEnvironment& m_environment;
    AppSettings& m_settings;
    std::optional<QString> m_errorMessage;
};
