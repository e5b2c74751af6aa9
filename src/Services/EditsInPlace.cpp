#include "Services/EditsInPlace.h"

#include <algorithm>

void EditsInPlace::hold(const void* holder, Leave leave, SaveTyped saveTyped)
{
    release(holder);
    m_holders.push_back({holder, ++m_serials, std::move(leave), std::move(saveTyped)});
}

void EditsInPlace::release(const void* holder)
{
    std::erase_if(m_holders, [holder](const Holder& h) { return h.holder == holder; });
}

int EditsInPlace::askInTurn(std::function<bool()> Holder::*ask, bool onward)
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
        if (it == m_holders.end() || !((*it).*ask))
            continue;
        // A copy: the call may release this holder, or others, and so the vector it sits in.
        const std::function<bool()> call = (*it).*ask;
        if (call())
            continue;
        ++refused;
        if (!onward)
            break;
    }
    return refused;
}

bool EditsInPlace::leave() { return askInTurn(&Holder::leave) == 0; }

bool EditsInPlace::saveTyped() { return askInTurn(&Holder::saveTyped) == 0; }

int EditsInPlace::leaveEach() { return askInTurn(&Holder::leave, true); }
