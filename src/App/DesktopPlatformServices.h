#pragma once

#include "Services/PlatformServices.h"

class QWidget;

// The desktop's own dialogs, message boxes, URL handling and relaunch. Dialogs are parented to
// the main window once it exists, so they open over it.
class DesktopPlatformServices : public FileDialogs,
                                public MessagePresenter,
                                public UrlOpener,
                                public AppRelauncher,
                                public AlertPresenter {
public:
    // A relaunch asked for while the application ran: done once its store is closed.
    struct PendingRelaunch {
        bool requested = false;
        // A store file to delete before the new process starts (a replaced empty store).
        QString removeStore;
    };

    DesktopPlatformServices() = default;

    void setParentWindow(QWidget* window) { m_parent = window; }

    std::optional<QString> chooseFileToOpen(const QString& title, const QStringList& filters) override;
    std::optional<QString> chooseFileToSave(const QString& title, const QString& suggestedName, const QStringList& filters) override;
    std::optional<QString> chooseFolder(const QString& title) override;
    std::optional<QString> chooseFolderIn(const QString& title, const QString& prompt, const QString& startFolder) override;
    std::optional<QString> chooseFileToOpenIn(const QString& title, const QString& prompt, const QStringList& filters,
                                              const QString& startFolder) override;

    void showMessage(const QString& title, const QString& message) override;
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive) override;
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive,
                 const QString& cancelLabel) override;
    bool confirmFollowing(const QString& title, const FollowedText& message, const QString& confirmLabel, bool destructive) override;

    bool open(const QUrl& url) override;

    int showAlert(const Alert& alert) override;

    // Quits; the new process is started by finishRelaunch once this one has closed its store
    // and released its locks, so it never finds them taken.
    void relaunch() override;
    void relaunchRemovingStore(const QString& storeFile) override;
    const PendingRelaunch& pendingRelaunch() const { return m_pending; }
    // After the application and its store are gone: deletes the replaced store's files and
    // starts this executable again.
    static void finishRelaunch(const PendingRelaunch& pending);

private:
    bool ask(const QString& title, const QString& message, const QString& confirmLabel, bool destructive, const QString& cancelLabel,
             const FollowedText* followed);

    QWidget* m_parent = nullptr;
    PendingRelaunch m_pending;
};
