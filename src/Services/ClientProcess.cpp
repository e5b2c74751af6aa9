#include "Services/ClientProcess.h"

#include "Services/ServicesLog.h"
#include "Services/WorkStop.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// How often a run looks when the system gives no descriptor to wait on (the program's end, a stop).
constexpr int kClientTickMs = 20;
// Read once the program has ended: what it left in the pipe, not a stream from what it started.
constexpr qint64 kReadAfterEnd = 4 * 1024 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// The end this process reads from, not blocking, and the end the program writes to.
bool openPipe(Descriptor& readEnd, Descriptor& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return ::fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0;
}

// One of the program's outputs: what is kept of it, and whether it may still say more.
struct Channel {
    Descriptor readEnd;
    QByteArray* kept = nullptr;
    qint64* leftOut = nullptr;
    qsizetype bound = 0;
    bool open = false;

    // Reads what is there, at most `limit` bytes; closes the channel at its end.
    void read(std::vector<char>& buffer, qint64 limit)
    {
        while (open && limit > 0) {
            const ssize_t n = ::read(readEnd.get(), buffer.data(), std::min<std::size_t>(buffer.size(), std::size_t(limit)));
            if (n > 0) {
                const qsizetype keep = std::clamp<qsizetype>(bound - kept->size(), 0, qsizetype(n));
                kept->append(buffer.data(), keep);
                *leftOut += n - keep;
                limit -= n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                // Its end (or a pipe that cannot be read, which says no more either).
                open = false;
                readEnd.reset();
            }
        }
    }
};

std::vector<QByteArray> environmentFor(const ClientProcess::Options& options)
{
    std::vector<QByteArray> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (options.cLocale && std::strncmp(*entry, "LC_ALL=", 7) == 0)
            continue;
        entries.emplace_back(*entry);
    }
    if (options.cLocale)
        entries.emplace_back("LC_ALL=C");
    return entries;
}

std::vector<char*> pointersTo(std::vector<QByteArray>& strings)
{
    std::vector<char*> pointers;
    for (QByteArray& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Everything the children need, made before they are forked: after the fork only calls that are
// safe in a child of a process with threads may run there (no allocation, no locks).
struct Launch {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    int outputFd = -1;  // -1: /dev/null
    int complaintFd = -1;
    int failureFd = -1;  // where the program's child writes errno when it cannot run the program
    pid_t application = -1;
};

// The guard's answer to the application's end (the parent-death signal) or to an end asked from
// outside: the whole group goes, the client and all it started, the guard with them.
extern "C" void endClientGroup(int) { ::kill(0, SIGKILL); }

void closeFrom(int first, int keep)
{
    // Each side of the descriptor kept; the system's call, else one by one up to a bound.
    const auto closeRange = [](int from, int to) {
        if (from > to)
            return;
        if (::syscall(SYS_close_range, unsigned(from), unsigned(to), 0u) != 0)
            for (int fd = from; fd <= std::min(to, 65535); ++fd)
                ::close(fd);
    };
    if (keep >= first) {
        closeRange(first, keep - 1);
        closeRange(keep + 1, INT_MAX);
    } else {
        closeRange(first, INT_MAX);
    }
}

void setDisposition(int signal, void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// In the client's own process: its standard streams, nothing else of the application's, its
// signals as a new program has them, and the end of its guard is its own end.
[[noreturn]] void runClient(const Launch& launch, pid_t guard)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != guard)
        ::_exit(127);
    // Above the standard numbers first, so that no stream is put over another still to be placed.
    const auto lifted = [](int fd) { return fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1) : -1; };
    const int nothing = lifted(::open("/dev/null", O_RDWR | O_CLOEXEC));
    const int output = launch.outputFd >= 0 ? lifted(launch.outputFd) : nothing;
    const int complaint = lifted(launch.complaintFd);
    // Kept open past the streams' placing, whatever number it has.
    const int failure = launch.failureFd > STDERR_FILENO ? launch.failureFd : lifted(launch.failureFd);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(complaint, STDERR_FILENO);
    closeFrom(STDERR_FILENO + 1, failure);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(launch.path, launch.argv, launch.envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t told = ::write(failure, &error, sizeof error);
    ::_exit(127);
}

// The guard: leads the client's process group and ends the whole group when the application
// ends, however it ends (a kill included: the parent-death signal), or when it is asked to end;
// otherwise it waits for the client and ends as the client ended.
[[noreturn]] void runGuard(const Launch& launch)
{
    ::setpgid(0, 0);
    // The application's handlers are not the guard's; signals ignored there are the client's own
    // again (the guard runs no program of its own).
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            setDisposition(signal, SIG_DFL);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        setDisposition(signal, endClientGroup);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != launch.application)
        ::kill(0, SIGKILL);
    const pid_t guard = ::getpid();
    const pid_t client = ::_Fork();
    if (client == 0)
        runClient(launch, guard);
    if (client < 0) {
        // Told as the program's own failure to start is: why it could not be started.
        const int error = errno;
        [[maybe_unused]] const ssize_t told = ::write(launch.failureFd, &error, sizeof error);
        ::_exit(127);
    }
    // Nothing of the application's stays open here: its files, the store, the pipes (the client
    // has its own ends).
    closeFrom(0, -1);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int status = 0;
    pid_t ended = -1;
    do
        ended = ::waitpid(client, &status, 0);
    while (ended < 0 && errno == EINTR);
    if (ended != client)
        ::kill(0, SIGKILL);
    if (WIFEXITED(status))
        ::_exit(WEXITSTATUS(status));
    // Ended by a signal: the guard ends by the same one, so the application reads it so.
    const int signal = WTERMSIG(status);
    setDisposition(signal, SIG_DFL);
    ::kill(::getpid(), signal);
    ::_exit(128 + signal);
}

