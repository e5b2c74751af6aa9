#pragma once

// A store with sales for the accounting export, an environment with fake dialogs and a pinned
// "now", for the export sheet's view model and its screen.

#include "Models/AppSettings.h"
#include "Services/AppEnvironment.h"
#include "Services/JournalTestStore.h"
#include "Services/POSActionBus.h"
#include "Services/PlatformServices.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

// Records what it was asked; answers as told.
class AccountingExportDialogs : public FileDialogs, public MessagePresenter {
public:
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(const QString& title, const QString& suggestedName, const QStringList&) override
    {
        saveRequests << title + QStringLiteral(": ") + suggestedName;
        return savePath;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    void showMessage(const QString& title, const QString& message) override { messages << title + QStringLiteral(": ") + message; }
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool) override
    {
        confirmations << title + QStringLiteral(" | ") + message + QStringLiteral(" | ") + confirmLabel;
        return confirmAnswer;
    }

    std::optional<QString> savePath;  // none: the save panel is cancelled
    bool confirmAnswer = false;
    QStringList saveRequests;
    QStringList messages;
    QStringList confirmations;
};

struct AccountingExportHarness : JournalTestStore {
    TimeZoneGuard zone{"Europe/Berlin"};
    // Opened at some time on 7 March 2025.
    FixedClock clock{QDateTime(QDate(2025, 3, 7), QTime(15, 20))};
    AppEnvironment environment{ctx};
    POSActionBus bus;
    AccountingExportDialogs dialogs;

    AccountingExportHarness()
    {
        environment.setActionBus(&bus);
        environment.setFileDialogs(&dialogs);
        environment.setMessagePresenter(&dialogs);
    }

    AppSettings* settings()
    {
        if (AppSettings* s = ctx.first<AppSettings>())
            return s;
        return ctx.create<AppSettings>();
    }

    // A cash sale of one untaxed line at noon of `day`.
    Sale* cashSale(const QDate& day, double amount, double paid)
    {
        return sale(QDateTime(day, QTime(12, 0)), {Line{.unitPrice = amount}}, {{QStringLiteral("cash"), paid}});
    }
};
