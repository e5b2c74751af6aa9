#pragma once

#include <QString>
#include <optional>

// The e-mail field of a record edited in place (a customer, a supplier). What is typed waits here
// and goes into the record only when it is saved, and only when it is nothing or a plain address:
// other text never reaches the record, stays in the field to be corrected, and the save is
// refused with `message()`. (Put in at every keystroke, the valid start of a refused text would
// be left in the record.)
class TypedEmail {
public:
    void type(const QString& text) { m_typed = text; }
    // Forgets what was typed (the record was saved, or another one is shown).
    void reset() { m_typed.reset(); }
    bool isTyped() const { return m_typed.has_value(); }
    // Typed and not blank nor a plain address once trimmed.
    bool isRefused() const;
    // Typed and fit for the record.
    std::optional<QString> accepted() const;
    // What the field shows: what was typed, else the stored address.
    QString fieldText(const QString& stored) const { return m_typed.value_or(stored); }
    // "Enter an email address like name@example.com."
    static QString message();

private:
    std::optional<QString> m_typed;
};
