#pragma once

#include "ViewModels/RootScreen.h"

#include <QWidget>
#include <functional>

class AppEnvironment;
class POSActionBus;
class QDialog;
class SessionStore;

// The content of the main window: first-run setup, the sign-in screen or the main navigation,
// chosen again whenever the store's accounts or the signed-in user change. It also presents
// the new-store sheet whenever the action bus asks for it, over whichever screen is showing.
class RootView : public QWidget {
    Q_OBJECT
public:
    RootView(AppEnvironment& environment, SessionStore& session, POSActionBus& actionBus, QWidget* parent = nullptr);
    ~RootView() override;

    RootScreen screen() const { return m_screen; }
    QWidget* content() const { return m_content; }

    // The new-store sheet, when the stores feature provides one; without it the New Store
    // command stays disabled and a request for the sheet is dropped.
    using SheetFactory = std::function<QDialog*(AppEnvironment&, QWidget* parent)>;
    static void setNewMarketSheetFactory(SheetFactory factory);
    static bool hasNewMarketSheet();

signals:
    void screenChanged(RootScreen screen);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseScreen(bool force = false);
    void onShowNewMarketSheet(bool show);

    AppEnvironment& m_environment;
    SessionStore& m_session;
    POSActionBus& m_actionBus;
    RootScreenModel* m_model;
    RootScreen m_screen = RootScreen::signIn;
    QWidget* m_content = nullptr;
    QDialog* m_sheet = nullptr;
};
