#pragma once

#include "Services/MarketInfo.h"

#include <QObject>
#include <QString>
#include <optional>

class AppEnvironment;

// The new-store sheet: the business name and the first administrator of a further, separate
// store. Creating it fills a new database file and registers it without opening it; switching
// makes it the active store and relaunches.
class NewMarketViewModel : public QObject {
    Q_OBJECT
public:
    explicit NewMarketViewModel(AppEnvironment& environment, QObject* parent = nullptr);

    QString marketName;
    QString adminName;
    QString adminUsername;
    QString adminPassword;
    QString confirmPassword;

    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // The store just made; the sheet then shows its success view.
    const std::optional<MarketInfo>& createdMarket() const { return m_createdMarket; }
    // "\"{name}\" is ready. Switch to it now …" for the success view.
    QString successText() const;

    // Checks the fields, creates and fills the store's file and registers it, and says so on the
    // action bus. On a failure the half-made files are deleted, the registry is left alone and
    // errorMessage says why.
    bool create();
    // Makes the new store the active one and relaunches into it, once the shown screen is left
    // (its typed edits saved); stays in this store when that failed.
    void switchAndRelaunch();

signals:
    void changed();

private:
    AppEnvironment& m_environment;
    std::optional<QString> m_errorMessage;
    std::optional<MarketInfo> m_createdMarket;
};
