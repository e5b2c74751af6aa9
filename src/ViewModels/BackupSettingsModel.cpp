/*
 * Backs the backup section of the settings screen with reads and writes of one AppSettings record.
 * Each setter changes the record only when the value differs, and does so through save: the change
 * runs inside a UnitOfWork that is then committed, any store error is kept for errorMessage, and
 * changed is emitted. Choosing or showing the folder, clean-up, backup and restore go through
 * BackupActions. A store change to the settings and a change in whether a backup is running both
 * re-emit changed, so the screen reads everything again.
 */
#include "ViewModels/BackupSettingsModel.h"

#include "Models/AppSettings.h"
#include "Persistence/ModelContext.h"
#include "Persistence/StoreError.h"
#include "Services/AppEnvironment.h"
#include "Services/BackupActions.h"
#include "Services/BackupHousekeeping.h"
#include "Services/BackupProgress.h"
#include "Services/StoreBackupService.h"
#include "Utilities/DateHelpers.h"

#include <algorithm>

QString BackupSettingsModel::backupExplanation()
{
    return QStringLiteral(
        "A backup is one .mvtbackup file holding the whole store — products, stock, customers, suppliers, sales, till shifts, user "
        "accounts, settings, and logo. Keep backups on a USB drive or in a cloud-synced folder: a backup on this computer is lost with "
        "the computer. Backups are not encrypted, so keep them where only you can reach them. Restoring adds the store alongside any you "
        "already have; it never overwrites one. Backups made on Windows can't be restored on this computer.");
}

BackupSettingsModel::BackupSettingsModel(AppEnvironment& environment, AppSettings& settings, QObject* parent)
    : QObject(parent), m_environment(environment), m_settings(settings)
{
    // A backup made from the menu, the banner or the till shows here at once.
    connect(&m_environment.modelContext(), &ModelContext::didChange, this, [this](const QStringList& types) {
        if (types.contains(AppSettings::entityDescriptor().name))
            emit changed();
    });
    connect(&m_environment.backupProgress(), &BackupProgress::runningChanged, this, &BackupSettingsModel::changed);
}

// The change runs after the unit is opened, so its edit is part of the commit. A successful commit
// clears an earlier error; a failed one keeps the store's message. changed is emitted either way.
// Only StoreError is caught.
template <typename Change>
void BackupSettingsModel::save(Change&& change)
{
    UnitOfWork unit(m_environment.modelContext());
    change();
    try {
        unit.commit();
        m_errorMessage.reset();
    } catch (const StoreError& e) {
        m_errorMessage = e.message();
    }
    emit changed();
}

bool BackupSettingsModel::autoBackupOnTillClose() const { return m_settings.autoBackupOnTillClose(); }

void BackupSettingsModel::setAutoBackupOnTillClose(bool on)
{
    // An equal value saves nothing and emits nothing.
    if (on != autoBackupOnTillClose())
        save([&] { m_settings.setAutoBackupOnTillClose(on); });
}

QString BackupSettingsModel::folderInUse() const { return BackupActions::folder(m_environment, &m_settings); }

bool BackupSettingsModel::canUseDefault() const { return !m_settings.backupFolderPath().isEmpty(); }

void BackupSettingsModel::useDefault()
{
    if (canUseDefault())
        save([&] { m_settings.setBackupFolderPath(QString()); });
}

void BackupSettingsModel::chooseFolder()
{
    // BackupActions handles the choice itself; changed is emitted whatever it did, so the folder
    // texts are read again.
    BackupActions::chooseFolder(m_environment);
    emit changed();
}

void BackupSettingsModel::showFolder() { BackupActions::showFolder(m_environment); }

std::optional<QString> BackupSettingsModel::folderWarning() const
{
    // Trimmed, so a path of spaces counts as no choice and shows no warning. A reachable folder
    // shows none either.
    const QString chosen = m_settings.backupFolderPath().trimmed();
    if (chosen.isEmpty() || BackupHousekeeping::isReachable(chosen, m_environment.fileIO()))
        return std::nullopt;
    // The sentence names both the chosen folder and the default one.
    return BackupReminder::folderUnavailable(chosen, StoreBackupService::defaultFolder(m_environment.documentsFolder())).message();
}

QString BackupSettingsModel::lastBackupText() const
{
    const auto last = m_settings.lastBackupAt();
    return last ? DateHelpers::abbreviatedDateTime(*last) : QStringLiteral("Never");
}

// A stored value outside 0 to 60 is shown clamped: 90 reads as 60 and -5 as 0. The record keeps
// its own value until a setter changes it.
int BackupSettingsModel::reminderDays() const { return int(std::clamp<qint64>(m_settings.backupReminderDays(), 0, 60)); }

void BackupSettingsModel::setReminderDays(int days)
{
    // Clamped before the comparison, so entering 75 while 60 is stored clamps to 60, equals the
    // stored value and saves nothing.
    days = std::clamp(days, 0, 60);
    if (days != m_settings.backupReminderDays())
        save([&] { m_settings.setBackupReminderDays(days); });
}

QString BackupSettingsModel::reminderDaysLabel(int days)
{
    // Zero is how the reminder is turned off.
    if (days == 0)
        return QStringLiteral("Off");
    return QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

bool BackupSettingsModel::keepOnlyNewest() const { return m_settings.keepOnlyNewestBackups(); }

void BackupSettingsModel::setKeepOnlyNewest(bool on)
{
    if (on != keepOnlyNewest())
        save([&] { m_settings.setKeepOnlyNewestBackups(on); });
}

// Shown within 1 to 365, so a stored 0 reads as 1.
int BackupSettingsModel::keepCount() const { return int(std::clamp<qint64>(m_settings.keepBackupCount(), 1, 365)); }

void BackupSettingsModel::setKeepCount(int count)
{
    // Clamped before comparing, as for the reminder days: 400 becomes 365.
    count = std::clamp(count, 1, 365);
    if (count != m_settings.keepBackupCount())
        save([&] { m_settings.setKeepBackupCount(count); });
}

void BackupSettingsModel::cleanUpNow() { BackupActions::cleanUp(m_environment, true); }

bool BackupSettingsModel::isBackingUp() const { return m_environment.backupProgress().isRunning(); }

QString BackupSettingsModel::backUpNowText() const { return isBackingUp() ? BackupProgress::text() : QStringLiteral("Back Up Now"); }

void BackupSettingsModel::backUpNow()
{
    if (isBackingUp())
        return;
    // The completion only re-emits changed, so the last backup's text and the button are read
    // again.
    BackupActions::backUpNow(m_environment, true, true, this, [this](const std::optional<QString>&) { emit changed(); });
}

void BackupSettingsModel::restore() { BackupActions::restore(m_environment); }
