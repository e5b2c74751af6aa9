#pragma once

// Fakes of the printing, cash-drawer and hand-over interfaces: they record what they were asked
// and fail on request, so no test touches a printer, a mail program or a dialog.

#include "Services/CashDrawerOpening.h"
#include "Services/DeviceNotices.h"
#include "Services/PlatformServices.h"
#include "Services/PrintJobError.h"
#include "Services/PrinterDirectory.h"
#include "Services/RawPrintTransport.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptPrintError.h"
#include "Services/ReceiptPrinting.h"
#include "Services/ReceiptHardwareError.h"
#include "Utilities/Clock.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

// Answers at once; fails on request as a printing system that cannot be asked.
class FakePrinterDirectory : public PrinterDirectory {
public:
    std::vector<InstalledPrinter> installedPrinters() override
    {
        ++calls;
        if (failWith)
            throw PrintJobError::refused(*failWith);
        return printers;
    }
    std::vector<InstalledPrinter> printers;
    int calls = 0;
    std::optional<QString> failWith;
};

class FakeRawPrintTransport : public RawPrintTransport {
public:
    struct Job {
        QByteArray bytes;
        QString queue;
    };
    void send(const QByteArray& bytes, const QString& queue) override
    {
        if (failWith)
            throw ReceiptHardwareError::sendFailed(*failWith);
        jobs.push_back({bytes, queue});
        if (pausedAs)
            throw PrintJobError::paused(*pausedAs, QStringLiteral("command"));
    }
    std::vector<Job> jobs;
    std::optional<QString> failWith;  // the detail of a refused job
    std::optional<QString> pausedAs;  // the queue holds the job (it is recorded): its printer's name
};

// Checks nothing up front; the kick counts the opening and fails on request.
class FakeCashDrawer : public CashDrawerOpening {
public:
    DeviceJob prepareOpening() override
    {
        ++prepared;
        return [this] {
            ++openings;
            if (failWith)
                throw ReceiptHardwareError::sendFailed(*failWith);
            m_last = Clock::now();
        };
    }
    std::optional<QDateTime> lastOpenedAt() const override { return m_last; }
    int prepared = 0;  // openings asked for
    int openings = 0;  // kicks that ran
    std::optional<QString> failWith;

private:
    std::optional<QDateTime> m_last;
};

class FakeDocumentPrinter : public DocumentPrinting {
public:
    struct Job {
        QString path;
        QString jobTitle;
        QString queue;
        QSizeF paperPoints;
        QByteArray contents;  // the file as it was when printed
    };
    // The job records the file as it is when the job runs. Without a queue the dialog offers
    // `offeredQueue` (recorded) and chooses as `dialogChoice` says: a queue, or a file to save.
    std::optional<PreparedPrint> preparePrint(const QString& pdfPath, const QString& jobTitle, const QString& givenQueue,
                                              const QSizeF& paperPoints, const QString& offeredQueue) override
    {
        if (givenQueue.isEmpty())
            offered.push_back(offeredQueue);
        if (cancelDialog && givenQueue.isEmpty())
            return std::nullopt;
        if (givenQueue.isEmpty() && !saveAs.isEmpty())
            return PreparedPrint{DeviceJob([pdfPath, file = saveAs] {
                                     QFile::remove(file);
                                     QFile::copy(pdfPath, file);
                                 }),
                                 saveAs};
        const QString queue = givenQueue;
        return PreparedPrint{DeviceJob([this, pdfPath, jobTitle, queue, paperPoints] {
            if (failWith)
                throw PrintJobError::refused(*failWith);
            if (pausedAs)
                throw PrintJobError::paused(*pausedAs, QStringLiteral("document"));
            QFile f(pdfPath);
            QByteArray contents;
            if (f.open(QIODevice::ReadOnly))
                contents = f.readAll();
            jobs.push_back({pdfPath, jobTitle, queue, paperPoints, contents});
        }),
                             QString()};
    }
    std::vector<Job> jobs;
    QStringList offered;  // per dialog shown, the queue it was asked to offer
    QString saveAs;       // the dialog's Save as PDF File… and the file chosen
    std::optional<QString> failWith;
    std::optional<QString> pausedAs;  // the queue holds the job: its printer's name
    bool cancelDialog = false;        // the print dialog (no queue) is cancelled
};

