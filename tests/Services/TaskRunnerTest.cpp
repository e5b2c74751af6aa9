#include "Services/TaskRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

TEST(TaskRunner, PoolRunsTheWorkAwayAndTheEndOnTheReceiversThread)
{
    ThreadPoolTaskRunner runner;
    QObject receiver;
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a guard, not a wait: the loop ends at done
    runner.run(
        &receiver, [&] { workThread = QThread::currentThread(); },
        [&] {
            doneThread = QThread::currentThread();
            loop.quit();
        });
    loop.exec();
    EXPECT_NE(workThread, nullptr);
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(doneThread, QCoreApplication::instance()->thread());
}

TEST(TaskRunner, TheEndIsDroppedWhenTheReceiverIsGone)
{
    ThreadPoolTaskRunner runner;
    auto receiver = std::make_unique<QObject>();
    std::atomic<bool> workDone = false;
    bool doneRan = false;
    QEventLoop loop;
    runner.run(receiver.get(), [&] { workDone = true; }, [&] { doneRan = true; });
    receiver.reset();
    // Whatever the pool posted back is handled by the time a later posted call runs.
    QThreadPool::globalInstance()->waitForDone();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
    EXPECT_TRUE(workDone);
    EXPECT_FALSE(doneRan);
}
