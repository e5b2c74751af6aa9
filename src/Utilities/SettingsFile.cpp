/*
 * Reads and writes an INI settings file in QSettings' text form, keeping the text of lines it does
 * not change. Contents holds the file's lines and the stat identity of the copy read. refresh()
 * reads again only when that identity changes or the last read failed, and value() and
 * unreadable() call it first. write() makes the folder, locks it, calls refresh(), edits a copy of
 * the lines key by key, replaces the whole file through OutputFile::replace, and only then stores
 * the written lines. The helpers in the anonymous namespace turn keys, section names and values
 * into QSettings' escaped text and back.
 */
#include "Utilities/SettingsFile.h"

#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Takes a uint so it serves both UCS-4 code points and bytes passed through uchar.
bool isHexDigit(uint c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Callers test with isHexDigit first; any other character falls through to the last branch.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// A key or group name as QSettings writes it: '/' as '\', other characters than letters, digits,
// '_', '-' and '.' as %XX or %UXXXX.
QByteArray escapedKey(const QString& key)
{
    // For example "a/b c" becomes "a\b%20c".
    QByteArray out;
    for (const QChar qc : key) {
        const uint c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHexDigits[c / 16];
            out += kHexDigits[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(c >> shift) & 0xF];
        }
    }
    return out;
}

QString unescapedKey(const QByteArray& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const char c = text.at(i);
        if (c == '\\') {
            out += QLatin1Char('/');
            ++i;
        } else if (c == '%' && i + 5 < text.size() && text.at(i + 1) == 'U' && isHexDigit(uchar(text.at(i + 2))) &&
                   isHexDigit(uchar(text.at(i + 3))) && isHexDigit(uchar(text.at(i + 4))) && isHexDigit(uchar(text.at(i + 5)))) {
            // "%U" and exactly four hex digits is one UTF-16 unit: "%U4E2D" gives code 0x4E2D.
            uint code = 0;
            for (int k = 2; k <= 5; ++k)
                code = code * 16 + uint(hexValue(text.at(i + k)));
            out += QChar(char16_t(code));
            i += 6;
        } else if (c == '%' && i + 2 < text.size() && isHexDigit(uchar(text.at(i + 1))) &&
                   isHexDigit(uchar(text.at(i + 2)))) {
            // "%XX" gives a code point below 256, so "%20" is a space.
            out += QChar(char16_t(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2))));
            i += 3;
        } else {
            // A run of plain bytes up to the next '\' or '%' is decoded as UTF-8 in one piece, so
            // multi-byte characters stay whole; a '%' with no valid escape after it starts such a
            // run and is kept as text.
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j) != '\\' && text.at(j) != '%')
                ++j;
            out += QString::fromUtf8(text.mid(i, j - i));
            i = j;
        }
    }
    return out;
}

// A section header's name as the group it stands for: "General" is the top level.
QString groupOfSection(const QByteArray& name)
{
    if (name == "General")
        return QString();
    // A real group named "General" is written as "%General", since a plain "General" means the top
    // level.
    if (name == "%General")
        return QStringLiteral("General");
    return unescapedKey(name);
}

QByteArray sectionFor(const QString& group)
{
    if (group.isEmpty())
        return "[General]";
    if (group == QLatin1String("General"))
        return "[%General]";
    return '[' + escapedKey(group) + ']';
}

// Text between quotes, with QSettings' escapes: '"' and '\' behind a backslash, control
// characters (and, for bytes, everything past ASCII) as \x and hex digits. A hex digit right
// after such an escape is escaped too, or it would be read as part of it.
QByteArray quotedText(const QString& text, bool bytes)
{
    QByteArray out("\"");
    bool escapeNextIfHex = false;
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes) {
        // The flag stays set across this branch, so a tab followed by "a" is written as "\x9\x61"
        // rather than "\x9a", which would read back as a single character.
        if (escapeNextIfHex && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F || (bytes && c >= 0x80)) {
            out += "\\x" + QByteArray::number(c, 16);
            escapeNextIfHex = true;
        } else if (c < 0x80) {
            out += char(c);
        } else {
            const char32_t code = c;
            // Outside byte arrays, characters past ASCII go out as UTF-8.
            out += QString::fromUcs4(&code, 1).toUtf8();
        }
    }
    out += '"';
    return out;
}

