#pragma once

#include "Utilities/DravikError.h"

// A file could not be written or read back. The message says what and why; the reason is the
// system's own words for why ("No space left on device"), empty when there are none.
class FileWriteError : public DravikError {
public:
    explicit FileWriteError(QString message, QString reason = QString())
        : DravikError(std::move(message)), m_reason(std::move(reason))
    {
    }

    // "The file “<name>” couldn’t be saved: <reason>."
    static FileWriteError couldNotSave(const QString& path, const QString& reason);

    const QString& reason() const { return m_reason; }
    // The reason when there is one, else the whole message: what another message says after its own "couldn’t".
    const QString& why() const { return m_reason.isEmpty() ? message() : m_reason; }

private:
    QString m_reason;
};
