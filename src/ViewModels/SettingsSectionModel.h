#pragma once

#include "Services/EditsInPlace.h"
#include "Utilities/DecimalInput.h"
#include "ViewModels/RefusedEntries.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppSettings;
class ModelContext;

// What the sections of the settings screen share: the store's settings record, writing a change
// as one unit of work saved at once, and the section's last refusal or failure. A save that fails
// undoes exactly that change (never another screen's) and its message stays until the next change
// of the section succeeds. Text a field refuses (a number that does not read or is out of bounds)
// stays in the field with its message, the stored value unchanged, until it is corrected or put
// back; meanwhile the settings are not left (leave()).
class SettingsSectionModel : public QObject {
    Q_OBJECT
public:
    // Changes of the settings record, and of the watched record types, redraw the section.
    SettingsSectionModel(ModelContext& context, AppSettings& settings, const QStringList& watchedTypes = {}, QObject* parent = nullptr);

    ModelContext& context() const { return m_context; }
    AppSettings& settings() const { return m_settings; }
    // The last failure or refused choice of this section, else the message of the first field
    // holding refused text; shown in red.
    std::optional<QString> errorMessage() const;
    // The section's own message line: errorMessage(), unless a field tells it under itself.
    QString bandMessage() const { return m_refused.untold(errorMessage().value_or(QString())); }
    // The first field holding refused text, which gets the keyboard when leaving is refused.
    std::optional<RefusedField> refusedField() const { return m_refused.first(); }
    // The message of the field while it holds refused text; else empty.
    QString fieldMessage(const RefusedField& field) const { return m_refused.message(field); }
    // Before the settings are left (another section, signing out, switching store, quitting, a
    // backup): false, with leaveRefused(), while a field holds refused text.
    virtual bool leave();
    // For an end nobody can be asked about: the text each field refused is put back (the field
    // shows what is stored again), each told in the list.
    std::vector<EditsInPlace::Dropped> dropRefused();

signals:
    // Something the section shows changed: the record, a watched record type or the section's
    // own state. Fields then show the stored values again, or the text they refused.
    void changed();
    void leaveRefused();

protected:
    // Runs the change and saves it as one unit of work. True when it was saved; otherwise the
    // change is undone and the error shown.
    bool write(const std::function<void()>& change);
    // Writes one field of the settings record when the value differs from the stored one.
    template <class T, class V> void writeField(const T& (AppSettings::*get)() const, void (AppSettings::*set)(const T&), const V& value)
    {
        const T wanted(value);
        if ((m_settings.*get)() == wanted) {
            clearMessage();
            return;
        }
        write([&] { (m_settings.*set)(wanted); });
    }
    // Typed text in the locale, through the one reader of typed amounts, that lies from min to max
    // (and is whole when asked); no value for anything else, junk, NaN, infinity and grouped
    // thousands included (the reading's message() tells the last from the field's own message).
    static DecimalInput::Typed readBounded(const QString& text, const QLocale& locale, double min, double max, bool whole = false);
    // Refuses a choice: the message is shown and the controls show the stored values again.
    void refuse(const QString& message);
    // Refuses text typed into the field: it keeps the text, shown with the message.
    void refuseTyped(const RefusedField& field, const QString& text, const QString& message);
    // The field took what was typed, or was put back: its refusal goes (true, changed() said so
    // then), and its message with it unless another has been told since.
    bool takeTyped(const RefusedField& field);
    // What the field shows: the text it refused, else the stored value.
    QString typedText(const RefusedField& field, const QString& stored) const { return m_refused.text(field, stored); }
    // Typed text read with readBounded(): a number goes to `write` and takes back the field's
    // refusal, as an emptied field does (it shows the stored value again); anything else is
    // refused on the field with `message` (or the thousands message).
    void enterNumber(const RefusedField& field, const QString& text, const QLocale& locale, double min, double max, bool whole,
                     const QString& message, const std::function<void(double)>& write);
    // The record of a row is gone (a tax deleted): what its fields refused goes with it.
    void takeTypedOf(const QUuid& record);
    void setErrorMessage(const std::optional<QString>& message);
    // An entry that needs no change still takes back an earlier refusal.
    void clearMessage();
    // A field that refuses as the section labels it, and the record it belongs to as a person
    // knows it (see EditsInPlace::recordTitle()): the settings, or a row's record (a tax).
    virtual QString fieldTitle(const RefusedField& field) const { return field.name; }
    virtual QString recordTitle(const RefusedField&) const { return QStringLiteral("Settings"); }

private:
    ModelContext& m_context;
    AppSettings& m_settings;
    QStringList m_watchedTypes;
    std::optional<QString> m_errorMessage;
    RefusedEntries m_refused;
};
