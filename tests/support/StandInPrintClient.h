#pragma once

// Stand-in print clients: small shell scripts put where /usr/bin/lp would be, which record their
// arguments and the job file, refuse the job, or never end.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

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
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\n%1").arg(body).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    QString argumentsPath() const { return m_dir.filePath(QStringLiteral("arguments.txt")); }
    QString jobsPath() const { return m_dir.filePath(QStringLiteral("jobs.bin")); }

    QTemporaryDir m_dir;
};