// Starts the program under a guard of its own, in a process group of its own; the guard's pid,
// or -1 with `problem` said. The group lives no longer than this process.
pid_t spawn(const QString& program, const QStringList& arguments, const ClientProcess::Options& options, int outputFd, int complaintFd,
            QString& problem)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> argv{path};
    for (const QString& argument : arguments)
        argv.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> envp = environmentFor(options);
    std::vector<char*> argvPointers = pointersTo(argv);
    std::vector<char*> envpPointers = pointersTo(envp);
    Descriptor failureRead;
    Descriptor failureWrite;
    if (!openPipe(failureRead, failureWrite)) {
        problem = qt_error_string(errno);
        return -1;
    }
    // Blocking reads of the failure pipe: it ends when the program runs.
    ::fcntl(failureRead.get(), F_SETFL, 0);
    Launch launch{path.constData(), argvPointers.data(), envpPointers.data(), outputFd, complaintFd, failureWrite.get(), ::getpid()};

    // No signal is handled in the children before their own handling is set.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid = ::_Fork();
    if (pid == 0)
        runGuard(launch);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    failureWrite.reset();
    if (pid < 0) {
        problem = qt_error_string(forkError);
        return -1;
    }
    // Also here, so that the group is there whichever side runs first.
    ::setpgid(pid, pid);
    int error = 0;
    ssize_t n = -1;
    do
        n = ::read(failureRead.get(), &error, sizeof error);
    while (n < 0 && errno == EINTR);
    if (n == ssize_t(sizeof error)) {
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        problem = qt_error_string(error);
        return -1;
    }
    return pid;
}

// A descriptor that becomes readable when the process ends; -1 where the system has none. Asked
// by its number: the C library's declaration is not usable from C++ everywhere.
int endDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Whether the program itself has ended, without reaping it: its group keeps its number meanwhile.
bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

} // namespace

