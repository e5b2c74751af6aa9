#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// What the screens on show have typed into records in place, saved when the person leaves them.
// A view model that edits records in place holds a leave here while it lives; showing another
// section, signing out, switching store and quitting ask leave() first and stay where they are
// when it refuses. An act that saves the whole store while the screen stays (a backup) asks
// saveTyped() first. So nothing typed waits in the store's context for an unrelated save.
class EditsInPlace {
public:
    // Saves what was typed into the chosen record (or removes a new record left blank); false when
    // it could not, with the message shown where it was typed and the record still chosen.
    using Leave = std::function<bool()>;
    // Saves what was typed into the chosen record on its own, leaving everything else as it is (a
    // blank new record stays, nothing else is chosen); false as for Leave.
    using SaveTyped = std::function<bool()>;

    // `holder` holds `leave` and `saveTyped` until released; holding again replaces them. A holder
    // without `saveTyped` has nothing to save while the person stays.
    void hold(const void* holder, Leave leave, SaveTyped saveTyped = {});
    void release(const void* holder);

    // Asks every holder in turn; false at the first that refuses. Only those still held when
    // their turn comes are asked: an earlier one's leave may end the owner of a later one.
    bool leave();
    bool saveTyped();
    // For an end nobody can be asked about (a signal, the session's end): every holder is asked to
    // leave, whatever an earlier one said; the number that refused (each shows why where it was typed).
    int leaveEach();

private:
    struct Holder {
        const void* holder;
        std::uint64_t serial; // tells a holding apart from a later one at the same address
        Leave leave;
        SaveTyped saveTyped;
    };
    // Stops at the first refusal unless `onward`; the number that refused.
    int askInTurn(std::function<bool()> Holder::*ask, bool onward = false);

    std::vector<Holder> m_holders;
    std::uint64_t m_serials = 0;
};
