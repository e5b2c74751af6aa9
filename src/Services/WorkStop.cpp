/*
 * Keeps a stop flag, an eventfd that waiting code can poll, and a per-thread pointer to the stop
 * in force. request() sets the flag and makes the descriptor readable; Scope saves the pointer it
 * replaces and puts it back, so scopes nest.
 */
#include "Services/WorkStop.h"

#include "Services/ServicesLog.h"

#include <QString>
#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

thread_local const WorkStop* t_currentStop = nullptr;

} // namespace

WorkStop::WorkStop() : m_descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_descriptor < 0)
        qCWarning(lcServices) << "No descriptor to stop outside programs with, so they are looked at every few milliseconds:"
                              << qt_error_string(errno);
}

WorkStop::~WorkStop()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void WorkStop::request()
{
    // exchange lets only the first request write; later requests, or a stop without a descriptor,
    // just leave the flag set.
    if (m_requested.exchange(true) || m_descriptor < 0)
        return;
    // Never read back: the descriptor stays readable from now on.
    const std::uint64_t one = 1;
    if (::write(m_descriptor, &one, sizeof one) != ssize_t(sizeof one))
        qCWarning(lcServices) << "The stop couldn't be signalled; a program under way ends at its time-out:" << qt_error_string(errno);
}

const WorkStop* WorkStop::current() { return t_currentStop; }

WorkStop::Scope::Scope(const WorkStop* stop) : m_outer(t_currentStop) { t_currentStop = stop; }

WorkStop::Scope::~Scope() { t_currentStop = m_outer; }
