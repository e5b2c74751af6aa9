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
#include <poll.h>
#include <spawn.h>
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

// Starts the program in a process group of its own; its pid, or -1 with `problem` said.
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, complaintFd, STDERR_FILENO);
    // Nothing of this process's own (the store's lock, its files) goes with it.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Signals this process ignores are the program's own again.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argvPointers.data(), envpPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        problem = qt_error_string(failed);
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
