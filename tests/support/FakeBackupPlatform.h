/*
 * Stands in for the file dialogs, URL opening, relaunching and alerts of the backup flows. Each
 * dialog takes its answer from the front of the files or folders queue, giving no choice when the
 * queue is empty; each alert is recorded and answered from the answers queue, or with its default
 * button once that queue is empty. Dialogs with a title record their title, prompt and start
 * folder, and the file dialog adds its filters, so tests can check what was asked. URL opens and
 * relaunches are only recorded and counted.
 */
#pragma once

#include "Services/PlatformServices.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <vector>

// Dialogs, alerts, links and relaunches of the backup flows, answered from lists the test fills
// and recorded for it. An alert without a prepared answer takes its default button.
class FakeBackupPlatform : public FileDialogs, public UrlOpener, public AppRelauncher, public AlertPresenter {
public:
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return nextFile(); }
    // Every save dialog gives no choice, whatever the queues hold.
    std::optional<QString> chooseFileToSave(const QString&, const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString&) override { return nextFolder(); }
    std::optional<QString> chooseFolderIn(const QString& title, const QString& prompt, const QString& startFolder) override
    {
        // Recorded as "title | prompt | startFolder" before the next queued folder is returned.
        dialogs << title + QStringLiteral(" | ") + prompt + QStringLiteral(" | ") + startFolder;
        return nextFolder();
    }
    std::optional<QString> chooseFileToOpenIn(const QString& title, const QString& prompt, const QStringList& filters,
                                              const QString& startFolder) override
    {
        // Same form as the folder dialog, with the filters appended joined by ";;".
        dialogs << title + QStringLiteral(" | ") + prompt + QStringLiteral(" | ") + startFolder + QStringLiteral(" | ")
                + filters.join(QStringLiteral(";;"));
        return nextFile();
    }

    int showAlert(const Alert& alert) override
    {
        // Every alert is recorded, even one answered by its default button.
        alerts.push_back(alert);
        if (answers.empty())
            return alert.defaultButton;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Every URL is recorded and reported as opened.
    bool open(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    void relaunch() override { ++relaunches; }
    // Counts as a relaunch and also records the store file to remove after closing.
    void relaunchRemovingStore(const QString& storeFile) override
    {
        ++relaunches;
        removedAfterClose << storeFile;
    }

    QStringList alertTitles() const
    {
        QStringList titles;
        for (const Alert& a : alerts)
            titles << a.title;
        return titles;
    }

    // Answers are consumed from the front; a queued empty optional gives the same result as an
    // empty queue.
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QString>> folders;
    std::deque<int> answers;
    std::vector<Alert> alerts;
    QStringList dialogs;
    QList<QUrl> opened;
    int relaunches = 0;
    QStringList removedAfterClose;

private:
    std::optional<QString> nextFile()
    {
        if (files.empty())
            return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<QString> nextFolder()
    {
        if (folders.empty())
            return std::nullopt;
        auto f = folders.front();
        folders.pop_front();
        return f;
    }
};
