#pragma once

#include "Persistence/ModelContext.h"

#include <type_traits>

// Runs a change as one unit of work and saves it. When the change or the save throws, exactly
// the unit's own changes are undone (never another screen's pending edits) and the error goes on
// to the caller.
namespace SavedUnit {

template <class Change> decltype(auto) run(ModelContext& context, Change&& change)
{
    UnitOfWork unit(context);
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Change>>) {
            change();
            unit.commit();
        } else {
            auto result = change();
            unit.commit();
            return result;
        }
    } catch (...) {
        unit.rollback();
        throw;
    }
}

} // namespace SavedUnit
