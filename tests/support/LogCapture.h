#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects what is written to the log while it lives, as "category: message"; debug lines, which a
// shop's log leaves out, are not kept.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};
