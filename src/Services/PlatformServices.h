#pragma once

#include <QSizeF>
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

// A mail for the user to check and send in the mail application.
struct EmailDraft {
    QStringList recipients;   // addresses, already checked
    QString subject;
    QString body;
    QStringList attachments;  // paths of files that stay until the mail application has read them
};

// Hands a message to the desktop's mail or messaging application; the user presses Send there.
class MessageHandOver {
public:
    virtual ~MessageHandOver() = default;
    // Opens a compose window with the draft filled in; false when no mail application can take it.
    virtual bool composeEmail(const EmailDraft& draft) = 0;
    // Opens the messaging app with one recipient ("+233241234567") and the text typed in; false when
    // no messaging app can take it.
    virtual bool composeMessage(const QString& recipient, const QString& text) = 0;
};

// Prints a finished PDF file (a receipt, a purchase order) through the system's printing.
class DocumentPrinting {
public:
    virtual ~DocumentPrinting() = default;
    // With a queue: straight to that printer queue, no dialog. Without one: the system's print
    // dialog first; false when the user cancelled it. `paperPoints`, when valid, is the exact page
    // size to print on (a receipt roll); otherwise the printer's paper, the page scaled to fit.
    // A job the printing system refuses or that does not end in time throws PrintJobError.
    virtual bool printPDF(const QString& pdfPath, const QString& jobTitle, const QString& queue, const QSizeF& paperPoints) = 0;
};
