/*
 * Three ways to run work and post its end back to the application's thread: Qt's global pool, a
 * private one-thread pool fed from a queue, or inline on the caller. The serial runner keeps its
 * queue in a State shared with every task it starts, and each task takes from that queue under its
 * mutex. shutDown closes the queue, logs and drops what waits, asks the running work to stop and
 * waits for it.
 */
#include "Services/TaskRunner.h"

#include "Services/ServicesLog.h"
#include "Services/WorkStop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <deque>

namespace {

// Back on the application's thread, where the receiver lives and where it is safe to ask whether
// it is still there.
void postEnd(const QPointer<QObject>& target, std::function<void()> done)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, done = std::move(done)] {
            // A null or destroyed receiver reads as false here, so its done is skipped. A null
            // receiver given to run therefore never gets its end.
            if (target)
                done();
        },
        Qt::QueuedConnection);
}

void startOnPool(QThreadPool& pool, QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    QPointer<QObject> target(receiver);
    pool.start([target, work = std::move(work), done = std::move(done)]() mutable {
        work();
        postEnd(target, std::move(done));
    });
}

// Who gave the work, for the log: the receiver's class.
QString askerOf(const QObject* receiver)
{
    // This is taken when the work is given, while the receiver surely exists, because the drop log
    // may come after the receiver is gone.
    return receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("nobody waiting");
}

} // namespace

void ThreadPoolTaskRunner::run(QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    startOnPool(*QThreadPool::globalInstance(), receiver, std::move(work), std::move(done));
}

struct SerialTaskRunner::State {
    struct Waiting {
        QPointer<QObject> receiver;
        QString asker;
        std::function<void()> work;
        std::function<void()> done;
    };
    QMutex mutex;
    std::deque<Waiting> waiting;
    bool closed = false;
    WorkStop stop;
};

SerialTaskRunner::SerialTaskRunner() : m_state(std::make_shared<State>()), m_pool(std::make_unique<QThreadPool>())
{
    // One thread takes the work in the order it was given.
    m_pool->setMaxThreadCount(1);
}

SerialTaskRunner::~SerialTaskRunner() { shutDown(); }

void SerialTaskRunner::run(QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    const QString asker = askerOf(receiver);
    {
        const QMutexLocker lock(&m_state->mutex);
        // Once the runner is closed, new work is refused and the warning is written after the lock
        // is released.
        if (!m_state->closed) {
            // The receiver is held as a QPointer, so one destroyed before the work ends is seen as
            // gone when the end is posted.
            m_state->waiting.push_back({QPointer<QObject>(receiver), asker, std::move(work), std::move(done)});
            // Each start takes the oldest work waiting; the one thread keeps them in order.
            m_pool->start([state = m_state] { runOldest(*state); });
            return;
        }
    }
    qCWarning(lcServices).noquote() << "A job for the printing system was dropped without starting, as the application is closing; asked by"
                                    << asker;
}

void SerialTaskRunner::runOldest(State& state)
{
    State::Waiting oldest;
    {
        const QMutexLocker lock(&state.mutex);
        // None when the runner was shut down meanwhile.
        if (state.waiting.empty())
            return;
        oldest = std::move(state.waiting.front());
        state.waiting.pop_front();
    }
    {
        // The scope lets state.stop reach this work while it runs. It ends before the end is
        // posted.
        const WorkStop::Scope stoppable(&state.stop);
        oldest.work();
    }
    postEnd(oldest.receiver, std::move(oldest.done));
}

void SerialTaskRunner::waitForDone() { m_pool->waitForDone(); }

void SerialTaskRunner::shutDown()
{
    std::deque<State::Waiting> dropped;
    {
        const QMutexLocker lock(&m_state->mutex);
        m_state->closed = true;
        // The waiting work is swapped out under the lock and logged afterwards, so run and
        // runOldest are not held up by the logging.
        dropped.swap(m_state->waiting);
    }
    for (std::size_t i = 0; i < dropped.size(); ++i)
        qCWarning(lcServices).noquote() << QStringLiteral("A job for the printing system was dropped without starting (%1 of %2), as the "
                                                          "application is closing; asked by %3")
                                               .arg(i + 1)
                                               .arg(dropped.size())
                                               .arg(dropped[i].asker);
    // The stop is requested only after the queue is closed and emptied, so nothing new starts
    // behind the work being stopped. waitForDone then returns once that work ends.
    m_state->stop.request();
    m_pool->waitForDone();
}

void InlineTaskRunner::run(QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    // Both run at once on the caller. As with the pooled runners, done is skipped for a null
    // receiver.
    work();
    if (receiver)
        done();
}
