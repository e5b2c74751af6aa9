#pragma once

#include <QString>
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

    // A value a field refused, put back when the application ends and nobody can be asked to
    // correct it: what the log tells of it.
    struct Dropped {
        QString record;  // as a person knows it: "customer “Kofi”", "purchase order PO-0007, line “Rice”"
        QString field;   // as the screen names it: "Email", "Unit Cost"
        QString text;    // as typed
        QString message; // why the field refused it
        // One line for the log: the record, the field, the text typed (its first kLoggedLength
        // characters, "…" after them when there were more) and why; `why` says how the end came.
        QString logLine(const QString& why) const;
    };
    static constexpr qsizetype kLoggedLength = 100;
    // A record as Dropped names it: the kind and the name, "customer “Kofi”"; "customer (no name)".
    static QString recordTitle(const QString& kind, const QString& name);
    // Puts back what the holder's fields refused, so that its leave saves the rest of what was
    // typed; each value put back is told in the list.
    using DropRefused = std::function<std::vector<Dropped>()>;

    // `holder` holds `leave` and `saveTyped` until released; holding again replaces them. A holder
    // without `saveTyped` has nothing to save while the person stays; one without `dropRefused`
    // holds no field that refuses.
    void hold(const void* holder, Leave leave, SaveTyped saveTyped = {}, DropRefused dropRefused = {});
    void release(const void* holder);

    // Asks every holder in turn; false at the first that refuses. Only those still held when
    // their turn comes are asked: an earlier one's leave may end the owner of a later one.
    bool leave();
    bool saveTyped();

    // How an end nobody could be asked about went.
    struct Ending {
        // The holders whose leave still failed (each shows why where it was typed).
        int refused = 0;
        // The values refused where they were typed, put back so the rest could be saved.
        std::vector<Dropped> dropped;
    };
    // For an end nobody can be asked about (a signal, the session's end): every holder puts back
    // what its fields refused and is asked to leave, whatever an earlier one said.
    Ending leaveEach();

private:
    struct Holder {
        const void* holder;
        std::uint64_t serial; // tells a holding apart from a later one at the same address
        Leave leave;
        SaveTyped saveTyped;
        DropRefused dropRefused;
    };
    // Calls `call` on each holder due, in turn, until it returns false (unless `onward`); the
    // number that returned false.
    int inTurn(const std::function<bool(const Holder&)>& call, bool onward = false);

    std::vector<Holder> m_holders;
    std::uint64_t m_serials = 0;
};
