#pragma once

#include <functional>
#include <utility>
#include <vector>

// What the screens on show have typed into records in place, saved when the person leaves them.
// A view model that edits records in place holds a leave here while it lives; showing another
// section, signing out, switching store and quitting ask leave() first and stay where they are
// when it refuses. So nothing typed waits in the store's context for an unrelated save.
class EditsInPlace {
public:
    // Saves what was typed into the chosen record (or removes a new record left blank); false when
    // it could not, with the message shown where it was typed and the record still chosen.
    using Leave = std::function<bool()>;

    // `holder` holds `leave` until released; holding again replaces it.
    void hold(const void* holder, Leave leave);
    void release(const void* holder);

    // Asks every holder in turn; false at the first that refuses.
    bool leave() const;

private:
    std::vector<std::pair<const void*, Leave>> m_holders;
};
