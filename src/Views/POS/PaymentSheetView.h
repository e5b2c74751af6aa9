#pragma once

#include <QWidget>

class AppEnvironment;
class MessageLabel;
class NumericKeypad;
class PaymentSheetModel;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The payment sheet's content: the header with the total, the mode selector, the loyalty section,
// the chosen mode's section with its error line, and Cancel / Complete Sale. It shows its model
// and forwards every action to it; the reminder to use points comes up as an alert.
class PaymentSheetView : public QWidget {
    Q_OBJECT
public:
    PaymentSheetView(PaymentSheetModel& model, AppEnvironment& environment, QWidget* parent = nullptr);

    QPushButton* completeButton() const { return m_complete; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Puts the cursor where the chosen mode is typed.
    void focusMode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLoyalty();
    QWidget* buildCash();
    QWidget* buildCharge();
    QWidget* buildOnAccount();
    QWidget* buildSplit();
    void rebuildSplitRows();
    void rebuildQuickCash();
    void refresh();
    void showReminder();
    // After Complete Sale: a field with a third decimal keeps the keyboard.
    void focusRefusedField();

    PaymentSheetModel& m_model;
    AppEnvironment& m_environment;
    QLabel* m_total;
    QButtonGroup* m_modes;
    QFrame* m_loyalty;
    QStackedWidget* m_loyaltyStates;
    QLabel* m_loyaltyHeadline;
    QLabel* m_loyaltyWorth;
    QWidget* m_redeemingRow;
    QLabel* m_redeeming;
    QLabel* m_loyaltyHint;
    QWidget* m_canRedeem;
    QLabel* m_ask;
    QLineEdit* m_points;
    QPushButton* m_usePoints;
    QLabel* m_footnote;
    QStackedWidget* m_sections;
    QWidget* m_cashSection;
    QWidget* m_chargeSection;
    QWidget* m_accountSection;
    QWidget* m_splitSection;
    QLineEdit* m_tendered;
    QHBoxLayout* m_quickCashRow;
    std::vector<double> m_quickCashShown;
    QLabel* m_change;
    QLabel* m_chargeNote;
    QLineEdit* m_chargeReference;
    QStackedWidget* m_accountStates;
    QLabel* m_accountProblem;
    QWidget* m_accountFigures;
    QLabel* m_accountSummary;
    QLabel* m_owesNow;
    QLabel* m_willOwe;
    QLabel* m_creditLimit;
    QLineEdit* m_accountNote;
    QVBoxLayout* m_splitRows;
    QPushButton* m_addSplitRow;
    QLabel* m_remaining;
    MessageLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_complete;
};
