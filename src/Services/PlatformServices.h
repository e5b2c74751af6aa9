#pragma once

#include "Services/DeviceJob.h"
#include "Services/PreparedPrint.h"
#include "Utilities/FollowedText.h"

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
    // A folder, starting in `startFolder`, with the confirming button labelled `prompt`; the
    // dialog lets the user make a new folder.
    virtual std::optional<QString> chooseFolderIn(const QString& title, const QString& prompt, const QString& startFolder)
    {
        (void)prompt;
        (void)startFolder;
        return chooseFolder(title);
    }
    // One existing file to read, starting in `startFolder`.
    virtual std::optional<QString> chooseFileToOpenIn(const QString& title, const QString& prompt, const QStringList& filters,
                                                      const QString& startFolder)
    {
        (void)prompt;
        (void)startFolder;
        return chooseFileToOpen(title, filters);
    }
};

// A modal alert with buttons of its own, as the backup flows use them.
struct Alert {
    enum class Style { warning, informational, critical };
    Style style = Style::warning;
    QString title;
    QString text;
    // Set when the text tells of something that may change while the alert is up (the sale, as a
    // scan goes into it): shown instead of `text`, as it reads now.
    FollowedText followedText;
    // In order; none means a single "OK".
    QStringList buttons;
    // The button Return chooses; -1 for none.
    int defaultButton = 0;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // The index of the button chosen; -1 when the alert was closed without one.
    virtual int showAlert(const Alert& alert) = 0;
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void showMessage(const QString& title, const QString& message) = 0;
    // True when the user chose the confirming button.
    virtual bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive) = 0;
    // The same, with the declining button's own title ("Keep Order"); empty gives the usual "Cancel".
    virtual bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive,
                         const QString& cancelLabel)
    {
        (void)cancelLabel;
        return confirm(title, message, confirmLabel, destructive);
    }
    // The same question, its message read again whenever it may have changed while it is open.
    virtual bool confirmFollowing(const QString& title, const FollowedText& message, const QString& confirmLabel, bool destructive)
    {
        return confirm(title, message.read(), confirmLabel, destructive);
    }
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
    // Relaunches, and deletes the open store's files once the store is closed, before the new
    // process starts (a restored backup replaces a store without accounts).
    virtual void relaunchRemovingStore(const QString& storeFile)
    {
        (void)storeFile;
        relaunch();
    }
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
    // On the window's thread: with a queue, the job for that printer queue, no dialog; without one,
    // the print dialog first, offering `offeredQueue` when the system has it (a receipt's printer),
    // and none when the user cancelled it. `paperPoints`, when valid, is the exact page size to
    // print on (a receipt roll); otherwise the printer's paper, the page scaled to fit. The job, for
    // any thread, needs nothing of this object and reads the file when it runs, so the file stays
    // until then; "Save as PDF File…" makes a job that writes the file as it is, its own paper
    // included. A job the printing system refuses or that does not end in time throws
    // PrintJobError.
    virtual std::optional<PreparedPrint> preparePrint(const QString& pdfPath, const QString& jobTitle, const QString& queue,
                                                      const QSizeF& paperPoints, const QString& offeredQueue) = 0;
    // Both at once on the calling thread; false when the dialog was cancelled.
    bool printPDF(const QString& pdfPath, const QString& jobTitle, const QString& queue, const QSizeF& paperPoints)
    {
        const std::optional<PreparedPrint> print = preparePrint(pdfPath, jobTitle, queue, paperPoints, QString());
        if (print)
            print->job();
        return print.has_value();
    }
};
