#include "Services/TaskRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

void ThreadPoolTaskRunner::run(QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    QPointer<QObject> target(receiver);
    QThreadPool::globalInstance()->start([target, work = std::move(work), done = std::move(done)]() mutable {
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

void InlineTaskRunner::run(QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    work();
    if (receiver)
        done();
}
