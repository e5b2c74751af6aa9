#pragma once

#include <QString>
#include <QStringList>

// Runs the command-line print client with an argument list (never through a shell) and waits
// for it; a client still running after the time-out is stopped, so a stuck queue cannot hang the
// till. The program and the time-out can be replaced for tests.
class LpPrintClient {
public:
    static constexpr int defaultTimeoutMs = 15000;
    static QString defaultProgram() { return QStringLiteral("/usr/bin/lp"); }

    explicit LpPrintClient(QString program = defaultProgram(), int timeoutMs = defaultTimeoutMs);

    // Exit status 0 is success. Otherwise throws PrintJobError: not started, stopped after the
    // time-out, or refused with what the client wrote to standard error (trimmed), or
    // "lp exited with status N" when it wrote nothing.
    void run(const QStringList& arguments) const;

    const QString& program() const { return m_program; }
    int timeoutMs() const { return m_timeoutMs; }

private:
    QString m_program;
    int m_timeoutMs;
};
