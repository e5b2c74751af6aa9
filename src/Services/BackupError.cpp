/*
 * Builds each backup failure as its kind plus the sentence the user is shown, naming the product
 * through Brand::productName(). copyNotSaved() reuses couldNotSave()'s kind and wording, passes
 * the reason through WorkFolder::notSavedText, and adds only the temporary-folder flag.
 */
#include "Services/BackupError.h"

#include "Services/WorkFolder.h"
#include "Utilities/Brand.h"

BackupError BackupError::madeByNewerVersion(const QString& version)
{
    // The version is joined on after arg() has run, so a version text holding a sign such as %1 is
    // shown as it is and never substituted.
    return {Kind::madeByNewerVersion, QStringLiteral("This backup was made by a newer version of %1 (").arg(Brand::productName()) + version
                                          + QStringLiteral("). Update the app on this computer, then restore it again.")};
}

BackupError BackupError::couldNotSave(const QString& folder, const QString& reason)
{
    return {Kind::couldNotSave, QStringLiteral("Couldn't save the backup to \"") + folder + QStringLiteral("\": ") + reason};
}

BackupError BackupError::copyNotSaved(const QString& folder, const QString& reason)
{
    BackupError error = couldNotSave(folder, WorkFolder::notSavedText(QStringLiteral("the store’s copy"), reason));
    error.m_inTemporaryFolder = true;
    return error;
}

BackupError BackupError::couldNotRestore(const QString& reason)
{
    return {Kind::couldNotRestore, QStringLiteral("Couldn't restore the backup: ") + reason};
}

BackupError BackupError::notABackup()
{
    return {Kind::notABackup, QStringLiteral("That file isn't a %1 backup, or it's damaged.").arg(Brand::productName())};
}

BackupError BackupError::madeOnAnotherPlatform(const QString& platform)
{
    // The manifest's text is shown only when it is a short plain name.
    QString name = platform.trimmed();
    // A name is plain when, once trimmed, it has 1 to 24 characters and each one is a letter,
    // digit, space, hyphen or dot. For example, "macOS" passes, while "Linux/x86" fails on the
    // slash.
    bool plain = !name.isEmpty() && name.size() <= 24;
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.'));
    // An empty name (older Windows backups), a name that is not plain, or "windows" in any letter
    // case all get the fixed Windows sentence. Otherwise the checked name fills every %2.
    if (!plain || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        return {Kind::madeOnAnotherPlatform, QStringLiteral("This backup was made by %1 for Windows. Windows backups can only be restored "
                                                            "on a Windows PC — on this computer, choose a backup made by the Linux app.")
                                                 .arg(Brand::productName())};
    return {Kind::madeOnAnotherPlatform, QStringLiteral("This backup was made by %1 for %2. %2 backups can only be restored on a %2 "
                                                        "computer — on this computer, choose a backup made by the Linux app.")
                                             .arg(Brand::productName(), name)};
}
