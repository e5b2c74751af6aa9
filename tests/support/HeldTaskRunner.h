#pragma once

#include "Services/TaskRunner.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>

// Holds the work back until the test lets it run, as pool threads that have not got to it yet
// (a printer that does not answer). Work started meanwhile waits its turn behind it.
class HeldTaskRunner final : public TaskRunner {
public:
    void run(QObject* receiver, std::function<void()> work, std::function<void()> done) override
    {
        m_held.push_back({QPointer<QObject>(receiver), std::move(work), std::move(done)});
        ++started;
    }
    bool holdsWork() const { return !m_held.empty(); }
    int heldCount() const { return int(m_held.size()); }
    // Runs the oldest held work, then its end when its receiver is still there.
    void finish()
    {
        if (m_held.empty())
            return;
        Held held = std::move(m_held.front());
        m_held.pop_front();
        if (held.work)
            held.work();
        if (held.receiver && held.done)
            held.done();
    }
    int started = 0;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::function<void()> work;
        std::function<void()> done;
    };
    std::deque<Held> m_held;
};