// QSettings' reading of a value's text: quotes, escapes, and commas outside quotes between the
// items of a list. Returns whether the text was a list.
bool unescapedStrings(const QByteArray& text, QString& single, QStringList& list)
{
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Spaces at the end of an unquoted value are not part of it.
    qsizetype keep = 0;
    // Trailing blanks are trimmed only back to `keep`, so an escaped blank such as "\x20"
    // survives.
    auto chopSpaces = [&] {
        qsizetype end = single.size();
        while (end > keep && (single.at(end - 1) == QLatin1Char(' ') || single.at(end - 1) == QLatin1Char('\t')))
            --end;
        single.truncate(end);
    };
    // Also skips blanks after a comma or a closing quote, and marks everything read so far as
    // kept.
    auto skipSpaces = [&] {
        while (i < n && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
        keep = single.size();
    };
    skipSpaces();
    while (i < n) {
        const char c = text.at(i);
        if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            const char e = text.at(i++);
            switch (e) {
            case 'a': single += QLatin1Char('\a'); break;
            case 'b': single += QLatin1Char('\b'); break;
            case 'f': single += QLatin1Char('\f'); break;
            case 'n': single += QLatin1Char('\n'); break;
            case 'r': single += QLatin1Char('\r'); break;
            case 't': single += QLatin1Char('\t'); break;
            case 'v': single += QLatin1Char('\v'); break;
            case '"': case '?': case '\'': case '\\': single += QLatin1Char(e); break;
            // Reads as many hex digits as follow; the value is cut to 16 bits by char16_t.
            case 'x': {
                uint value = 0;
                while (i < n && isHexDigit(uchar(text.at(i))))
                    value = (value << 4) + uint(hexValue(text.at(i++)));
                single += QChar(char16_t(value));
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    uint value = uint(e - '0');
                    while (i < n && text.at(i) >= '0' && text.at(i) <= '7')
                        value = (value << 3) + uint(text.at(i++) - '0');
                    single += QChar(char16_t(value));
                }
                // Any other escaped character is dropped, as QSettings does.
                break;
            }
            // What an escape produced is never trimmed as a trailing blank.
            keep = single.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            // Each quote toggles quoting; text outside and inside quotes joins into one item.
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopSpaces();
            isList = true;
            list << single;
            single.clear();
            quoted = false;
            ++i;
            skipSpaces();
        } else {
            // Inside quotes a comma is ordinary text, so the run only stops at a backslash or a
            // quote.
            qsizetype j = i + 1;
            while (j < n && text.at(j) != '\\' && text.at(j) != '"' && (inQuotes || text.at(j) != ','))
                ++j;
            single += QString::fromUtf8(text.mid(i, j - i));
            i = j;
        }
    }
    if (!quoted)
        chopSpaces();
    if (isList)
        list << single;
    return isList;
}

// "@ByteArray(…)" and the other forms QSettings writes for what is not plain text.
QVariant variantOf(const QString& text)
{
    if (text.startsWith(QLatin1Char('@'))) {
        if (text.endsWith(QLatin1Char(')'))) {
            // "@ByteArray(" is 11 characters; toLatin1 undoes the fromLatin1 in encodeValue.
            if (text.startsWith(QLatin1String("@ByteArray(")))
                return QVariant(QStringView(text).sliced(11).chopped(1).toLatin1());
            if (text.startsWith(QLatin1String("@String(")))
                return QVariant(text.sliced(8).chopped(1));
            if (text == QLatin1String("@Invalid()"))
                return QVariant();
        }
        // encodeValue doubles a leading '@', so "@@x" reads back as "@x"; any other '@' form comes
        // back as plain text.
        if (text.startsWith(QLatin1String("@@")))
            return QVariant(text.sliced(1));
    }
    return QVariant(text);
}

