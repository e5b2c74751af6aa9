#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Outside effects the screens reach through the environment; the application installs the
// desktop implementations, tests install fakes. Nothing here may block a test.

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // A file to read; none when the user cancelled. Filters like "CSV files (*.csv)".
    virtual std::optional<QString> chooseFileToOpen(const QString& title, const QStringList& filters) = 0;
    // A file to write; none when the user cancelled.
    virtual std::optional<QString> chooseFileToSave(const QString& title, const QString& suggestedName, const QStringList& filters) = 0;
    virtual std::optional<QString> chooseFolder(const QString& title) = 0;
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void showMessage(const QString& title, const QString& message) = 0;
    // True when the user chose the confirming button.
    virtual bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive) = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

class AppRelauncher {
public:
    virtual ~AppRelauncher() = default;
    // Starts the application again and quits this process.
    virtual void relaunch() = 0;
};
