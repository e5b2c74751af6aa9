/*
 * Feeds synthetic key presses to ScanBurstDetector and checks which runs it reports as a scanned
 * code. Each detector gets a clock function over a local variable that the test advances, so gaps
 * are exact. The second test reads startedRun() after each feed. The third sets the events' own
 * timestamps apart from that clock to show the detector times keys by their timestamps.
 */
#include "Components/ScanBurstDetector.h"

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// One key: its text (Return when empty), how long after the key before it, and its modifiers.
struct BurstKey {
    // An empty text stands for Return; after is the gap in milliseconds and defaults to a quick 8.
    QString text;
    qint64 after = 8;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool autoRepeat = false;
};

struct BurstCase {
    const char* name;
    std::vector<BurstKey> keys;
    std::optional<QString> code;
};

std::vector<BurstKey> evenlyTyped(const QString& text, qint64 gap)
{
    std::vector<BurstKey> out;
    for (const QChar c : text)
        out.push_back({QString(c), gap});
    // Closes the run with a Return at the same gap, as a scanner would.
    out.push_back({QString(), gap});
    return out;
}

std::vector<BurstKey> burstJoined(std::vector<BurstKey> a, const std::vector<BurstKey>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(ScanBurstDetector, TellsAScannersBurstFromAPersonsTyping)
{
    using D = ScanBurstDetector;
    // 4 digits at maxKeyGapMs still count, but 3 at 8 ms do not. In the hand-then-burst case the
    // 300 ms gap before 6 starts a new run, so only 6001234 is reported. In the pause case the 400
    // ms gap leaves a run of one key before Return. Of two codes in a row, the later report wins.
    const std::vector<BurstCase> cases{
        {"a scanner's code", evenlyTyped(QStringLiteral("6001234500017"), 8), QStringLiteral("6001234500017")},
        {"keys at the longest gap a scanner leaves", evenlyTyped(QStringLiteral("6001"), D::maxKeyGapMs), QStringLiteral("6001")},
        {"a person's typing", evenlyTyped(QStringLiteral("6001234500017"), 150), std::nullopt},
        {"a quick person at 80 ms", evenlyTyped(QStringLiteral("A12345"), 80), std::nullopt},
        {"too short for a code", evenlyTyped(QStringLiteral("600"), 8), std::nullopt},
        {"Return long after the code", {{"6"}, {"0"}, {"0"}, {"1"}, {"2"}, {QString(), 300}}, std::nullopt},
        {"typed by hand, then a burst", burstJoined({{"9", 2000}, {"9", 150}, {"6", 300}}, evenlyTyped(QStringLiteral("001234"), 8)),
         QStringLiteral("6001234")},
        {"a burst, a pause, then typed and Return", {{"6"}, {"0"}, {"0"}, {"1"}, {"2", 400}, {QString(), 8}}, std::nullopt},
        {"capitals with Shift", {{"A", 8, Qt::ShiftModifier}, {"B", 8, Qt::ShiftModifier}, {"1"}, {"2"}, {QString()}}, QStringLiteral("AB12")},
        {"Ctrl+Return after a burst", {{"6"}, {"0"}, {"0"}, {"1"}, {QString(), 8, Qt::ControlModifier}}, std::nullopt},
        {"a held key repeating", {{"0"}, {"0", 30, {}, true}, {"0", 30, {}, true}, {"0", 30, {}, true}, {QString(), 30}}, std::nullopt},
        {"an editing key inside the burst", {{"6"}, {"0"}, {"\b"}, {"0"}, {"1"}, {"2"}, {QString()}}, std::nullopt},
        {"a second code after the first", burstJoined(evenlyTyped(QStringLiteral("1111"), 8), evenlyTyped(QStringLiteral("2222"), 8)), QStringLiteral("2222")},
    };
    for (const BurstCase& c : cases) {
        qint64 now = 5000;
        ScanBurstDetector detector([&now] { return now; });
        std::optional<QString> last;
        for (const BurstKey& k : c.keys) {
            // Advancing the shared clock before building the event is what sets each key's gap.
            now += k.after;
            const bool isReturn = k.text.isEmpty();
            // Letter keys use Qt's uppercase key codes, and backspace stands in for an editing key
            // inside the run.
            const int key = isReturn ? int(Qt::Key_Return) : k.text == QStringLiteral("\b") ? int(Qt::Key_Backspace) : int(k.text.at(0).toUpper().unicode());
            const QKeyEvent event(QEvent::KeyPress, key, k.modifiers, isReturn ? QStringLiteral("\r") : k.text, k.autoRepeat);
            // Only the latest reported code is kept, so each case is judged on the final report.
            if (std::optional<QString> code = detector.feed(event))
                last = code;
        }
        EXPECT_EQ(last, c.code) << c.name;
    }
}

// The first key of a run is told, so what it lands in can be kept.
TEST(ScanBurstDetector, TellsTheFirstKeyOfARun)
{
    qint64 now = 0;
    ScanBurstDetector detector([&now] { return now; });
    const auto key = [&](const QString& text, qint64 after) {
        now += after;
        detector.feed(QKeyEvent(QEvent::KeyPress, int(text.at(0).unicode()), Qt::NoModifier, text));
        return detector.startedRun();
    };
    // A 1000 ms gap starts a run, gaps of 8 ms and 20 ms continue one, and 200 ms starts another.
    EXPECT_TRUE(key(QStringLiteral("1"), 1000));
    EXPECT_FALSE(key(QStringLiteral("2"), 8));
    EXPECT_TRUE(key(QStringLiteral("3"), 200));
    EXPECT_FALSE(key(QStringLiteral("4"), 20));
}

// Keys carry the window system's own time: what counts is when they were typed, not when the
// application, busy for a moment, got round to them.
TEST(ScanBurstDetector, GoesByTheTimeTheWindowSystemGaveEachKey)
{
    struct Case {
        const char* name;
        qint64 typedGap;    // between the keys' own times
        qint64 handledGap;  // between the moments they were handled
        std::optional<QString> code;
    };
    const std::vector<Case> cases{
        {"typed by hand, handled at once after a stall", 120, 0, std::nullopt},
        {"a scanner's burst, handled slowly", 5, 300, QStringLiteral("6001234")},
        {"a scanner's burst, handled as it came", 5, 5, QStringLiteral("6001234")},
        {"typed by hand, handled as it came", 150, 150, std::nullopt},
    };
    for (const Case& c : cases) {
        qint64 handled = 1000;
        ScanBurstDetector detector([&handled] { return handled; });
        quint64 typed = 4000000000ULL;
        std::optional<QString> last;
        const QString keys = QStringLiteral("6001234\r");
        for (const QChar ch : keys) {
            // Timestamps and the clock move by separate gaps. A 120 ms typed gap handled with no
            // delay gives no code, while a 5 ms typed gap handled 300 ms apart still gives
            // 6001234.
            typed += quint64(c.typedGap);
            handled += c.handledGap;
            const bool isReturn = ch == QLatin1Char('\r');
            QKeyEvent event(QEvent::KeyPress, isReturn ? int(Qt::Key_Return) : int(ch.unicode()), Qt::NoModifier, QString(ch));
            event.setTimestamp(typed);
            if (std::optional<QString> code = detector.feed(event))
                last = code;
        }
        EXPECT_EQ(last, c.code) << c.name;
    }
}
