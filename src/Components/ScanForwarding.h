#pragma once

#include "Components/ScanBurstDetector.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

// A scanner's keys over a sheet or pop-over go where the sale is, not into the sheet. Watching
// every key on its way while the window shows, it picks out a scanner's burst among the keys the
// window's control with the keyboard (or the window itself) gets: the Return that ends the burst
// presses nothing, the control is put back as it was before the burst (a field's text, cursor and
// selection, a picker's choice) and the code goes to `scanned`. What `scanned` says of a code
// that did not go in is said on the window itself (ScanNotice); the next scan takes it away or
// replaces it. A person's keys are left alone. Keys for a window over this one are that window's own.
class ScanForwarding : public QObject {
    Q_OBJECT
public:
    // What the till says of the code: empty when it went into the sale.
    using Scanned = std::function<QString(const QString& code)>;

    // Lives as long as `window`.
    ScanForwarding(QWidget* window, Scanned scanned);

    // The forwarding on `window`, if it has one.
    static ScanForwarding* of(const QWidget* window);

    // What the keys are timed by; the machine's clock unless a test gives its own.
    void setKeyClock(ScanBurstDetector::Clock clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control a run of keys began on, as it was then.
    struct TypedOver {
        QPointer<QLineEdit> field;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
        QPointer<QComboBox> picker;
        int pickerIndex = -1;
    };
    void rememberTypedOver(QObject* target);
    void putBackTypedOver();

    QWidget* m_window;
    Scanned m_scanned;
    ScanBurstDetector m_burst;
    TypedOver m_typedOver;
};
