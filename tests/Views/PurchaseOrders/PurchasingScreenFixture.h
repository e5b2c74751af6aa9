#pragma once

#include "Services/PlatformServices.h"
#include "ViewModels/PurchasingScreenStore.h"
#include "support/FakeOutsideEffects.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

// Answers confirmations as told, records messages, and "saves" to a chosen path.
class PurchasingFakeDesktop : public FileDialogs, public MessagePresenter {
public:
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(const QString&, const QString& suggestedName, const QStringList&) override
    {
        proposedNames << suggestedName;
        return savePath;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    void showMessage(const QString& title, const QString& message) override { messages << title + QStringLiteral(": ") + message; }
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool) override
    {
        confirmations << title + QStringLiteral(" | ") + message + QStringLiteral(" | ") + confirmLabel;
        return confirmAnswer;
    }

    std::optional<QString> savePath;
    bool confirmAnswer = true;
    QStringList proposedNames;
    QStringList messages;
    QStringList confirmations;
};

// The purchasing store with the outside effects faked, for the purchasing screens.
struct PurchasingScreenFixture : PurchasingScreenStore {
    PurchasingFakeDesktop desktop;
    FakeMessageHandOver handOver;
    FakeDocumentPrinter printer;

    PurchasingScreenFixture()
    {
        env.setFileDialogs(&desktop);
        env.setMessagePresenter(&desktop);
        env.setMessageHandOver(&handOver);
        env.setDocumentPrinter(&printer);
    }

    // Lets the screens see what changed, as the next turns of the event loop would.
    void settle()
    {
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
