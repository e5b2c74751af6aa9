#pragma once

#include "Services/PlatformServices.h"

class QWidget;

// The desktop's own dialogs, message boxes, URL handling and relaunch. Dialogs are parented to
// the main window once it exists, so they open over it.
class DesktopPlatformServices : public FileDialogs, public MessagePresenter, public UrlOpener, public AppRelauncher {
public:
    DesktopPlatformServices() = default;

    void setParentWindow(QWidget* window) { m_parent = window; }

    std::optional<QString> chooseFileToOpen(const QString& title, const QStringList& filters) override;
    std::optional<QString> chooseFileToSave(const QString& title, const QString& suggestedName, const QStringList& filters) override;
    std::optional<QString> chooseFolder(const QString& title) override;

    void showMessage(const QString& title, const QString& message) override;
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive) override;

    bool open(const QUrl& url) override;

    // Starts this executable again as a separate process, then quits this one.
    void relaunch() override;

private:
    QWidget* m_parent = nullptr;
};
