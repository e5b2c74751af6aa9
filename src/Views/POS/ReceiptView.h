#pragma once

#include "Services/ReceiptChannel.h"

#include <QDialog>
#include <functional>

class AppEnvironment;
class AppSettings;
class MessageLabel;
class QKeyEvent;
class QPushButton;
class QVBoxLayout;
class ReceiptViewModel;
class Sale;
class SendReceiptSheet;

// The receipt of one recorded sale or refund as it reads on paper, with Print, Export PDF and the
// three send buttons. Shown as a sheet after a sale, for a refund and from the sales history.
class ReceiptView : public QDialog {
    Q_OBJECT
public:
    // With `onDone`, the header has a Done button (the default action) that runs it; the caller
    // closes the screen. The environment may be absent: then no balances and no printing.
    ReceiptView(AppEnvironment* environment, const Sale& sale, const AppSettings& settings, std::function<void()> onDone = {},
                QWidget* parent = nullptr);

    // The one way in for the till after a sale, the refund screen and the sales history: shows a
    // recorded sale's receipt as a sheet over `parent` with the store's settings. Done (or Escape,
    // or closing the window) hides the sheet, deletes it later and then runs `onClosed`. The sale
    // must stay in memory while the sheet is open: a caller that read it in a ReadScope keeps that
    // scope until `onClosed`. When the settings can't be read the reason is shown and no sheet opens.
    static ReceiptView* present(AppEnvironment& environment, const Sale& sale, QWidget* parent, std::function<void()> onClosed = {});

    ReceiptViewModel& viewModel() const { return *m_viewModel; }
    // The open send sheet, if any.
    SendReceiptSheet* sendSheet() const { return m_sendSheet; }
    void openSendSheet(ReceiptChannel channel);

    // Escape closes the screen only when it has a Done action.
    void reject() override;

    // At the till the next customer's first item may be scanned while this shows: the characters
    // typed here (a scanner types the code, then Return) are kept, and the Return that ends them
    // hands them to `scanned` instead of pressing Done; what it says of a code that did not go
    // into the sale shows on the receipt. A Return with nothing typed before it still presses Done.
    void forwardScans(std::function<QString(const QString& code)> scanned);

protected:
    // Ctrl+P prints from this screen, as the Print button.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void sendSheetOpened(SendReceiptSheet* sheet);

private:
    void fillReceipt();

    ReceiptViewModel* m_viewModel;
    std::function<void()> m_onDone;
    QVBoxLayout* m_column = nullptr;
    MessageLabel* m_error = nullptr;
    MessageLabel* m_status = nullptr;
    QPushButton* m_print = nullptr;
    SendReceiptSheet* m_sendSheet = nullptr;
    std::function<QString(const QString&)> m_scanned;
    QString m_typed;
};
