#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Makes Return (and Enter) in a field run an action: a sheet's main action from a one-line field
// (the key goes no further), or in a multi-line field the same as in a one-line one, where
// Shift+Return still starts a new line. Lives as long as the field.
class SubmitOnReturn : public QObject {
    Q_OBJECT
public:
    SubmitOnReturn(QWidget* field, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_action;
};
