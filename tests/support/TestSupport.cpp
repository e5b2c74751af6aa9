#include "support/TestSupport.h"

#include "Utilities/Clock.h"

#include <QFile>

TempStoreDir::TempStoreDir() = default;

QString TempStoreDir::path(const QString& fileName) const { return m_dir.filePath(fileName); }

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

FixedClock::FixedClock(const QDateTime& t) : m_time(std::make_shared<QDateTime>(t))
{
    auto time = m_time;
    Clock::setProvider([time] { return *time; });
}

FixedClock::~FixedClock() { Clock::setProvider({}); }

void FixedClock::set(const QDateTime& t) { *m_time = t; }

void FixedClock::advanceSeconds(qint64 s) { *m_time = m_time->addSecs(s); }
