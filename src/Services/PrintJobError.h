#pragma once

#include "Utilities/DravikError.h"

// A print job the printing system did not take: the client could not start, refused the job
// (its own explanation, or its exit status) or did not end in time and was stopped.
class PrintJobError : public DravikError {
public:
    enum class Kind { cannotStart, refused, timedOut };

    static PrintJobError cannotStart(const QString& program, const QString& reason);
    static PrintJobError refused(const QString& detail);
    static PrintJobError timedOut(const QString& program, int seconds);

    Kind kind() const { return m_kind; }

private:
    PrintJobError(Kind kind, QString message) : DravikError(std::move(message)), m_kind(kind) {}
    Kind m_kind;
};
