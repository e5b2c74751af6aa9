/*
 * Shared base for the settings sections: it writes changes to the settings record as one unit of
 * work, keeps one message for the last failure or refused choice, and holds the text of fields
 * that refused typed input. It emits changed() when any of that changes, when the settings record
 * changes or when a watched record type changes. Typed numbers go through readBounded() into
 * enterNumber(), which either writes the value or holds the text with refuseTyped(); takeTyped(),
 * takeTypedOf() and dropRefused() release held text. errorMessage() prefers the kept message and
 * otherwise falls back to the first held refusal, which is how leave() shows a field's own
 * message.
 */
#include "ViewModels/SettingsSectionModel.h"

#include "Models/AppSettings.h"
#include "Persistence/ModelContext.h"
#include "Utilities/DravikError.h"

#include <cmath>

SettingsSectionModel::SettingsSectionModel(ModelContext& context, AppSettings& settings, const QStringList& watchedTypes, QObject* parent)
    : QObject(parent), m_context(context), m_settings(settings), m_watchedTypes(watchedTypes)
{
    // The settings record's own type is always watched, in addition to the caller's list.
    m_watchedTypes << AppSettings::entityDescriptor().name;
    // A notification listing several watched types still gives one changed(), because the loop
    // returns at the first match.
    connect(&m_context, &ModelContext::didChange, this, [this](const QStringList& types) {
        for (const QString& t : types) {
            if (m_watchedTypes.contains(t)) {
                emit changed();
                return;
            }
        }
    });
}

bool SettingsSectionModel::write(const std::function<void()>& change)
{
    // Both change() and commit() sit inside the try, so a DravikError from either one rolls the
    // unit back and shows its message.
    UnitOfWork unit(m_context);
    try {
        change();
        unit.commit();
    } catch (const DravikError& e) {
        unit.rollback();
        setErrorMessage(e.message());
        emit changed();
        return false;
    }
    // Success clears a failure or refused-choice message but not text held by fields, so
    // errorMessage() can then fall back to a held refusal.
    setErrorMessage(std::nullopt);
    emit changed();
    return true;
}

void SettingsSectionModel::refuse(const QString& message)
{
    setErrorMessage(message);
    emit changed();
}

std::optional<QString> SettingsSectionModel::errorMessage() const
{
    // Example: after a field is refused with "x" and a save then fails with "y", "y" is returned;
    // once that message is cleared, the first held field's "x" shows again.
    if (m_errorMessage || m_refused.isEmpty())
        return m_errorMessage;
    return m_refused.firstMessage();
}

bool SettingsSectionModel::leave()
{
    // With nothing held, leaving is allowed even while a failure message is still shown.
    if (m_refused.isEmpty())
        return true;
    // The refused text's own message, rather than an older one.
    setErrorMessage(std::nullopt);
    emit changed();
    emit leaveRefused();
    return false;
}

std::vector<EditsInPlace::Dropped> SettingsSectionModel::dropRefused()
{
    std::vector<EditsInPlace::Dropped> dropped;
    for (const RefusedEntries::Held& held : m_refused.held()) {
        // The titles come from the virtual recordTitle() and fieldTitle(), so each section names
        // its own record and field.
        dropped.push_back({recordTitle(held.field), fieldTitle(held.field), held.text, held.message});
        // Its message goes with it; a failure told since stays.
        if (m_errorMessage == held.message)
            setErrorMessage(std::nullopt);
    }
    // When nothing was held, nothing is cleared and no changed() is emitted.
    if (dropped.empty())
        return dropped;
    m_refused.clear();
    emit changed();
    return dropped;
}

void SettingsSectionModel::refuseTyped(const RefusedField& field, const QString& text, const QString& message)
{
    m_refused.refuse(field, text, message);
    // The latest refusal is the one named; the others stay held.
    setErrorMessage(message);
    emit changed();
}

bool SettingsSectionModel::takeTyped(const RefusedField& field)
{
    // The message is read before take() removes the entry, because afterwards there is nothing
    // left to compare the shown message with.
    const QString message = m_refused.message(field);
    if (!m_refused.take(field))
        return false;
    // Only the field's own refusal goes: a failed save or a refused choice told since stays.
    if (m_errorMessage == message)
        setErrorMessage(std::nullopt);
    emit changed();
    return true;
}

void SettingsSectionModel::takeTypedOf(const QUuid& record)
{
    // changed() is emitted only when takeRecord() reports that something held for that record
    // went.
    if (m_refused.takeRecord(record))
        emit changed();
}

void SettingsSectionModel::enterNumber(const RefusedField& field, const QString& text, const QLocale& locale, double min, double max, bool whole,
                                       const QString& message, const std::function<void(double)>& write)
{
    // Example: with min 0, max 100 and whole set, "2.5" reads as 2.5 but fails the whole check, so
    // no value comes back and the field is refused.
    const DecimalInput::Typed value = readBounded(text, locale, min, max, whole);
    if (value.isBlank()) {
        // An emptied field shows the stored value again.
        if (!takeTyped(field))
            emit changed();
        return;
    }
    if (!value.value) {
        refuseTyped(field, text, value.message(message));
        return;
    }
    // The refusal is dropped before write() runs, so a message that write() sets afterwards is not
    // cleared by it.
    takeTyped(field);
    write(*value.value);
}

void SettingsSectionModel::setErrorMessage(const std::optional<QString>& message)
{
    m_errorMessage = message;
}

void SettingsSectionModel::clearMessage()
{
    // With no message there is nothing to clear and nothing to announce.
    if (!m_errorMessage)
        return;
    m_errorMessage.reset();
    emit changed();
}

DecimalInput::Typed SettingsSectionModel::readBounded(const QString& text, const QLocale& locale, double min, double max, bool whole)
{
    // Settings take up to four decimals, so "2.125" is a threshold and not a grouping.
    DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::Field{4, AmountLimits::maxMoney}, locale);
    // The bounds are inclusive: with min 0 and max 1, both 0 and 1 pass. A reading that already
    // has no value is returned unchanged, keeping its own fault.
    if (typed.value && (*typed.value < min || *typed.value > max || (whole && std::floor(*typed.value) != *typed.value)))
        return {std::nullopt, DecimalInput::Typed::Fault::outOfRange};
    return typed;
}
