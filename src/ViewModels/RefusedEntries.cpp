#include "ViewModels/RefusedEntries.h"

#include <algorithm>

void RefusedEntries::refuse(const RefusedField& field, const QString& text, const QString& message)
{
    for (Held& e : m_entries) {
        if (e.field == field) {
            e.text = text;
            e.message = message;
            return;
        }
    }
    m_entries.push_back({field, text, message});
}

bool RefusedEntries::take(const RefusedField& field)
{
    return std::erase_if(m_entries, [&field](const Held& e) { return e.field == field; }) > 0;
}

bool RefusedEntries::takeRecord(const QUuid& record)
{
    return std::erase_if(m_entries, [&record](const Held& e) { return e.field.record == record; }) > 0;
}

const RefusedEntries::Held* RefusedEntries::find(const RefusedField& field) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&field](const Held& e) { return e.field == field; });
    return it == m_entries.end() ? nullptr : &*it;
}

QString RefusedEntries::text(const RefusedField& field, const QString& stored) const
{
    const Held* e = find(field);
    return e ? e->text : stored;
}

QString RefusedEntries::message(const RefusedField& field) const
{
    const Held* e = find(field);
    return e ? e->message : QString();
}

bool RefusedEntries::tells(const QString& message) const
{
    return !message.isEmpty() && std::any_of(m_entries.begin(), m_entries.end(), [&message](const Held& e) { return e.message == message; });
}

std::optional<RefusedField> RefusedEntries::first() const
{
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.front().field;
}

QString RefusedEntries::firstMessage() const { return m_entries.empty() ? QString() : m_entries.front().message; }
