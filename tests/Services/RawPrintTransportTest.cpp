/*
 * Checks CUPSRawPrintTransport, which writes the bytes to a job file in a private folder and hands
 * it to an lp client with the queue, the raw option and a title. StandInPrintClient stands in for
 * the client: it records the arguments and job bytes, or it fails with a message, fails silently
 * or hangs. The tests cover the argument list, the job file's name, permissions and removal, the
 * messages for refused, hung and unstartable clients, the real client's defaults, and DeviceJobs
 * that outlive their transport or run on a thread pool.
 */
#include "Services/CUPSRawPrintTransport.h"
#include "Services/DeviceJob.h"
#include "Services/LpPrintClient.h"
#include "Services/PrintJobError.h"
#include "Services/ReceiptHardwareError.h"
#include "Services/TaskRunner.h"
#include "support/StandInPrintClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The job file of the stand-in's last run, which must be gone with its folder.
bool rawJobFileRemains(const StandInPrintClient& lp)
{
    const QStringList args = lp.arguments();
    if (args.isEmpty())
        return false;
    const QFileInfo job(args.last());
    return job.exists() || QFileInfo::exists(job.absolutePath());
}

} // namespace

TEST(RawPrintTransport, SendsTheBytesUnfilteredToTheQueueUnderTheJobTitle)
{
    StandInPrintClient lp;
    CUPSRawPrintTransport transport{LpPrintClient(lp.program())};
    // The length is given explicitly so the embedded zero byte stays in the payload, which must
    // reach the client unchanged.
    const QByteArray kick("\x1b\x70\x00\x19\xfa", 5);
    transport.send(kick, QStringLiteral("Thermal"));

    const QStringList args = lp.arguments();
    ASSERT_EQ(args.size(), 7);
    // Six fixed arguments come first: the queue after -d, -o raw, and the title after -t; the job
    // file is the seventh.
    EXPECT_EQ(args.mid(0, 6), (QStringList{"-d", "Thermal", "-o", "raw", "-t", "Merovant"}));
    const QFileInfo job(args[6]);
    EXPECT_TRUE(job.fileName().startsWith(QStringLiteral("dravik-raw-")));
    EXPECT_TRUE(job.fileName().endsWith(QStringLiteral(".bin")));
    // The 36 characters between the prefix and the .bin suffix contain no lowercase letters.
    EXPECT_EQ(job.fileName().size(), int(QStringLiteral("dravik-raw-.bin").size() + 36));
    EXPECT_EQ(job.fileName().mid(11, 36), job.fileName().mid(11, 36).toUpper());
    // The job file lived in a private folder, and both are gone now.
    EXPECT_EQ(QFileInfo(job.absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
    EXPECT_FALSE(job.exists());
    EXPECT_FALSE(QFileInfo::exists(job.absolutePath()));
    EXPECT_EQ(lp.jobBytes(), kick);
}

TEST(RawPrintTransport, AQueueLookingLikeAnOptionStaysTheQueue)
{
    StandInPrintClient lp;
    CUPSRawPrintTransport transport{LpPrintClient(lp.program())};
    // A queue name that starts with a dash and holds shell characters is passed as the single
    // argument after -d; the count of 7 shows it was not split.
    transport.send("x", QStringLiteral("-h evil; rm -rf /"));
    const QStringList args = lp.arguments();
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args[0], QStringLiteral("-d"));
    EXPECT_EQ(args[1], QStringLiteral("-h evil; rm -rf /"));
}

TEST(RawPrintTransport, RefusedJobsSayWhyAndLeaveNoFile)
{
    struct Case {
        StandInPrintClient::Behaviour behaviour;
        QString message;
    };
    const std::vector<Case> cases{
        {StandInPrintClient::Behaviour::failsWithMessage,
         QStringLiteral("The printer didn't accept the command: lp: The printer or class does not exist.")},
        {StandInPrintClient::Behaviour::failsSilently, QStringLiteral("The printer didn't accept the command: lp exited with status 3")},
    };
    for (const Case& c : cases) {
        StandInPrintClient lp(c.behaviour);
        CUPSRawPrintTransport transport{LpPrintClient(lp.program())};
        try {
            transport.send("abc", QStringLiteral("Thermal"));
            ADD_FAILURE() << "a refused job was taken as sent";
        } catch (const ReceiptHardwareError& e) {
            EXPECT_EQ(e.kind(), ReceiptHardwareError::Kind::sendFailed);
            EXPECT_EQ(e.message(), c.message);
        }
        // Even when refused, the client got all seven arguments, and the job file and folder are
        // removed afterwards.
        EXPECT_EQ(lp.arguments().size(), 7);
        EXPECT_FALSE(rawJobFileRemains(lp));
    }
}

TEST(RawPrintTransport, AJobThatDoesNotEndIsStoppedAndReported)
{
    StandInPrintClient lp(StandInPrintClient::Behaviour::hangs);
    // The message below reports this 300 ms limit as 1 second.
    CUPSRawPrintTransport transport{LpPrintClient(lp.program(), 300)};
    QElapsedTimer timer;
    timer.start();
    try {
        transport.send("abc", QStringLiteral("Thermal"));
        ADD_FAILURE() << "a job that never ended was taken as sent";
    } catch (const ReceiptHardwareError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The printer didn't accept the command: lp didn't finish within 1 second, so the job was stopped."));
    }
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(lp.arguments().size(), 7);
    EXPECT_FALSE(rawJobFileRemains(lp));
}

TEST(RawPrintTransport, AClientThatCannotStartIsReported)
{
    CUPSRawPrintTransport transport{LpPrintClient(QStringLiteral("/nonexistent/lp"))};
    try {
        transport.send("abc", QStringLiteral("Thermal"));
        ADD_FAILURE() << "no client, yet the job was taken as sent";
    } catch (const ReceiptHardwareError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The printer didn't accept the command: lp couldn't be started: "))) << e.what();
    }
}

TEST(RawPrintTransport, TheRealClientWaitsFifteenSeconds)
{
    const LpPrintClient client;
    EXPECT_EQ(client.program(), QStringLiteral("/usr/bin/lp"));
    EXPECT_EQ(client.timeoutMs(), 15000);
}

TEST(RawPrintTransport, AJobOutlivesTheTransportThatMadeIt)
{
    StandInPrintClient lp;
    DeviceJob job;
    {
        CUPSRawPrintTransport transport{LpPrintClient(lp.program())};
        // sendJob sends nothing yet; the job carries what it needs and runs after the transport is
        // gone.
        job = transport.sendJob(QByteArray("\x1b\x70\x01\x19\xfa", 5), QStringLiteral("Thermal"));
        EXPECT_TRUE(lp.arguments().isEmpty());  // nothing sent until the job runs
    }
    job();
    EXPECT_EQ(lp.jobBytes(), QByteArray("\x1b\x70\x01\x19\xfa", 5));
    EXPECT_EQ(lp.arguments().mid(0, 6), (QStringList{"-d", "Thermal", "-o", "raw", "-t", "Merovant"}));
    EXPECT_FALSE(rawJobFileRemains(lp));

    StandInPrintClient refusing(StandInPrintClient::Behaviour::failsWithMessage);
    // Made from a temporary transport; the refusal surfaces only when the job is called.
    const DeviceJob refused = CUPSRawPrintTransport{LpPrintClient(refusing.program())}.sendJob(QByteArray("x"), QStringLiteral("Thermal"));
    try {
        refused();
        ADD_FAILURE() << "a refused job throws";
    } catch (const ReceiptHardwareError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The printer didn't accept the command: lp: The printer or class does not exist."));
    }
}

TEST(RawPrintTransport, OnThePoolAPrinterThatDoesNotAnswerLeavesTheWindowsThreadFree)
{
    StandInPrintClient lp(StandInPrintClient::Behaviour::hangs);
    ThreadPoolTaskRunner runner;
    QObject receiver;
    QStringList events;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a guard, not a wait: the loop ends at the job's end
    // The job runs on the pool. The callback, tied to receiver, gets no value on success or the
    // problem's message on failure.
    DeviceJobs::run(runner, &receiver, CUPSRawPrintTransport{LpPrintClient(lp.program(), 300)}.sendJob(QByteArray("abc"), QStringLiteral("Thermal")),
                    [&](const std::optional<QString>& problem) {
                        events << QStringLiteral("ended: ") + problem.value_or(QStringLiteral("sent"));
                        loop.quit();
                    });
    // The window's thread goes on at once: its events are handled while the printer says nothing.
    QTimer::singleShot(0, &receiver, [&] { events << QStringLiteral("window answered"); });
    events << QStringLiteral("returned");
    loop.exec();
    // "returned" coming first shows that run did not wait for the job. The window event before the
    // end shows the thread stayed free while lp hung.
    EXPECT_EQ(events, (QStringList{"returned", "window answered",
                                   "ended: The printer didn't accept the command: lp didn't finish within 1 second, so the job was stopped."}));
    EXPECT_EQ(lp.arguments().size(), 7);
}