// The folder's lock while one copy writes the file; a file system without locks goes without.
class FolderLock {
public:
    // Locks the folder rather than the file, because the file itself is replaced on each write. If
    // the folder does not open, or flock fails other than by EINTR, the write goes on without a
    // lock. Closing the descriptor in the destructor releases the lock.
    explicit FolderLock(const QString& folder)
    {
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

struct SettingsFile::Contents {
    // Which file was read: a file put in place by another program differs in one of these.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    // Device and inode change when another program puts a new file at the path; size and the
    // nanosecond times catch edits made in place.
    static Identity identityOf(const struct stat& st)
    {
        return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    }

    // The file's lines as they are, without their line ends.
    QList<QByteArray> lines;
    // Empty until a read succeeds, so refresh() reads whenever there is none.
    std::optional<Identity> identity;
    // The errno of a file that is there but did not read.
    int readError = 0;

    // The group (top level: empty) of each line and, for a "key=value" line, its key.
    struct Entry {
        QString group;
        QString key;
        QByteArray value;
        bool isKey = false;
        bool isSection = false;
    };
    // Walks the lines, tracking the current section. A "[Printers]" line followed by "last=Front"
    // yields the key "Printers/last" with value "Front". Lines starting with ';' or '#', and lines
    // whose '=' is first, are neither keys nor sections.
    std::vector<Entry> entries() const
    {
        std::vector<Entry> out;
        out.reserve(std::size_t(lines.size()));
        QString group;
        for (const QByteArray& line : lines) {
            Entry entry;
            const QByteArray trimmed = line.trimmed();
            if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
                group = groupOfSection(trimmed.mid(1, trimmed.size() - 2));
                entry.group = group;
                entry.isSection = true;
            } else {
                entry.group = group;
                const qsizetype equals = trimmed.indexOf('=');
                if (equals > 0 && !trimmed.startsWith(';') && !trimmed.startsWith('#')) {
                    const QString name = unescapedKey(trimmed.left(equals).trimmed());
                    entry.key = group.isEmpty() ? name : group + QLatin1Char('/') + name;
                    entry.value = trimmed.mid(equals + 1);
                    entry.isKey = true;
                }
            }
            out.push_back(std::move(entry));
        }
        return out;
    }
};

SettingsFile::SettingsFile(QString path) : SettingsFile(std::move(path), FileIO::system()) {}

// Made absolute once, so later stat calls and the folder for the lock do not depend on the working
// directory.
SettingsFile::SettingsFile(QString path, FileIO& io)
    : m_path(QFileInfo(path).absoluteFilePath()), m_io(io), m_contents(std::make_unique<Contents>())
{
}

SettingsFile::~SettingsFile() = default;

void SettingsFile::refresh() const
{
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st;
    // A missing file (ENOENT) reads as empty without an error; any other failure is kept as
    // readError, which blocks write().
    if (::stat(name.constData(), &st) != 0) {
        // Not there (yet): nothing to read.
        *m_contents = Contents();
        if (errno != ENOENT)
            m_contents->readError = errno;
        return;
    }
    const Contents::Identity now = Contents::identityOf(st);
    // Same file and last read succeeded: the lines held are current.
    if (m_contents->identity && *m_contents->identity == now && m_contents->readError == 0)
        return;
    Contents fresh;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fresh.readError = errno;
        *m_contents = std::move(fresh);
        return;
    }
    QByteArray bytes;
    struct stat opened;
    // The identity comes from fstat on the opened descriptor, so it describes the file whose bytes
    // were read, even if the path is replaced meanwhile.
    int error = ::fstat(fd, &opened) == 0 ? 0 : errno;
    char buffer[8192];
    while (error == 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
        } else if (got == 0) {
            break;
        } else {
            bytes.append(buffer, got);
        }
    }
    ::close(fd);
    if (error) {
        fresh.readError = error;
        *m_contents = std::move(fresh);
        return;
    }
    fresh.identity = Contents::identityOf(opened);
    // A final newline does not make an empty last line, and CRLF line ends lose their '\r'; an
    // empty file has no lines.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (!bytes.isEmpty()) {
        fresh.lines = bytes.split('\n');
        for (QByteArray& line : fresh.lines)
            if (line.endsWith('\r'))
                line.chop(1);
    }
    *m_contents = std::move(fresh);
}

// Scans every line on each call; a later line for the same key overwrites an earlier one.
QVariant SettingsFile::value(const QString& key) const
{
    refresh();
    QVariant found;
    // The last of a key written twice counts, as with QSettings.
    for (const Contents::Entry& entry : m_contents->entries())
        if (entry.isKey && entry.key == key)
            found = decodeValue(entry.value);
    return found;
}

bool SettingsFile::unreadable() const
{
    refresh();
    return m_contents->readError != 0;
}

