#pragma once

#include "Services/TaskRunner.h"

#include <QObject>
#include <QPointer>
#include <functional>

// Holds the work back until the test lets it run, as a pool thread that has not got to it yet.
class HeldTaskRunner final : public TaskRunner {
public:
    void run(QObject* receiver, std::function<void()> work, std::function<void()> done) override
    {
        m_receiver = receiver;
        m_work = std::move(work);
        m_done = std::move(done);
        ++started;
    }
    bool holdsWork() const { return bool(m_work); }
    // Runs the held work, then its end when the receiver is still there.
    void finish()
    {
        auto work = std::exchange(m_work, {});
        auto done = std::exchange(m_done, {});
        if (work)
            work();
        if (m_receiver && done)
            done();
    }
    int started = 0;

private:
    QPointer<QObject> m_receiver;
    std::function<void()> m_work;
    std::function<void()> m_done;
};
