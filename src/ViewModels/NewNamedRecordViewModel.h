#pragma once

#include "ViewModels/ValidationMessage.h"

#include <QObject>
#include <QString>
#include <functional>

class ModelContext;
class Record;

// The state of a sheet that creates one record from a typed name (a category, a supplier): the
// name, the message shown when the name is blank (gone once a name is typed) or the save fails,
// and the creation itself.
class NewNamedRecordViewModel : public QObject {
    Q_OBJECT
public:
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& errorMessage() const { return m_message.text(); }
    // The longest name the field takes (FieldLengths).
    qsizetype nameLength() const { return m_nameLength; }

signals:
    void errorMessageChanged(const QString& message);

protected:
    // `blankNameMessage` is shown when the trimmed name is empty.
    NewNamedRecordViewModel(ModelContext& context, QString blankNameMessage, qsizetype nameLength, QObject* parent);

    // Trims the name (blanks and line breaks); when nothing is left, shows the blank-name message
    // and returns none. Otherwise inserts the record that `make` builds from the trimmed name and
    // saves. A failed save is shown and leaves nothing behind.
    Record* createNamed(const std::function<Record*(ModelContext& context, const QString& trimmedName)>& make);

private:
    void setErrorMessage(const QString& message, std::function<bool()> stillWrong = {});

    ModelContext& m_context;
    QString m_blankNameMessage;
    qsizetype m_nameLength;
    QString m_name;
    ValidationMessage m_message;
};
