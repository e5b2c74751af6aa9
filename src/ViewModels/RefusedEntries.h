#pragma once

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

// A field of a record edited in place, as its screen names it: "costPrice", "creditLimit". Where
// a screen shows the field once per row (an order's lines, the taxes), `record` is the row's.
struct RefusedField {
    QString name;
    QUuid record = {};
    bool operator==(const RefusedField& other) const = default;
};

// What a person typed into fields of a record edited in place that the field refused: a number
// that does not read ("1,000", "1.000" where "." groups, junk), one out of its bounds, a code
// another record has. Each such field keeps its text and message until it is corrected or put
// back; while any is held nothing of it is stored and the record is not left (see EditsInPlace):
// leaving is refused with the first one's message and that field gets the keyboard.
class RefusedEntries {
public:
    struct Held {
        RefusedField field;
        QString text;
        QString message;
    };

    // Holds the text typed into the field with why it was refused (the field keeps its place
    // among those held before).
    void refuse(const RefusedField& field, const QString& text, const QString& message);
    // The field took what was typed, or was put back: its refusal goes. True when one was held.
    bool take(const RefusedField& field);
    // The record's fields (a row removed): their refusals go. True when one was held.
    bool takeRecord(const QUuid& record);
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.empty(); }
    bool holds(const RefusedField& field) const { return find(field) != nullptr; }

    // What the field shows: the text refused, else what is stored.
    QString text(const RefusedField& field, const QString& stored) const;
    // The field's message; empty when it holds nothing refused.
    QString message(const RefusedField& field) const;
    // Whether a field holds a refusal with this message: its field tells it, no other message need.
    bool tells(const QString& message) const;
    // The message unless a field tells it: what the screen's or section's own message line shows.
    QString untold(const QString& message) const { return tells(message) ? QString() : message; }
    // The first field still refused, and its message: what leaving names and focuses.
    std::optional<RefusedField> first() const;
    QString firstMessage() const;
    // Every field refused, in the order they were first refused.
    const std::vector<Held>& held() const { return m_entries; }

private:
    const Held* find(const RefusedField& field) const;

    std::vector<Held> m_entries;
};
