#include "Components/ScanBurstDetector.h"

#include <QElapsedTimer>
#include <QKeyEvent>

namespace {

qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

bool isModifierOnly(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

} // namespace

ScanBurstDetector::ScanBurstDetector(Clock clock) { setClock(std::move(clock)); }

void ScanBurstDetector::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
    reset();
}

void ScanBurstDetector::reset()
{
    m_run.clear();
    m_startedRun = false;
}

std::optional<QString> ScanBurstDetector::feed(const QKeyEvent& event)
{
    m_startedRun = false;
    const int key = event.key();
    // A scanner holds Shift for capitals: that alone neither adds to nor breaks the run.
    if (isModifierOnly(key))
        return std::nullopt;
    // The window system's own time of the key when it gives one: keys typed while the application
    // was busy keep their real gaps and are not taken for a scanner's burst when handled at once.
    const bool stamped = event.timestamp() != 0;
    const qint64 now = stamped ? qint64(event.timestamp()) : m_clock();
    const qint64 gap = now - m_lastKeyAt;
    const bool soon = !m_run.isEmpty() && stamped == m_lastKeyStamped && gap >= 0 && gap <= maxKeyGapMs;
    // A shortcut is a person's.
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QString code = m_run;
        reset();
        if (plain && soon && code.size() >= minCodeLength)
            return code;
        return std::nullopt;
    }
    const QString text = event.text();
    // A held key repeats about as fast as a scanner types; an editing key is a person's.
    const bool character = plain && !event.isAutoRepeat() && !text.isEmpty() && text.at(0).isPrint();
    if (!character) {
        reset();
        return std::nullopt;
    }
    if (!soon) {
        m_run.clear();
        m_startedRun = true;
    }
    m_run += text;
    m_lastKeyAt = now;
    m_lastKeyStamped = stamped;
    return std::nullopt;
}
