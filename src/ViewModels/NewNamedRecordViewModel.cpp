/*
 * Runs the shared flow for records made from a name alone: subclasses pass the blank-name text and
 * a make callback, and createNamed trims the name, checks it, inserts the record and commits it.
 */
#include "ViewModels/NewNamedRecordViewModel.h"

#include "Persistence/ModelContext.h"

NewNamedRecordViewModel::NewNamedRecordViewModel(ModelContext& context, QString blankNameMessage, qsizetype nameLength, QObject* parent)
    : QObject(parent), m_context(context), m_blankNameMessage(std::move(blankNameMessage)), m_nameLength(nameLength)
{
}

void NewNamedRecordViewModel::setName(const QString& name)
{
    m_name = name;
    // An empty text is announced whenever recheck returns true, as when a non-blank name is typed
    // under the blank-name message.
    if (m_message.recheck())
        emit errorMessageChanged(QString());
}

void NewNamedRecordViewModel::setErrorMessage(const QString& message, std::function<bool()> stillWrong)
{
    // Compared before the set, so the same message shown again emits nothing, though its
    // stillWrong test is still replaced.
    const bool changed = m_message.text() != message;
    m_message.set(message, std::move(stillWrong));
    if (changed)
        emit errorMessageChanged(message);
}

Record* NewNamedRecordViewModel::createNamed(const std::function<Record*(ModelContext& context, const QString& trimmedName)>& make)
{
    const QString trimmed = m_name.trimmed();
    if (trimmed.isEmpty()) {
        // The test rereads m_name rather than this trimmed copy, so it follows later setName
        // calls; a failed save at the commit gets no test.
        setErrorMessage(m_blankNameMessage, [this] { return m_name.trimmed().isEmpty(); });
        return nullptr;
    }
    UnitOfWork unit(m_context);
    // make runs after the unit is opened, so its insert falls inside the unit that commits it.
    Record* record = make(m_context, trimmed);
    try {
        unit.commit();
    } catch (const StoreError& e) {
        setErrorMessage(e.message());
        return nullptr;
    }
    return record;
}
