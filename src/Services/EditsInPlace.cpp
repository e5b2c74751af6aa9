#include "Services/EditsInPlace.h"

#include <algorithm>

void EditsInPlace::hold(const void* holder, Leave leave)
{
    release(holder);
    m_holders.emplace_back(holder, std::move(leave));
}

void EditsInPlace::release(const void* holder)
{
    std::erase_if(m_holders, [holder](const auto& h) { return h.first == holder; });
}

bool EditsInPlace::leave() const
{
    // A copy: a holder that leaves may release itself or another one.
    const auto holders = m_holders;
    return std::all_of(holders.begin(), holders.end(), [](const auto& h) { return !h.second || h.second(); });
}
