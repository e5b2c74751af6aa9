#pragma once

#include <atomic>

// Asks the work under way on a runner's thread to give up early, as when the application closes:
// an outside program started for it is ended at once, and no new one starts. The runner makes it
// the current one on its thread while its work runs; work elsewhere has none.
class WorkStop {
public:
    WorkStop();
    ~WorkStop();
    WorkStop(const WorkStop&) = delete;
    WorkStop& operator=(const WorkStop&) = delete;

    // From any thread; it stays asked.
    void request();
    bool requested() const { return m_requested.load(); }
    // Becomes readable (poll) once asked; -1 when the system gave none, and requested() is
    // then to be looked at now and again.
    int descriptor() const { return m_descriptor; }

    // The one set on this thread, or none.
    static const WorkStop* current();
    // Sets one as this thread's while it lives.
    class Scope {
    public:
        explicit Scope(const WorkStop* stop);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const WorkStop* m_outer;
    };

private:
    std::atomic<bool> m_requested{false};
    int m_descriptor = -1;
};
