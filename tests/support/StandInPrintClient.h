#pragma once

// Stand-in print clients: small shell scripts put where /usr/bin/lp would be, which record their
// arguments and the job file, refuse the job, or never end; and beside it the stand-in lpstat,
// which answers with the queue listing the test gives (none by default), fails, or never ends.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

class StandInPrintClient {
public:
    enum class Behaviour { records, failsWithMessage, failsSilently, hangs };

    explicit StandInPrintClient(Behaviour behaviour = Behaviour::records)
    {
        // Every stand-in first records its arguments, one per line; the last one is the job file.
        QString body = QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; last=\"$a\"; done\n").arg(argumentsPath());
        switch (behaviour) {
        case Behaviour::records:
            body += QStringLiteral("cat \"$last\" >> '%1'\nexit 0\n").arg(jobsPath());
            break;
        case Behaviour::failsWithMessage:
            body += QStringLiteral("echo 'lp: The printer or class does not exist.' >&2\nexit 1\n");
            break;
        case Behaviour::failsSilently:
            body += QStringLiteral("exit 3\n");
            break;
        case Behaviour::hangs:
            body += QStringLiteral("exec sleep 20\n");
            break;
        }
        writeScript(program(), body);
        answerQueues(QString());
    }

    // lp records its arguments, then runs this shell text; "$here" is the stand-ins' folder.
    void programDoes(const QString& body)
    {
        writeScript(program(), QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n%2").arg(argumentsPath(), body));
    }
    // lpstat records its run, then runs this shell text.
    void statusDoes(const QString& body) { writeStatusScript(body); }
    // A file in the stand-ins' folder ("$here/name" in their shell text).
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The process ids the stand-ins wrote, one a line, to "$here/pids".
    std::vector<qint64> recordedProcesses() const
    {
        std::vector<qint64> pids;
        QFile f(file(QStringLiteral("pids")));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    pids.push_back(line.trimmed().toLongLong());
        return pids;
    }
    // Whether the process runs (or sleeps): a process that has ended, waiting only to be reaped, does not.
    static bool processRuns(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const qsizetype afterName = text.lastIndexOf(')');
        return afterName >= 0 && afterName + 2 < text.size() && text[afterName + 2] != 'Z' && text[afterName + 2] != 'X';
    }

    // What lpstat prints (as "lpstat -e -l -p -a" would) and its exit status; `error` goes to
    // standard error. Each run appends its arguments, on one line, to statusRuns().
    void answerQueues(const QString& listing, int exitStatus = 0, const QString& error = QString())
    {
        QFile out(m_dir.filePath(QStringLiteral("lpstat-output.txt")));
        out.open(QIODevice::WriteOnly);
        out.write(listing.toUtf8());
        out.close();
        QFile err(m_dir.filePath(QStringLiteral("lpstat-error.txt")));
        err.open(QIODevice::WriteOnly);
        err.write(error.toUtf8());
        err.close();
        writeStatusScript(QStringLiteral("cat '%1'\ncat '%2' >&2\nexit %3\n")
                              .arg(out.fileName(), err.fileName(), QString::number(exitStatus)));
    }
    // lpstat never ends, as with a print server that takes the connection and never answers.
    void statusHangs() { writeStatusScript(QStringLiteral("exec sleep 20\n")); }
    QString statusProgram() const { return m_dir.filePath(QStringLiteral("lpstat")); }
    // The arguments of every lpstat run, one line each.
    QStringList statusRuns() const
    {
        QFile f(m_dir.filePath(QStringLiteral("lpstat-runs.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        out.removeLast();
        return out;
    }

    QString program() const { return m_dir.filePath(QStringLiteral("lp")); }
    // Every argument of every run, in order.
    QStringList arguments() const
    {
        QFile f(argumentsPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        out.removeLast();
        return out;
    }
    // The bytes of every job file, one after another.
    QByteArray jobBytes() const
    {
        QFile f(jobsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void writeStatusScript(const QString& body)
    {
        writeScript(statusProgram(), QStringLiteral("echo \"$*\" >> '%1'\n%2").arg(m_dir.filePath(QStringLiteral("lpstat-runs.txt")), body));
    }
    void writeScript(const QString& path, const QString& body)
    {
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\nhere='%1'\n%2").arg(m_dir.path(), body).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString argumentsPath() const { return m_dir.filePath(QStringLiteral("arguments.txt")); }
    QString jobsPath() const { return m_dir.filePath(QStringLiteral("jobs.bin")); }

    QTemporaryDir m_dir;
};