class FakeMessageHandOver : public MessageHandOver {
public:
    struct Message {
        QString recipient;
        QString text;
    };
    bool composeEmail(const EmailDraft& draft) override
    {
        if (!mailAvailable)
            return false;
        QList<QByteArray> files;
        for (const QString& path : draft.attachments) {
            QFile f(path);
            files.append(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
        emails.push_back(draft);
        attachmentContents.push_back(files);
        return true;
    }
    bool composeMessage(const QString& recipient, const QString& text) override
    {
        if (!messagingAvailable)
            return false;
        messages.push_back({recipient, text});
        return true;
    }
    std::vector<EmailDraft> emails;
    std::vector<QList<QByteArray>> attachmentContents;  // per e-mail, each attachment as handed over
    std::vector<Message> messages;
    bool mailAvailable = true;
    bool messagingAvailable = true;
};

class FakeUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return opens;
    }
    QList<QUrl> opened;
    bool opens = true;
};

// Records the messages shown and the questions asked, as "title: message", with each question's
// two buttons as "confirm / cancel" ("Cancel" when not named); every question is answered no
// unless `answer` says otherwise.
class FakeMessagePresenter : public MessagePresenter {
public:
    void showMessage(const QString& title, const QString& message) override { shown << title + QStringLiteral(": ") + message; }
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive) override
    {
        return confirm(title, message, confirmLabel, destructive, QString());
    }
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool, const QString& cancelLabel) override
    {
        asked << title + QStringLiteral(": ") + message;
        buttons << confirmLabel + QStringLiteral(" / ") + (cancelLabel.isEmpty() ? QStringLiteral("Cancel") : cancelLabel);
        return answer;
    }
    QStringList shown;
    QStringList asked;
    QStringList buttons;
    bool answer = false;
};

// Records receipts printed and exported; exports write a small stand-in file.
class FakeReceiptPrinter : public ReceiptPrinting {
public:
    struct Print {
        QString invoiceNumber;
        bool useThermalWidth;
        std::optional<InstalledPrinter> printer;
    };
    // The job records the print, or fails as asked, when it runs.
    std::optional<PreparedPrint> preparePrint(const ReceiptData& receipt, bool useThermalWidth,
                                              const std::optional<InstalledPrinter>& printer, const QString& offeredQueue) override
    {
        ++prepared;
        if (!printer)
            offered.push_back(offeredQueue);
        if (cancelDialog && !printer)
            return std::nullopt;
        return PreparedPrint{DeviceJob([this, invoice = receipt.invoiceNumber, useThermalWidth, printer] {
                                 if (printFailsWith)
                                     throw PrintJobError::refused(*printFailsWith);
                                 prints.push_back({invoice, useThermalWidth, printer});
                                 if (pausedAs)
                                     throw PrintJobError::paused(*pausedAs, QStringLiteral("receipt"));
                             }),
                             !printer ? saveAs : QString()};
    }
    void exportPDF(const ReceiptData& receipt, bool useThermalWidth, const QString& path) override
    {
        if (exportFails)
            throw ReceiptPrintError::pdfContextFailed();
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF stand-in " + receipt.invoiceNumber.toUtf8());
        exports.push_back({path, useThermalWidth});
    }
    std::vector<Print> prints;
    std::vector<std::pair<QString, bool>> exports;  // path, thermal width
    int prepared = 0;  // prints asked for
    QStringList offered;  // per print dialog, the queue it was asked to offer
    QString saveAs;       // the print dialog saves as this file instead (recorded as a print)
    std::optional<QString> printFailsWith;
    std::optional<QString> pausedAs;  // the queue holds the print (it is recorded): its printer's name
    bool cancelDialog = false;        // the print dialog (no printer) is cancelled
    bool exportFails = false;
};

// The notices waiting in the workspace, oldest first, as they read there.
inline QStringList shownNotices(const DeviceNotices& notices)
{
    QStringList texts;
    for (const DeviceNotices::Notice& n : notices.notices())
        texts << n.shownText();
    return texts;
}
