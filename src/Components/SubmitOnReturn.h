#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Makes Return (and Enter) in a multi-line field run an action, as in a one-line field; Shift+Return
// still starts a new line. Lives as long as the field.
class SubmitOnReturn : public QObject {
    Q_OBJECT
public:
    SubmitOnReturn(QWidget* field, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_action;
};
