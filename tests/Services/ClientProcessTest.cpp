#include "Services/ClientProcess.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A program the system has no room to start (no process can be made for it) is told as not
// started, with the system's reason, as a program that is not there is: not as a program that
// ran and failed.
TEST(ClientProcess, AProgramWithoutRoomForItsProcessIsToldAsNotStartedAndWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the administrator can run a test process under an account of its own";
    int results[2];
    ASSERT_EQ(::pipe(results), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(results[0]);
        // An account no other process runs under, allowed two processes: this one and the guard
        // that leads the program's group; the program's own is one too many.
        const uid_t account = 3999999;
        const rlimit two{2, 2};
        if (::setgid(account) != 0 || ::setuid(account) != 0 || ::setrlimit(RLIMIT_NPROC, &two) != 0)
            ::_exit(2);
        const ClientRun run = ClientProcess::run(QStringLiteral("/bin/true"), {}, ClientProcess::Options{});
        const QByteArray said = QByteArray::number(int(run.end)) + ' ' + QByteArray::number(run.exitCode) + ' ' + run.startProblem.toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(results[1], said.constData(), size_t(said.size()));
        ::_exit(0);
    }
    ::close(results[1]);
    QByteArray said;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(results[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            said.append(buffer, n);
    ::close(results[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the account could not be arranged";
    EXPECT_EQ(said, QByteArray::number(int(ClientRun::End::notStarted)) + " 0 " + QByteArray(std::strerror(EAGAIN)));
}
