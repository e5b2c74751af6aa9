#include "Utilities/FileLock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// QLockFile's own contents for a process that has ended: no process runs with an id this high.
QByteArray lockOfAnEndedProcess()
{
    return QByteArray("2147480000\n") + QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n";
}

} // namespace

// A lock file that names an ended process is taken over, unless another copy holds its flock (as
// one does from making its lock, and while it takes a stale lock over): then it is left as it is
// and told as held.
TEST(FileLock, ALockOfAnEndedProcessIsTakenOverOnlyWhenNobodyHoldsItsFlock)
{
    struct Case {
        const char* what;
        QByteArray contents;
        bool old;
        bool flockHeld;
        bool taken;
    };
    const Case cases[] = {
        {"an ended process's lock", lockOfAnEndedProcess(), false, false, true},
        {"an ended process's lock another copy is taking over", lockOfAnEndedProcess(), false, true, false},
        {"an empty lock left long ago", QByteArray(), true, false, true},
        {"an empty lock long ago that another copy has just made its own", QByteArray(), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.lock"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
            file.close();
            if (c.old) {
                ASSERT_TRUE(file.open(QIODevice::Append)
                            && file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            }
        }
        // The other copy's open file and its flock: an open description of its own, as another
        // process would have.
        const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        if (c.flockHeld) {
            ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        }

        FileLock lock(path);
        EXPECT_EQ(lock.tryLock(), c.taken);
        if (c.taken) {
            EXPECT_FALSE(lock.heldElsewhere());
            EXPECT_NE(fileBytes(path), c.contents) << "the lock file is this process's own now";
        } else {
            EXPECT_TRUE(lock.heldElsewhere());
            EXPECT_EQ(fileBytes(path), c.contents) << "the other copy's lock file is left in place";
        }
        lock.unlock();
        ::close(other);
    }
}
