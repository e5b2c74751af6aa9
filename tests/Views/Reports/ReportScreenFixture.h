/*
 * A test fixture that turns the report store's outside effects into a recording fake. File dialogs
 * and messages go to ReportsFakeDesktop, which notes each suggested save name and message and
 * answers save dialogs with savePath. A test builds a view on env and session and calls show.
 * After changing data it calls settle so the view sees the change before anything is checked.
 */
#pragma once

#include "Services/PlatformServices.h"
#include "ViewModels/ReportScreenStore.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

// Records messages and "saves" to a chosen path.
class ReportsFakeDesktop : public FileDialogs, public MessagePresenter {
public:
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return std::nullopt; }
    // Records the suggested name even when savePath is empty, so a test can check the name
    // proposed for an export that is then cancelled.
    std::optional<QString> chooseFileToSave(const QString&, const QString& suggestedName, const QStringList&) override
    {
        proposedNames << suggestedName;
        return savePath;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    void showMessage(const QString& title, const QString& message) override { messages << title + QStringLiteral(": ") + message; }
    bool confirm(const QString&, const QString&, const QString&, bool) override { return true; }

    // While this is empty, every save dialog counts as cancelled; a test sets it before clicking
    // an export button.
    std::optional<QString> savePath;
    QStringList proposedNames;
    QStringList messages;
};

// The report store with the outside effects faked, for the reports screen and the dashboard.
struct ReportScreenFixture : ReportScreenStore {
    ReportsFakeDesktop desktop;

    ReportScreenFixture()
    {
        env.setFileDialogs(&desktop);
        env.setMessagePresenter(&desktop);
    }
    // Saves the context and flushes its change notifications. It then runs the event loop three
    // times, so handlers queued while an earlier pass ran also get to run before the test reads
    // the view.
    void settle()
    {
        ctx.save();
        ctx.flushChangeNotifications();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static void show(QWidget& w)
    {
        w.resize(1200, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        (void)QTest::qWaitForWindowActive(&w);
    }
    template <class T> static T* find(const QWidget* root, const char* name) { return root->findChild<T*>(QString::fromLatin1(name)); }
    static QString text(const QWidget* root, const char* name)
    {
        auto* label = find<QLabel>(root, name);
        return label ? label->text() : QStringLiteral("<none>");
    }
};