void SettingsFile::write(const Changes& changes)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    // The folder must exist before FolderLock can open it.
    if (const int error = m_io.makeFolder(folder))
        throw FileIOError(FileIO::describe(error), error);
    // Held until write() returns, across the refresh, the edit and the file's replacement.
    const FolderLock lock(folder);
    // What another copy wrote a moment ago stays.
    refresh();
    // A file that is there but does not read is not written over: what it holds would be lost.
    if (const int error = m_contents->readError)
        throw FileIOError(FileIO::describe(error), error);

    // Edits a copy; m_contents is changed only after the file has been replaced.
    QList<QByteArray> lines = m_contents->lines;
    for (const auto& [key, value] : changes) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        const QString group = slash < 0 ? QString() : key.left(slash);
        const QString name = slash < 0 ? key : key.mid(slash + 1);
        // Entries are worked out again for each change, because earlier changes insert and remove
        // lines.
        Contents current;
        current.lines = lines;
        const std::vector<Contents::Entry> entries = current.entries();
        // The key's lines: all but the last go, and the last takes the new value.
        qsizetype last = -1;
        for (qsizetype i = qsizetype(entries.size()) - 1; i >= 0; --i) {
            if (!entries[std::size_t(i)].isKey || entries[std::size_t(i)].key != key)
                continue;
            if (last < 0)
                last = i;
            else {
                lines.removeAt(i);
                --last;
            }
        }
        const QByteArray line = escapedKey(name) + '=' + encodeValue(value);
        if (last >= 0) {
            if (value.isValid())
                lines[last] = line;
            else
                lines.removeAt(last);
            continue;
        }
        if (!value.isValid())
            continue;
        // A new key goes at the end of its group's section, or into a new section.
        qsizetype sectionStart = -1;
        qsizetype insertAt = -1;
        // Takes the group's first section. Its end is the next section header, tested before
        // sectionStart is set so a header never ends its own section.
        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
            const Contents::Entry& entry = entries[std::size_t(i)];
            if (entry.isSection) {
                if (sectionStart >= 0 && insertAt < 0)
                    insertAt = i;
                if (entry.group == group && sectionStart < 0)
                    sectionStart = i;
            }
        }
        // Lines before any section belong to the top level.
        if (sectionStart < 0 && group.isEmpty() && !entries.empty() && !entries.front().isSection) {
            sectionStart = 0;
            for (qsizetype i = 0; i < qsizetype(entries.size()) && insertAt < 0; ++i)
                if (entries[std::size_t(i)].isSection)
                    insertAt = i;
        }
        if (sectionStart >= 0) {
            if (insertAt < 0)
                insertAt = lines.size();
            // After the section's last line that is not empty.
            while (insertAt > sectionStart + 1 && lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            lines.insert(insertAt, line);
        } else if (group.isEmpty()) {
            // QSettings writes the top level first.
            lines.insert(0, sectionFor(group));
            lines.insert(1, line);
            if (lines.size() > 2)
                lines.insert(2, QByteArray());
        } else {
            // A new section follows a blank line unless the file is empty or already ends in one.
            if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
                lines.append(QByteArray());
            lines.append(sectionFor(group));
            lines.append(line);
        }
    }
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + '\n';
    OutputFile::replace(m_path, bytes, m_io);

    // Taking the identity of the file just written means the next refresh() does not read it
    // again; if stat fails, the identity stays empty and the next refresh() reads the file.
    Contents written;
    written.lines = lines;
    struct stat st;
    if (::stat(QFile::encodeName(m_path).constData(), &st) == 0)
        written.identity = Contents::identityOf(st);
    *m_contents = std::move(written);
}

QByteArray SettingsFile::encodeValue(const QVariant& value)
{
    // Byte arrays are quoted in byte mode, so every byte from 0x80 up is written as a \x escape.
    if (value.typeId() == QMetaType::QByteArray)
        return quotedText(QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + QLatin1Char(')'), true);
    // A leading '@' is doubled so that variantOf does not take the text for a type marker.
    const auto textOf = [](QString text) {
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return quotedText(text, false);
    };
    // Items are joined with ", ", which unescapedStrings splits again, skipping the blank after
    // each comma.
    if (value.typeId() == QMetaType::QStringList && !value.toStringList().isEmpty()) {
        QByteArrayList items;
        for (const QString& item : value.toStringList())
            items << textOf(item);
        return items.join(", ");
    }
    return textOf(value.toString());
}

QVariant SettingsFile::decodeValue(const QByteArray& text)
{
    QString single;
    QStringList list;
    if (!unescapedStrings(text, single, list))
        return variantOf(single);
    // Each list item goes through variantOf and then back to text, so an "@ByteArray(…)" item
    // comes back as a string.
    QStringList items;
    for (const QString& item : list)
        items << variantOf(item).toString();
    return QVariant(items);
}
