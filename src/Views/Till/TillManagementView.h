#pragma once

#include <QWidget>
#include <vector>

class AppEnvironment;
class MessageLabel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class SessionStore;
class TillShift;
class TillViewModel;

// The till screen: the open shift with its cash figures, pay-ins and pay-outs and the closing
// count, or the form that opens a shift; then the history of closed shifts, as its view model
// reads them from the store. Every button goes to the view model.
class TillManagementView : public QWidget {
    Q_OBJECT
public:
    // Without an environment the buttons do nothing and the figures show ₵0.00.
    TillManagementView(AppEnvironment* environment, SessionStore& session, QWidget* parent = nullptr);

    TillViewModel& viewModel() const { return *m_viewModel; }
    // The shift shown in the card; none while the open-float card is shown.
    TillShift* shownShift() const { return m_shown; }

public slots:
    // Redraws the card and the history from the view model's shifts.
    void refresh();

private:
    QWidget* buildOpenFloatCard();
    QWidget* buildOpenShiftCard();
    void fillOpenShiftCard(TillShift& shift);
    void fillHistory(const std::vector<TillShift*>& closed);
    void bindField(QLineEdit* field, const QString& (TillViewModel::*get)() const, void (TillViewModel::*set)(const QString&),
                   void (TillViewModel::*changed)());
    void showMessages();
    // After an action: a cash field whose text was refused keeps the keyboard.
    void focusRefusedField();

    AppEnvironment* m_environment;
    SessionStore& m_session;
    TillViewModel* m_viewModel;
    TillShift* m_shown = nullptr;

    MessageLabel* m_error;
    QWidget* m_backupNote;
    QLabel* m_backupText;
    QWidget* m_openFloatCard;
    QWidget* m_openShiftCard;
    QLabel* m_shiftHeader = nullptr;
    QLabel* m_since = nullptr;
    QWidget* m_figures = nullptr;
    QVBoxLayout* m_movements = nullptr;
    QButtonGroup* m_payType = nullptr;
    QLineEdit* m_openingFloat = nullptr;
    QLineEdit* m_payAmount = nullptr;
    QLineEdit* m_countedCash = nullptr;
    QLabel* m_noHistory;
    QVBoxLayout* m_history;
};
