#include "Services/TaskRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

namespace {

void startOnPool(QThreadPool& pool, QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    QPointer<QObject> target(receiver);
    pool.start([target, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // Back on the application's thread, where the receiver lives and where it is safe to ask
        // whether it is still there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done = std::move(done)] {
                if (target)
                    done();
            },
            Qt::QueuedConnection);
    });
}

} // namespace

void ThreadPoolTaskRunner::run(QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    startOnPool(*QThreadPool::globalInstance(), receiver, std::move(work), std::move(done));
}

SerialTaskRunner::SerialTaskRunner() : m_pool(std::make_unique<QThreadPool>())
{
    // One thread takes the work in the order it was given.
    m_pool->setMaxThreadCount(1);
}

SerialTaskRunner::~SerialTaskRunner() { m_pool->waitForDone(); }

void SerialTaskRunner::run(QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    startOnPool(*m_pool, receiver, std::move(work), std::move(done));
}

void SerialTaskRunner::waitForDone() { m_pool->waitForDone(); }

void InlineTaskRunner::run(QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    work();
    if (receiver)
        done();
}
