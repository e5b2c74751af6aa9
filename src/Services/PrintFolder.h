#pragma once

#include <QString>
#include <memory>

class FileLock;
class QTemporaryDir;

// A private folder (mode 0700) in the temporary folder for the files of one print job (a
// receipt's or an order's PDF, a raw job): "dravik-print-XXXXXX", locked while it lives, so a
// start-up of any copy removes what a killed program left (BackupLeftovers::removePrintFolders)
// and never a folder a running copy prints from. It goes with everything in it when this goes.
class PrintFolder {
public:
    PrintFolder();
    ~PrintFolder();
    PrintFolder(const PrintFolder&) = delete;
    PrintFolder& operator=(const PrintFolder&) = delete;

    // False when it could not be made or locked; errorString() then says why.
    bool isValid() const;
    QString errorString() const;
    QString path() const;
    QString filePath(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FileLock> m_lock;
    QString m_error;
};
