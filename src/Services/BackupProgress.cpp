/*
 * Runs backups one after another: start() runs one at once or queues it, and end() passes straight
 * on to the next queued one. runningChanged therefore fires once at the first start and once at
 * the last end.
 */
#include "Services/BackupProgress.h"

QString BackupProgress::text() { return QStringLiteral("Backing up\u2026"); }

BackupProgress::BackupProgress(QObject* parent) : QObject(parent) {}

void BackupProgress::start(std::function<void()> backup)
{
    if (m_running) {
        m_waiting.push_back(std::move(backup));
        return;
    }
    m_running = true;
    emit runningChanged(true);
    backup();
}

void BackupProgress::end()
{
    if (!m_running)
        return;
    // The next backup starts inside this call, so it must not call end() again before this one
    // returns.
    if (!m_waiting.empty()) {
        auto next = std::move(m_waiting.front());
        m_waiting.pop_front();
        next();
        return;
    }
    m_running = false;
    emit runningChanged(false);
}
