#include "Services/EditsInPlace.h"

#include <algorithm>

namespace {

// The typed text in one line of the log, cut to its first characters (whole code points).
QString loggedText(const QString& text)
{
    QString out;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pairStart = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (characters == EditsInPlace::kLoggedLength)
            return out + QChar(0x2026);
        ++characters;
        // A line break or another control character would start a line of its own.
        out += c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ? QChar(QLatin1Char(' ')) : c;
        if (pairStart)
            out += text.at(++i);
    }
    return out;
}

} // namespace

QString EditsInPlace::Dropped::logLine(const QString& why) const
{
    return QStringLiteral("What was typed into %1 of %2 (\u201C%3\u201D) was refused and is not saved, as %4 and nobody can be asked: %5")
        .arg(field, record, loggedText(text), why, message);
}

QString EditsInPlace::recordTitle(const QString& kind, const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? kind + QStringLiteral(" (no name)") : kind + QStringLiteral(" \u201C") + loggedText(trimmed) + QChar(0x201D);
}

void EditsInPlace::hold(const void* holder, Leave leave, SaveTyped saveTyped, DropRefused dropRefused)
{
    release(holder);
    m_holders.push_back({holder, ++m_serials, std::move(leave), std::move(saveTyped), std::move(dropRefused)});
}

void EditsInPlace::release(const void* holder)
{
    std::erase_if(m_holders, [holder](const Holder& h) { return h.holder == holder; });
}

int EditsInPlace::inTurn(const std::function<bool(const Holder&)>& call, bool onward)
{
    int refused = 0;
    // The holdings as the round starts: one released meanwhile is skipped, one made meanwhile
    // (a screen shown by an earlier leave) was never left and is not asked.
    std::vector<std::uint64_t> due;
    due.reserve(m_holders.size());
    for (const Holder& h : m_holders)
        due.push_back(h.serial);
    for (const std::uint64_t serial : due) {
        const auto it = std::find_if(m_holders.begin(), m_holders.end(), [serial](const Holder& h) { return h.serial == serial; });
        if (it == m_holders.end())
            continue;
        // A copy: the call may release this holder, or others, and so the vector it sits in.
        const Holder holder = *it;
        if (call(holder))
            continue;
        ++refused;
        if (!onward)
            break;
    }
    return refused;
}

bool EditsInPlace::leave()
{
    return inTurn([](const Holder& h) { return !h.leave || h.leave(); }) == 0;
}

bool EditsInPlace::saveTyped()
{
    return inTurn([](const Holder& h) { return !h.saveTyped || h.saveTyped(); }) == 0;
}

EditsInPlace::Ending EditsInPlace::leaveEach()
{
    Ending ending;
    ending.refused = inTurn(
        [this, &ending](const Holder& h) {
            if (h.dropRefused) {
                std::vector<Dropped> dropped = h.dropRefused();
                ending.dropped.insert(ending.dropped.end(), std::make_move_iterator(dropped.begin()), std::make_move_iterator(dropped.end()));
                // Put away meanwhile, it has nothing left to leave.
                if (std::none_of(m_holders.begin(), m_holders.end(), [&h](const Holder& held) { return held.serial == h.serial; }))
                    return true;
            }
            return !h.leave || h.leave();
        },
        true);
    return ending;
}
