/*
 * Keeps one restore closure per record, taken on the record's first edit since the last save. save
 * and putBack run these closures when a save fails, and both empty the list whatever happens.
 */
#include "ViewModels/UnsavedEdits.h"

#include "Persistence/ModelContext.h"

#include <algorithm>

void UnsavedEdits::remember(const Record* record, const std::function<std::function<void()>()>& keep)
{
    // Only the first edit calls keep(), so the closure restores the fields as they were stored,
    // not as the latest edit left them.
    const bool known = std::any_of(m_putBack.begin(), m_putBack.end(), [record](const auto& e) { return e.first == record; });
    if (!known)
        m_putBack.emplace_back(record, keep());
}

void UnsavedEdits::forget(const Record* record)
{
    std::erase_if(m_putBack, [record](const auto& e) { return e.first == record; });
}

void UnsavedEdits::save(ModelContext& context)
{
    // The list is emptied before saving, so after a save that succeeds nothing is left to put
    // back.
    auto waiting = std::move(m_putBack);
    m_putBack.clear();
    try {
        context.save();
    } catch (...) {
        for (auto& [record, restore] : waiting)
            restore();
        throw;
    }
}

void UnsavedEdits::putBack()
{
    auto waiting = std::move(m_putBack);
    m_putBack.clear();
    for (auto& [record, restore] : waiting)
        restore();
}
