#pragma once

#include "Utilities/DecimalInput.h"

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
// of the section succeeds.
class SettingsSectionModel : public QObject {
    Q_OBJECT
public:
    // Changes of the settings record, and of the watched record types, redraw the section.
    SettingsSectionModel(ModelContext& context, AppSettings& settings, const QStringList& watchedTypes = {}, QObject* parent = nullptr);

    ModelContext& context() const { return m_context; }
    AppSettings& settings() const { return m_settings; }
    // The last failure or refused entry of this section, shown in red.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

signals:
    // Something the section shows changed: the record, a watched record type or the section's
    // own state. Fields then show the stored values again.
    void changed();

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
    // Refuses an entry: the message is shown and the fields show the stored values again.
    void refuse(const QString& message);
    void setErrorMessage(const std::optional<QString>& message);
    // An entry that needs no change still takes back an earlier refusal.
    void clearMessage();

private:
    ModelContext& m_context;
    AppSettings& m_settings;
    QStringList m_watchedTypes;
    std::optional<QString> m_errorMessage;
};
