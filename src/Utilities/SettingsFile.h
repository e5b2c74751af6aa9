#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class FileIO;

// The application's settings on this computer (the list of stores, the printer chosen last): an
// INI file in the form QSettings reads and writes ("[General]", "key=value", "@ByteArray(…)").
// QSettings itself is not used to write it: it reports a file that the disk had no room for as
// saved. Here every write puts the whole file in place through OutputFile::replace, so a write
// that fails leaves the file, and what this reads, as they were and says why. Keys that are not
// changed keep their text as it was, whatever QSettings wrote there. Two copies of the
// application take turns: a write holds a lock on the folder, reads the file again and changes
// only its own keys. The file is read again whenever another program has replaced it.
class SettingsFile {
public:
    // Strings, byte arrays and lists of strings; anything else is written as its text.
    using Changes = std::vector<std::pair<QString, QVariant>>;

    explicit SettingsFile(QString path);
    SettingsFile(QString path, FileIO& io);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const QString& path() const { return m_path; }

    // The value of "key" (in [General]) or "Group/key": a QString, a QByteArray or a QStringList
    // as QSettings would read it; invalid when there is none.
    QVariant value(const QString& key) const;
    // Whether the file is there but could not be read (a read error); then value() reads none.
    bool unreadable() const;

    // Sets the keys (an invalid value removes its key) and writes the file. Keys are made of
    // letters, digits, '.', '-' and '_', with at most one '/' after a group. Throws FileIOError
    // (nothing changed, on disk or here) when the file or its folder cannot be written.
    void write(const Changes& changes);
    void setValue(const QString& key, const QVariant& value) { write({{key, value}}); }
    void remove(const QString& key) { write({{key, QVariant()}}); }

private:
    // The text of a value as this writes it, and a value read from such text (QSettings' rules).
    static QByteArray encodeValue(const QVariant& value);
    static QVariant decodeValue(const QByteArray& text);

    struct Contents;
    void refresh() const;

    QString m_path;
    FileIO& m_io;
    mutable std::unique_ptr<Contents> m_contents;
};
