#pragma once

#include <functional>
#include <utility>
#include <vector>

class ModelContext;
class Record;

// What a screen that edits records in place has written since its last save, so that a failed
// save puts back exactly this screen's edits and leaves other screens' pending changes alone.
class UnsavedEdits {
public:
    // Before each change: the first time a record is edited since the last save, how to put its
    // stored fields back.
    void remember(const Record* record, const std::function<std::function<void()>()>& keep);
    void forget(const Record* record);
    // Forgets every edit without putting anything back.
    void clear() { m_putBack.clear(); }
    bool isEmpty() const { return m_putBack.empty(); }
    // Saves the context. When the save fails, puts this screen's edits back and throws the
    // store's error on.
    void save(ModelContext& context);
    // After a save of this screen's that failed and rolled back its own change: puts the edits
    // that waited for it back as well, and forgets them.
    void putBack();

private:
    std::vector<std::pair<const Record*, std::function<void()>>> m_putBack;
};
