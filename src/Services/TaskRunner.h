#pragma once

#include <functional>
#include <memory>

class QObject;
class QThreadPool;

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

// One piece of work at a time, in the order given, on a thread of its own: print jobs and drawer
// kicks. A printer that does not answer then holds up only the jobs behind it, never the shared
// pool (sign-in hashing, backups), and receipts come out in the order of their sales.
class SerialTaskRunner final : public TaskRunner {
public:
    SerialTaskRunner();
    // Shuts down.
    ~SerialTaskRunner() override;
    void run(QObject* receiver, std::function<void()> work, std::function<void()> done) override;
    // Returns once all work given so far has run (its ends are posted by then).
    void waitForDone();
    // For the application's end: work not yet started is dropped, each logged, and its end never
    // called; the work under way is asked to stop (WorkStop: a print client running for it is
    // ended at once) and this returns when it has. Work given afterwards is dropped too.
    void shutDown();

private:
    struct State;
    static void runOldest(State& state);
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThreadPool> m_pool;
};

// Runs both at once on the calling thread: for tests and for callers without an event loop.
class InlineTaskRunner final : public TaskRunner {
public:
    void run(QObject* receiver, std::function<void()> work, std::function<void()> done) override;
};
