#pragma once

#include "Utilities/DravikError.h"

// The backup service's failures; each message is what the user is shown.
class BackupError : public DravikError {
public:
    enum class Kind { madeByNewerVersion, couldNotSave, couldNotRestore, notABackup, madeOnAnotherPlatform };

    static BackupError madeByNewerVersion(const QString& version);
    static BackupError couldNotSave(const QString& folder, const QString& reason);
    // The backup for `folder` stopped at its copy of the store in the temporary folder, which
    // had no room (the system's reason): that folder is named, not the backup folder's.
    static BackupError copyNotSaved(const QString& folder, const QString& reason);
    static BackupError couldNotRestore(const QString& reason);
    static BackupError notABackup();
    // The platform the manifest names; empty when it names none (older Windows backups).
    static BackupError madeOnAnotherPlatform(const QString& platform);

    Kind kind() const { return m_kind; }
    // The temporary folder is what stopped it (copyNotSaved).
    bool inTemporaryFolder() const { return m_inTemporaryFolder; }
    bool operator==(const BackupError& other) const { return m_kind == other.m_kind && message() == other.message(); }

private:
    BackupError(Kind kind, QString message) : DravikError(std::move(message)), m_kind(kind) {}
    Kind m_kind;
    bool m_inTemporaryFolder = false;
};
