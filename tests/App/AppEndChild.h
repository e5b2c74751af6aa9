#pragma once

// The application as main runs it (tests/support/app_end_child.cpp), in a process of its own on a
// test's folder, to be ended from outside: a signal, a kill, or a line on its standard input.

#include "Models/Customer.h"
#include "Models/Product.h"
#include "Persistence/ModelContainer.h"
#include "Services/InstanceLock.h"
#include "Services/MarketRegistry.h"
#include "support/StoreReadBack.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// The application as main runs it, in a process of its own, on the test's folder.
class AppEndChild {
public:
    explicit AppEndChild(const TempStoreDir& dir, const QStringList& what, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                         const std::function<void()>& beforeStart = {})
        : m_dir(dir)
    {
        m_process.setProcessEnvironment(environment);
        // In the child, before the program starts: what it inherits from whoever starts it.
        if (beforeStart)
            m_process.setChildProcessModifier(beforeStart);
        m_process.setProgram(QStringLiteral(DRAVIK_APP_END_CHILD));
        m_process.setArguments(QStringList{registryFile(), supportFolder()} + what);
        m_process.start();
    }
    ~AppEndChild()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

    // Whether it said "ready" (its screen set up) before it ended.
    bool ready() { return said("ready"); }
    // Whether it said the line (or a line starting with it) before it ended.
    bool said(const QByteArray& line)
    {
        while (!(m_said.startsWith(line) || m_said.contains('\n' + line))) {
            if (!m_process.waitForReadyRead(60000))
                return false;
            m_said += m_process.readAllStandardOutput();
        }
        return true;
    }
    const QByteArray& saidSoFar() const { return m_said; }
    // Whether its log has said the text before it ended.
    bool logged(const QString& text)
    {
        m_process.setReadChannel(QProcess::StandardError);
        bool found = true;
        while (!m_log.contains(text)) {
            if (!m_process.waitForReadyRead(60000)) {
                found = false;
                break;
            }
            m_log += QString::fromUtf8(m_process.readAllStandardError());
        }
        m_process.setReadChannel(QProcess::StandardOutput);
        return found;
    }
    // Whether it has ended within the time; its log is read then.
    bool endsWithin(int milliseconds)
    {
        if (!m_process.waitForFinished(milliseconds))
            return false;
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        m_said += m_process.readAllStandardOutput();
        return true;
    }
    // Ended by a signal (SIGXFSZ), not by an exit of its own.
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    int exitCode() const { return m_process.exitCode(); }
    // Only while it runs: the id of none (0) would signal the test's own process group.
    void signal(int number)
    {
        if (m_process.state() != QProcess::NotRunning && m_process.processId() > 0)
            ::kill(pid_t(m_process.processId()), number);
    }
    qint64 pid() const { return m_process.processId(); }
    void tell(const QByteArray& line) { m_process.write(line + '\n'); }
    // Waits for its end: whether it exited by itself with status 0.
    bool endedNormally()
    {
        if (!m_process.waitForFinished(60000))
            return false;
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    const QString& log() const { return m_log; }

    QString registryFile() const { return m_dir.path(QStringLiteral("registry.ini")); }
    QString supportFolder() const { return m_dir.path(QStringLiteral("support")); }
    // The active store's file, as the running copy made it: only read, the registry is its own.
    QString storeFile() const
    {
        const MarketRegistry registry(registryFile(), supportFolder());
        const std::optional<MarketInfo> active = registry.activeMarket();
        if (!active) {
            ADD_FAILURE() << "the registry names no active store";
            return QString();
        }
        return registry.storeFilePath(*active);
    }
    // The lock files a running copy holds: the data folder's and the store's.
    QStringList lockFiles() const { return {QDir(supportFolder()).filePath(InstanceLock::kFileName), ModelContainer::lockFilePath(storeFile())}; }
    QStringList locksLeft() const { return existing(lockFiles()); }
    static QStringList existing(const QStringList& files)
    {
        QStringList left;
        for (const QString& file : files)
            if (QFile::exists(file))
                left << file;
        return left;
    }
    QString storedPhone() const
    {
        StoreReadBack back(storeFile());
        const Customer* kofi = back.context().first(FetchDescriptor<Customer>{}.where(QStringLiteral("name"), QStringLiteral("Kofi")));
        return kofi ? kofi->phone() + QStringLiteral(" / ") + QString::number(kofi->creditLimit()) : QStringLiteral("(none)");
    }

    QString storedEmail() const
    {
        StoreReadBack back(storeFile());
        const Customer* kofi = back.context().first(FetchDescriptor<Customer>{}.where(QStringLiteral("name"), QStringLiteral("Kofi")));
        return kofi ? kofi->email() : QStringLiteral("(none)");
    }

    QString storedCode(const QString& product) const
    {
        StoreReadBack back(storeFile());
        const Product* p = back.context().first(FetchDescriptor<Product>{}.where(QStringLiteral("name"), product));
        return p ? p->sku() : QStringLiteral("(none)");
    }

private:
    const TempStoreDir& m_dir;
    QProcess m_process;
    QByteArray m_said;
    QString m_log;
};
