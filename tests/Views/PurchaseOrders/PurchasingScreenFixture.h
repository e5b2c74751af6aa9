/*
 * Test fixture for the purchasing screens that is both the purchasing store and a screen test. Its
 * constructor points the environment's file dialogs, message presenter, message hand-over and
 * document printer at fakes it owns, so each test can read back what the screen asked for.
 */
#pragma once

#include "Services/PlatformServices.h"
#include "ViewModels/PurchasingScreenStore.h"
#include "support/FakeOutsideEffects.h"
#include "support/ScreenTestSupport.h"

// Answers confirmations as told, records messages, and "saves" to a chosen path.
class PurchasingFakeDesktop : public FileDialogs, public MessagePresenter {
public:
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return std::nullopt; }
    // Records the suggested file name, then returns savePath unchanged, so a test that leaves
    // savePath unset gets no path back.
    std::optional<QString> chooseFileToSave(const QString&, const QString& suggestedName, const QStringList&) override
    {
        proposedNames << suggestedName;
        return savePath;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    void showMessage(const QString& title, const QString& message) override { messages << title + QStringLiteral(": ") + message; }
    // Logs title, message and label joined by " | " and ignores the last flag. It returns whatever
    // confirmAnswer holds at the time of the call.
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool) override
    {
        confirmations << title + QStringLiteral(" | ") + message + QStringLiteral(" | ") + confirmLabel;
        return confirmAnswer;
    }

    std::optional<QString> savePath;
    // Starts at true, so confirmations are accepted unless a test sets this to false.
    bool confirmAnswer = true;
    QStringList proposedNames;
    QStringList messages;
    QStringList confirmations;
};

// The purchasing store with the outside effects faked, for the purchasing screens.
struct PurchasingScreenFixture : PurchasingScreenStore, ScreenTest {
    PurchasingFakeDesktop desktop;
    FakeMessageHandOver handOver;
    FakeDocumentPrinter printer;

    // The fakes are members, so they are built before this body runs and live as long as the
    // fixture. The desktop fills two roles.
    PurchasingScreenFixture()
    {
        env.setFileDialogs(&desktop);
        env.setMessagePresenter(&desktop);
        env.setMessageHandOver(&handOver);
        env.setDocumentPrinter(&printer);
    }

    // Passes the fixture's own ctx, so tests can call settle() with no arguments.
    void settle() { ScreenTest::settle(ctx); }
};
