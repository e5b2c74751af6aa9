#include "Services/TaskRunner.h"
#include "Services/DeviceJob.h"
#include "Services/LpPrintClient.h"
#include "Utilities/DravikError.h"
#include "support/HeldTaskRunner.h"
#include "support/LogCapture.h"
#include "support/StandInPrintClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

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

TEST(TaskRunner, TheSerialRunnerRunsJobsInOrderAndLeavesTheSharedPoolFree)
{
    QThreadPool::globalInstance()->waitForDone();
    SerialTaskRunner runner;
    QObject receiver;
    QSemaphore started;
    QSemaphore go;
    std::vector<int> ran;
    std::vector<int> ended;
    std::vector<QThread*> threads;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a guard, not a wait: the loop ends at the last end
    // A printer that does not answer until it is let go.
    runner.run(
        &receiver,
        [&] {
            started.release();
            go.tryAcquire(1, 10000); // a guard, not a wait: the test lets it go
            threads.push_back(QThread::currentThread());
            ran.push_back(1);
        },
        [&] { ended.push_back(1); });
    runner.run(
        &receiver,
        [&] {
            threads.push_back(QThread::currentThread());
            ran.push_back(2);
        },
        [&] {
            ended.push_back(2);
            loop.quit();
        });
    ASSERT_TRUE(started.tryAcquire(1, 10000));
    // The held job takes no thread of the shared pool, whose work goes on meanwhile.
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    QSemaphore sharedRan;
    QThreadPool::globalInstance()->start([&sharedRan] { sharedRan.release(); });
    EXPECT_TRUE(sharedRan.tryAcquire(1, 10000));
    go.release();
    loop.exec();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_NE(threads[0], QCoreApplication::instance()->thread());
}

TEST(DeviceJobs, TheEndTellsTheProblemOnTheReceiversThreadAndOnlyWhileItIsThere)
{
    HeldTaskRunner runner;
    auto receiver = std::make_unique<QObject>();
    std::vector<std::optional<QString>> told;
    const auto tell = [&told](const std::optional<QString>& problem) { told.push_back(problem); };
    bool ran = false;
    DeviceJobs::run(runner, receiver.get(), [&ran] { ran = true; }, tell);
    DeviceJobs::run(runner, receiver.get(), [] { throw DravikError(QStringLiteral("The printer didn't accept the command: jam")); }, tell);
    DeviceJobs::run(runner, receiver.get(), [] { throw std::runtime_error("odd"); }, tell);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(told.empty());
    runner.finish();
    runner.finish();
    runner.finish();
    EXPECT_TRUE(ran);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_FALSE(told[0].has_value());
    EXPECT_EQ(told[1], QStringLiteral("The printer didn't accept the command: jam"));
    EXPECT_EQ(told[2], QStringLiteral("odd"));

    // The receiver gone by the time the job ends: the job still runs, nobody is called.
    bool ranLate = false;
    DeviceJobs::run(runner, receiver.get(), [&ranLate] { ranLate = true; }, tell);
    receiver.reset();
    runner.finish();
    EXPECT_TRUE(ranLate);
    EXPECT_EQ(told.size(), 3u);

    // Through the pool: the job runs away from the receiver's thread, its problem is told on it.
    ThreadPoolTaskRunner pool;
    QObject here;
    std::atomic<QThread*> jobThread = nullptr;
    QThread* toldThread = nullptr;
    std::optional<QString> problem;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a guard, not a wait: the loop ends when told
    DeviceJobs::run(
        pool, &here,
        [&jobThread] {
            jobThread = QThread::currentThread();
            throw DravikError(QStringLiteral("The printer didn't accept the command: jam"));
        },
        [&](const std::optional<QString>& p) {
            toldThread = QThread::currentThread();
            problem = p;
            loop.quit();
        });
    loop.exec();
    EXPECT_NE(jobThread.load(), nullptr);
    EXPECT_NE(jobThread.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(toldThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(problem, QStringLiteral("The printer didn't accept the command: jam"));
}

TEST(TaskRunner, ShuttingDownDropsTheWaitingJobsAndEndsTheClientUnderWayAtOnce)
{
    // Three print jobs behind a print server that never answers: each would wait out the client's
    // whole time-out, and the client has started a child of its own.
    StandInPrintClient lp;
    lp.statusDoes(QStringLiteral("echo $$ >> \"$here/pids\"\nsleep 30 &\necho $! >> \"$here/pids\"\nexec sleep 30\n"));
    const LpPrintClient client(lp.program());
    auto runner = std::make_unique<SerialTaskRunner>();
    QObject receiver;
    std::atomic<int> started = 0;
    std::vector<std::optional<QString>> told;
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        DeviceJobs::run(
            *runner, &receiver,
            [client, &started] {
                ++started;
                client.queues();
            },
            [&told](const std::optional<QString>& problem) { told.push_back(problem); });
    ASSERT_TRUE(QTest::qWaitFor([&lp] { return lp.recordedProcesses().size() == 2; }, 10000));

    QElapsedTimer clock;
    clock.start();
    runner->shutDown();
    EXPECT_LT(clock.elapsed(), 2000);
    // The jobs waiting never started; the one under way ended at once, its client and its child with it.
    EXPECT_EQ(started.load(), 1);
    EXPECT_EQ(lp.statusRuns().size(), 1);
    for (const qint64 pid : lp.recordedProcesses())
        EXPECT_TRUE(QTest::qWaitFor([pid] { return !StandInPrintClient::processRuns(pid); }, 10000)) << pid << " still runs";
    // Work given afterwards is dropped too, and the runner goes at once.
    bool ranLate = false;
    runner->run(&receiver, [&ranLate] { ranLate = true; }, {});
    runner.reset();
    EXPECT_FALSE(ranLate);
    EXPECT_EQ(log.lines().filter(QStringLiteral("dropped without starting")).size(), 3) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.lines().filter(QStringLiteral("(1 of 2), as the application is closing; asked by QObject")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("lpstat was stopped because the application is closing.")).size(), 1);
    // Only the job under way tells its end, for a receiver still there.
    QCoreApplication::processEvents();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], QStringLiteral("lpstat was stopped because the application is closing."));
}
