#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class QKeyEvent;

// Tells a barcode scanner's keys from a person's. A scanner types its code as a burst of
// characters a few milliseconds apart and ends it with Return; a person's keys come much further
// apart. Fed every key press before it is delivered, it gives the code when a Return ends such a
// burst, and says when a key began a new run of characters (what it lands in is worth keeping, in
// case the run turns out to be a scan).
class ScanBurstDetector {
public:
    // Milliseconds from any fixed start; tests give their own. Used for a key the window system
    // gives no time of its own (QInputEvent::timestamp() of 0).
    using Clock = std::function<qint64()>;

    // The most a scanner leaves between two keys of one code, Return included; a person's keys
    // come 80 ms or more apart.
    static constexpr qint64 maxKeyGapMs = 50;
    // The fewest characters a scanned code has.
    static constexpr int minCodeLength = 4;

    // Without a clock, the machine's monotonic clock.
    explicit ScanBurstDetector(Clock clock = {});

    void setClock(Clock clock);

    // The scanned code when this key is the Return that ends a scanner's burst; otherwise none.
    std::optional<QString> feed(const QKeyEvent& event);
    // Whether the last key fed was the first character of a run.
    bool startedRun() const { return m_startedRun; }
    void reset();

private:
    Clock m_clock;
    QString m_run;
    qint64 m_lastKeyAt = 0;
    bool m_lastKeyStamped = false;
    bool m_startedRun = false;
};
