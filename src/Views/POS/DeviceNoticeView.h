#pragma once

#include <QFrame>

class DeviceNotices;
class QLabel;
class QPushButton;

// The workspace's notice of print and drawer failures known after their screens have moved on
// (DeviceNotices): the newest one, how many more wait, and Close, which dismisses the one shown.
// It never takes the keyboard, so a scan goes on into the scan field while it is up; it is hidden
// while there is nothing to tell. Its owner places it where it covers nothing a person taps for
// the sale (it is not in a layout, so coming and going moves nothing).
class DeviceNoticeView : public QFrame {
    Q_OBJECT
public:
    explicit DeviceNoticeView(DeviceNotices& notices, QWidget* parent = nullptr);

signals:
    // Shown, hidden or its text changed: the owner places it again.
    void contentChanged();
    // Closed by the person: the keyboard goes back to where the sale is rung up.
    void dismissed();

private:
    void showNewest();

    DeviceNotices& m_notices;
    QLabel* m_text;
    QLabel* m_more;
    QPushButton* m_close;
};
