#include "App/QuitSignals.h"

#include "Components/UiLog.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kQuitSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's end the handler writes to; -1 while nothing is installed.
volatile sig_atomic_t quitSignalWriteEnd = -1;

extern "C" void onQuitSignal(int signal)
{
    // Only what is safe in a handler: write(2), and errno kept for the code it interrupted.
    const int savedErrno = errno;
    const int fd = quitSignalWriteEnd;
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a request to end: this one may go.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcUi) << "No pipe for the signals to end by; SIGTERM, SIGINT and SIGHUP end the application at once:"
                        << qt_error_string(errno);
        return;
    }
    m_readEnd = fds[0];
    quitSignalWriteEnd = fds[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action{};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls go on: the request is handled from the event loop.
    action.sa_flags = SA_RESTART;
    static_assert(std::tuple_size_v<decltype(m_previous)> == kQuitSignals.size());
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        Previous& previous = m_previous[i];
        previous.signal = kQuitSignals[i];
        if (::sigaction(previous.signal, nullptr, &previous.action) != 0) {
            qCWarning(lcUi) << "The handling of" << name(previous.signal) << "couldn't be read:" << qt_error_string(errno);
            continue;
        }
        // Whoever started the application asked it to outlive the terminal or Ctrl+C; a request
        // to end that way is not one. SIGTERM is always a request to end.
        if (previous.signal != SIGTERM && previous.action.sa_handler == SIG_IGN && !(previous.action.sa_flags & SA_SIGINFO))
            continue;
        if (::sigaction(previous.signal, &action, nullptr) != 0)
            qCWarning(lcUi) << "The handler for" << name(previous.signal) << "couldn't be installed:" << qt_error_string(errno);
        else
            previous.replaced = true;
    }
}

QuitSignals::~QuitSignals()
{
    if (m_readEnd < 0)
        return;
    for (const Previous& previous : m_previous)
        if (previous.replaced)
            ::sigaction(previous.signal, &previous.action, nullptr);
    const int writeEnd = quitSignalWriteEnd;
    quitSignalWriteEnd = -1;
    ::close(writeEnd);
    ::close(m_readEnd);
}

QString QuitSignals::name(int signal)
{
    switch (signal) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}

void QuitSignals::readPipe()
{
    unsigned char numbers[16];
    for (;;) {
        const ssize_t n = ::read(m_readEnd, numbers, sizeof numbers);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            emit received(numbers[i]);
    }
}
