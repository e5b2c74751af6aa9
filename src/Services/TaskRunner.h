#pragma once

#include <functional>

class QObject;

// Runs work away from the window's thread and hands its end back to the application's thread.
// The work must not touch the store's context or any widget; `done` may. The receiver lives on
// the application's thread.
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    // `done` runs on the receiver's thread, from its event loop, and not at all when the
    // receiver is gone by then.
    virtual void run(QObject* receiver, std::function<void()> work, std::function<void()> done) = 0;
};

// The application's runner: Qt's global thread pool.
class ThreadPoolTaskRunner final : public TaskRunner {
public:
    void run(QObject* receiver, std::function<void()> work, std::function<void()> done) override;
};

// Runs both at once on the calling thread: for tests and for callers without an event loop.
class InlineTaskRunner final : public TaskRunner {
public:
    void run(QObject* receiver, std::function<void()> work, std::function<void()> done) override;
};
