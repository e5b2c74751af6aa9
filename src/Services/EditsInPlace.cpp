#include "Services/EditsInPlace.h"

#include <algorithm>

void EditsInPlace::hold(const void* holder, Leave leave, SaveTyped saveTyped)
{
    release(holder);
    m_holders.push_back({holder, std::move(leave), std::move(saveTyped)});
}

void EditsInPlace::release(const void* holder)
{
    std::erase_if(m_holders, [holder](const Holder& h) { return h.holder == holder; });
}

bool EditsInPlace::leave() const
{
    // A copy: a holder that leaves may release itself or another one.
    const auto holders = m_holders;
    return std::all_of(holders.begin(), holders.end(), [](const Holder& h) { return !h.leave || h.leave(); });
}

bool EditsInPlace::saveTyped() const
{
    const auto holders = m_holders;
    return std::all_of(holders.begin(), holders.end(), [](const Holder& h) { return !h.saveTyped || h.saveTyped(); });
}