ClientRun ClientProcess::run(const QString& program, const QStringList& arguments, const Options& options)
{
    ClientRun result;
    const WorkStop* stop = WorkStop::current();
    if (stop && stop->requested()) {
        result.end = ClientRun::End::stopped;
        return result;
    }
    Channel output{{}, &result.output, &result.outputLeftOut, options.outputBound, options.outputBound > 0};
    Channel complaint{{}, &result.complaint, &result.complaintLeftOut, options.complaintBound, true};
    Descriptor outputWrite;
    Descriptor complaintWrite;
    if ((output.open && !openPipe(output.readEnd, outputWrite)) || !openPipe(complaint.readEnd, complaintWrite)) {
        result.startProblem = qt_error_string(errno);
        return result;
    }
    const pid_t pid = spawn(program, arguments, options, outputWrite.get(), complaintWrite.get(), result.startProblem);
    outputWrite.reset();
    complaintWrite.reset();
    if (pid < 0)
        return result;

    // Readable once the program has ended; without it, it is looked at every tick.
    const Descriptor ended(endDescriptor(pid));
    const int stopFd = stop ? stop->descriptor() : -1;
    const bool tick = ended.get() < 0 || (stop && stopFd < 0);
    std::vector<char> buffer(kReadChunk);
    const QDeadlineTimer deadline(options.timeoutMs);
    bool programEnded = false;
    for (;;) {
        if (stop && stop->requested()) {
            result.end = ClientRun::End::stopped;
            break;
        }
        qint64 left = deadline.remainingTime();
        if (left <= 0) {
            result.end = ClientRun::End::timedOut;
            break;
        }
        if (tick)
            left = std::min<qint64>(left, kClientTickMs);
        pollfd fds[4];
        nfds_t count = 0;
        Channel* channels[2] = {nullptr, nullptr};
        for (Channel* channel : {&output, &complaint})
            if (channel->open) {
                channels[count] = channel;
                fds[count++] = {channel->readEnd.get(), POLLIN, 0};
            }
        const nfds_t channelCount = count;
        if (ended.get() >= 0)
            fds[count++] = {ended.get(), POLLIN, 0};
        if (stopFd >= 0)
            fds[count++] = {stopFd, POLLIN, 0};
        const int ready = ::poll(fds, count, int(left));
        if (ready < 0 && errno != EINTR) {
            qCWarning(lcServices) << "Waiting for" << QFileInfo(program).fileName() << "failed, so it is ended:" << qt_error_string(errno);
            result.end = ClientRun::End::timedOut;
            break;
        }
        // One read each round, so a program that never stops talking still meets its time-out.
        for (nfds_t i = 0; i < channelCount; ++i)
            if (fds[i].revents != 0)
                channels[i]->read(buffer, qint64(buffer.size()));
        if (ended.get() >= 0 ? (ready > 0 && (fds[channelCount].revents & POLLIN)) : hasEnded(pid)) {
            programEnded = true;
            break;
        }
    }
    // The group: the program itself after its time-out or a stop, and whatever it left running.
    // It is not reaped yet, so the group's number is still its own.
    if (::kill(-pid, SIGKILL) != 0 && errno != ESRCH)
        qCWarning(lcServices) << "The programs started by" << QFileInfo(program).fileName() << "couldn't be ended:" << qt_error_string(errno);
    if (programEnded) {
        // What it wrote before it ended is in the pipe still.
        output.read(buffer, kReadAfterEnd);
        complaint.read(buffer, kReadAfterEnd);
    }
    int status = 0;
    pid_t reaped = -1;
    do
        reaped = ::waitpid(pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    if (result.end == ClientRun::End::notStarted) {
        if (reaped == pid && WIFEXITED(status)) {
            result.end = ClientRun::End::exited;
            result.exitCode = WEXITSTATUS(status);
        } else {
            if (reaped != pid)
                qCWarning(lcServices) << "How" << QFileInfo(program).fileName() << "ended couldn't be read:" << qt_error_string(errno);
            result.end = ClientRun::End::signalled;
        }
    }
    return result;
}
