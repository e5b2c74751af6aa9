/*
 * Runs a callback in a forked child and keeps that child alive until destruction. One pipe reports
 * whether the callback succeeded, and closing the second pipe's write end in the destructor lets
 * the child exit. With killed, the child dies by SIGKILL after the callback and is reaped at once.
 */
#pragma once

#include <functional>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Another copy of the application, in a process of its own, holding what `take` takes until it
// is ended; or, killed at once, leaving its locks behind.
class OtherCopy {
public:
    explicit OtherCopy(const std::function<bool()>& take, bool killed = false)
    {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            const char taken = take() ? 'y' : 'n';
            if (killed)
                ::raise(SIGKILL);
            [[maybe_unused]] const ssize_t said = ::write(ready[1], &taken, 1);
            char none;
            // Blocks until the parent closes its write end; read then returns end-of-file and the
            // child exits.
            [[maybe_unused]] const ssize_t heard = ::read(hold[0], &none, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        char taken = 'n';
        if (killed) {
            ::waitpid(m_pid, nullptr, 0);
            // Already reaped, so the destructor must not wait on it again.
            m_pid = -1;
        } else if (::read(ready[0], &taken, 1) == 1 && taken == 'y') {
            m_holds = true;
        }
        ::close(ready[0]);
    }
    ~OtherCopy()
    {
        if (m_hold >= 0)
            ::close(m_hold);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
    bool holds() const { return m_holds; }

private:
    pid_t m_pid = -1;
    int m_hold = -1;
    bool m_holds = false;
};
