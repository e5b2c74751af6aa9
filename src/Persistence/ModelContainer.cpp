#include "Persistence/ModelContainer.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteFailure.h"
#include "Persistence/SqliteGuards.h"
#include "Persistence/SqliteTransaction.h"
#include "Persistence/StoreDamagedError.h"
#include "Persistence/StoreIdentityLock.h"
#include "Persistence/StoreInUseError.h"
#include "Persistence/StoreLockError.h"
#include "Persistence/StoreLog.h"

#include "Utilities/Clock.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileLock.h"
#include "Utilities/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <array>
#include <cerrno>
#include <functional>
#include <optional>
#include <sqlite3.h>

namespace {

QString sqlLiteral(const Value& v)
{
    if (auto p = std::get_if<bool>(&v))
        return *p ? QStringLiteral("1") : QStringLiteral("0");
    if (auto p = std::get_if<qint64>(&v))
        return QString::number(*p);
    if (auto p = std::get_if<double>(&v))
        return QString::number(*p, 'g', 17);
    if (auto p = std::get_if<QString>(&v)) {
        QString s = *p;
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    if (auto p = std::get_if<QDateTime>(&v))
        return p->isValid() ? QString::number(p->toMSecsSinceEpoch()) : QStringLiteral("NULL");
    return QStringLiteral("NULL");
}

// Doubles get no declared type: a REAL column would store -0.0 and whole values as integers.
QString columnType(const AttributeDescriptor& a)
{
    switch (a.type) {
    case AttrType::Uuid: return QStringLiteral("BLOB");
    case AttrType::Text: return QStringLiteral("TEXT");
    case AttrType::Integer:
    case AttrType::Boolean:
    case AttrType::Date: return QStringLiteral("INTEGER");
    case AttrType::Double: return QString();
    case AttrType::Data: return QStringLiteral("BLOB");
    }
    return QString();
}

QString defaultFor(const AttributeDescriptor& a)
{
    if (a.optional)
        return QStringLiteral("NULL");
    if (a.type == AttrType::Date)
        return QString::number(Clock::now().toMSecsSinceEpoch());
    if (!std::holds_alternative<std::monostate>(a.defaultValue))
        return sqlLiteral(a.defaultValue);
    switch (a.type) {
    case AttrType::Text: return QStringLiteral("''");
    case AttrType::Uuid:
    case AttrType::Data: return QStringLiteral("x''");
    default: return QStringLiteral("0");
    }
}

QString columnDefinition(const AttributeDescriptor& a)
{
    QString def = quotedSqlName(a.name);
    const QString type = columnType(a);
    if (!type.isEmpty())
        def += QLatin1Char(' ') + type;
    // A date that was never set is stored as NULL and reads back unset, so date columns allow it.
    if (!a.optional && a.type != AttrType::Date)
        def += QStringLiteral(" NOT NULL");
    def += QStringLiteral(" DEFAULT ") + defaultFor(a);
    return def;
}

// A schema version as three numbers; none for text that is not one.
std::optional<std::array<int, 3>> parseVersion(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    std::array<int, 3> v{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[std::size_t(i)] = parts[i].toInt(&ok);
        if (!ok || v[std::size_t(i)] < 0)
            return std::nullopt;
    }
    return v;
}

// A statement run to its end, every row handed to `row`; throws on any error.
void forEachRow(sqlite3* db, const QString& sql, const QString& failure, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        SqliteFailure::raise(db, rc, failure);
    }
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        row(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        SqliteFailure::raise(db, rc, failure);
}

QString columnString(sqlite3_stmt* s, int c)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, c)) : QString();
}

} // namespace

QString ModelContainer::defaultLocation()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Dravik/default.store"));
}

namespace {

// The one name of a store file however it is reached (a link to it, a linked folder, "..").
QString canonicalStorePath(const QString& path)
{
    QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Not made yet: a link names the file it will make, else the folder's own name and the file's.
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

} // namespace

// Beside the file itself, so that every path to one store names the same lock.
QString ModelContainer::lockFilePath(const QString& storePath) { return canonicalStorePath(storePath) + QStringLiteral(".lock"); }

std::unique_ptr<ModelContainer> ModelContainer::open(const QString& path, const Schema& schema)
{
    return open(path, schema, Options{});
}

std::unique_ptr<ModelContainer> ModelContainer::open(const QString& path, const Schema& schema, Options options)
{
    std::unique_ptr<ModelContainer> c(new ModelContainer());
    c->m_path = path;
    const QFileInfo info(path);
    // The store holds the shop's data and the sign-in hashes: its folder and file are private.
    if (const int error = FileIO::system().makeFolder(info.absolutePath()))
        throw StoreError(QStringLiteral("The folder %1 could not be created: %2.").arg(info.absolutePath(), FileIO::describe(error)));
    if (options.lock)
        c->takeLock();
    if (!PrivateFiles::createIfMissing(path)) {
        const int error = errno;
        throw StoreError(QStringLiteral("The store file %1 could not be created: %2.").arg(path, FileIO::describe(error)));
    }
    if (options.lock)
        c->takeIdentityLock();

    const QByteArray file = QFile::encodeName(path);
    int rc = sqlite3_open_v2(file.constData(), &c->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = c->m_db ? QString::fromUtf8(sqlite3_errmsg(c->m_db)) : QStringLiteral("out of memory");
        throw StoreError(QStringLiteral("The store file %1 could not be opened: %2").arg(path, msg));
    }
    const QString failure = QStringLiteral("The store file %1 could not be opened").arg(path);
    SqliteFailure::check(c->m_db, sqlite3_extended_result_codes(c->m_db, 1), failure);
    SqliteFailure::check(c->m_db, sqlite3_busy_timeout(c->m_db, 5000), failure);
    SqliteFailure::check(c->m_db, guardAgainstTheFile(c->m_db), failure);

    c->checkIsStore(schema);
    // Only a file known to be a store is touched: older versions left theirs readable by all.
    PrivateFiles::narrowToOwner(path);
    if (options.untrusted || c->m_uncleanEnd) {
        if (c->m_uncleanEnd)
            qCInfo(lcStore) << "The last run with" << path << "did not end cleanly: checking the file.";
        sqlite3_stmt* s = nullptr;
        bool ok = false;
        rc = sqlite3_prepare_v2(c->m_db, "PRAGMA quick_check", -1, &s, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW)
            ok = columnString(s, 0) == QLatin1String("ok");
        sqlite3_finalize(s);
        if (!ok) {
            qCWarning(lcStore) << "The integrity check of" << path << "failed; the store is not opened.";
            throw StoreDamagedError(SqliteFailure::damagedMessage(path));
        }
    }
    c->exec(QStringLiteral("PRAGMA synchronous = FULL"));
    c->exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    c->applySchema(schema);
    c->m_context = std::make_unique<ModelContext>(c->m_db, schema);
    return c;
}

void ModelContainer::takeLock()
{
    // By identity first: refused there, the lock file beside the store (and what one left behind
    // says about the last run) stays as it is.
    if (QFileInfo::exists(m_path))
        takeIdentityLock();
    const QString lockPath = lockFilePath(m_path);
    // A lock file left behind means that the last run with this store did not close it.
    const bool leftOver = QFileInfo::exists(lockPath);
    m_lock = std::make_unique<FileLock>(lockPath);
    if (!m_lock->tryLock()) {
        const std::unique_ptr<FileLock> failed = std::move(m_lock);
        // Only a lock another running copy holds means the store is in use.
        if (failed->heldElsewhere())
            refuseAsInUse();
        throw StoreLockError(QStringLiteral("The store file %1 can't be opened: the lock beside it can't be made: %2.").arg(m_path, failed->problem()),
                             failed->problem(), failed->diskFull());
    }
    m_uncleanEnd = leftOver;
}

void ModelContainer::takeIdentityLock()
{
    // Tried once: taken, or not to be had here.
    if (m_identityLock)
        return;
    auto lock = std::make_unique<StoreIdentityLock>(m_path);
    switch (lock->tryLock()) {
    case StoreIdentityLock::Result::taken:
        break;
    case StoreIdentityLock::Result::heldElsewhere:
        refuseAsInUse();
    case StoreIdentityLock::Result::unavailable:
        // The lock beside the store still refuses a second copy that reaches it by the same path.
        qCWarning(lcStore).noquote() << "The store file" << m_path << "could not be locked by its identity:" << lock->problem();
        break;
    }
    m_identityLock = std::move(lock);
}

void ModelContainer::refuseAsInUse() const
{
    throw StoreInUseError(QStringLiteral("The store file %1 is already open in another copy of Merovant.").arg(m_path));
}

void ModelContainer::checkIsStore(const Schema& schema)
{
    const QString failure = QStringLiteral("The store file %1 could not be opened").arg(m_path);
    const QString notAStore = QStringLiteral("%1 is not a Merovant store.").arg(m_path);
    QSet<QString> tables;
    int triggersOrViews = 0;
    try {
        forEachRow(m_db, QStringLiteral("SELECT type, name FROM sqlite_master"), failure, [&](sqlite3_stmt* s) {
            const QString type = columnString(s, 0);
            if (type == QLatin1String("table"))
                tables.insert(columnString(s, 1));
            else if (type == QLatin1String("trigger") || type == QLatin1String("view"))
                ++triggersOrViews;
        });
    } catch (const StoreDamagedError&) {
        // SQLite takes a file without its header for a damaged database: it is no store at all.
        QFile f(m_path);
        if (f.open(QIODevice::ReadOnly) && f.read(16) != QByteArray("SQLite format 3\0", 16))
            throw StoreError(notAStore);
        throw;
    }
    if (triggersOrViews > 0)
        throw StoreError(QStringLiteral("The store file %1 holds triggers or views, which a Merovant store never has, and was not opened.")
                             .arg(m_path));
    if (tables.isEmpty())
        return;  // a new store

    const std::array<int, 3> ours{schema.major, schema.minor, schema.patch};
    auto refuseNewer = [&](const QString& version) {
        throw StoreError(QStringLiteral("The store file %1 was made by a newer version of Merovant (store version %2). "
                                        "Update Merovant on this computer, then open it again.")
                             .arg(m_path, version));
    };
    if (tables.contains(QStringLiteral("dravik_meta"))) {
        QString recorded;
        forEachRow(m_db, QStringLiteral("SELECT value FROM dravik_meta WHERE key = 'schemaVersion'"), failure,
                   [&](sqlite3_stmt* s) { recorded = columnString(s, 0); });
        const auto version = parseVersion(recorded);
        if (!version)
            throw StoreError(notAStore);
        if (*version > ours)
            refuseNewer(recorded);
    } else {
        // Written before the version was recorded: only the store's own tables.
        QSet<QString> known{QStringLiteral("sqlite_sequence")};
        for (const EntityDescriptor* e : schema.entities) {
            known.insert(e->name);
            for (const auto& l : e->links)
                if (l.kind == LinkDescriptor::ToMany && l.ownsJoinTable)
                    known.insert(e->joinTableName(l));
        }
        for (const QString& t : tables)
            if (!known.contains(t))
                throw StoreError(notAStore);
    }
    qint64 userVersion = 0;
    forEachRow(m_db, QStringLiteral("PRAGMA user_version"), failure, [&](sqlite3_stmt* s) { userVersion = sqlite3_column_int64(s, 0); });
    const qint64 oursNumber = schema.major * 10000 + schema.minor * 100 + schema.patch;
    if (userVersion > oursNumber)
        refuseNewer(QStringLiteral("%1.%2.%3").arg(userVersion / 10000).arg(userVersion / 100 % 100).arg(userVersion % 100));
}

ModelContainer::~ModelContainer()
{
    m_context.reset();
    if (m_db && sqlite3_close_v2(m_db) != SQLITE_OK)
        qCWarning(lcStore) << "Closing" << m_path << "failed:" << sqlite3_errmsg(m_db);
    // The locks go last: the file is closed when another copy may take it, and the descriptor that
    // holds the lock by identity is closed only once SQLite holds no lock of its own on the file.
    m_identityLock.reset();
    m_lock.reset();
}

void ModelContainer::quickCheck()
{
    if (m_context)
        m_context->checkIntegrity();
}

void ModelContainer::exec(const QString& sql)
{
    char* err = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString msg = (rc & 0xff) == SQLITE_IOERR || !err ? SqliteFailure::detail(m_db, rc) : QString::fromUtf8(err);
        sqlite3_free(err);
        if (SqliteFailure::isDamage(rc))
            throw StoreDamagedError(SqliteFailure::damagedMessage(m_path));
        throw StoreError(QStringLiteral("The store file %1 could not be opened: %2").arg(m_path, msg));
    }
}

void ModelContainer::applySchema(const Schema& schema)
{
    // Resolve the two ends of every relationship once.
    for (const EntityDescriptor* e : schema.entities) {
        for (std::size_t i = 0; i < e->links.size(); ++i) {
            const LinkDescriptor& l = e->links[i];
            if (l.inverseName.isEmpty())
                continue;
            const EntityDescriptor& t = l.target();
            const int inv = t.linkIndex(l.inverseName);
            if (inv < 0)
                throw StoreError(QStringLiteral("%1.%2 names a missing inverse %3.").arg(e->name, l.name, l.inverseName));
            l.inverse = &t.links[std::size_t(inv)];
            l.inverseIndex = inv;
            // The to-one side declares nothing: give it its inverse too.
            const LinkDescriptor& other = t.links[std::size_t(inv)];
            if (!other.inverse) {
                other.inverse = &l;
                other.inverseIndex = int(i);
            }
        }
    }

    const QString failure = QStringLiteral("The store file %1 could not be opened").arg(m_path);
    QSet<QString> tables, indexes;
    forEachRow(m_db, QStringLiteral("SELECT type, name FROM sqlite_master"), failure, [&](sqlite3_stmt* s) {
        (columnString(s, 0) == QLatin1String("index") ? indexes : tables).insert(columnString(s, 1));
    });

    // Only what the file lacks is written, so a store that is up to date is opened without a write.
    QStringList statements;
    if (!tables.contains(QStringLiteral("dravik_meta")))
        statements << QStringLiteral("CREATE TABLE dravik_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    const QString versionColumn = quotedSqlName(rowVersionColumn()) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
    for (const EntityDescriptor* e : schema.entities) {
        if (!tables.contains(e->name)) {
            QStringList cols{QStringLiteral("pk INTEGER PRIMARY KEY AUTOINCREMENT")};
            for (const auto& a : e->attributes)
                cols << columnDefinition(a);
            for (const auto& l : e->links)
                if (l.kind == LinkDescriptor::ToOne)
                    cols << quotedSqlName(l.columnName()) + QStringLiteral(" INTEGER");
            cols << versionColumn;
            statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedSqlName(e->name), cols.join(QStringLiteral(", ")));
        } else {
            // An older file may lack columns: add them with their defaults.
            QSet<QString> present;
            forEachRow(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quotedSqlName(e->name)), failure,
                       [&](sqlite3_stmt* s) { present.insert(columnString(s, 1)); });
            if (present.isEmpty())
                throw StoreError(QStringLiteral("%1: the columns of %2 could not be read.").arg(failure, e->name));
            for (const auto& a : e->attributes)
                if (!present.contains(a.name))
                    statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quotedSqlName(e->name), columnDefinition(a));
            for (const auto& l : e->links)
                if (l.kind == LinkDescriptor::ToOne && !present.contains(l.columnName()))
                    statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(quotedSqlName(e->name), quotedSqlName(l.columnName()));
            if (!present.contains(rowVersionColumn()))
                statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quotedSqlName(e->name), versionColumn);
        }
        for (const auto& l : e->links)
            if (l.kind == LinkDescriptor::ToMany && l.ownsJoinTable && !tables.contains(e->joinTableName(l)))
                statements << QStringLiteral("CREATE TABLE %1 (owner_key INTEGER NOT NULL, target_key INTEGER NOT NULL)")
                                  .arg(quotedSqlName(e->joinTableName(l)));
    }
    // History is read by owner (a sale's lines, a customer's sales) and by period (a stored date)
    // through these.
    for (const EntityDescriptor* e : schema.entities) {
        QStringList columns;
        for (const auto& l : e->links)
            if (l.kind == LinkDescriptor::ToOne)
                columns << l.columnName();
        for (const auto& a : e->attributes)
            if (a.indexed)
                columns << a.name;
        for (const QString& column : columns) {
            const QString name = QStringLiteral("idx_") + e->name + QLatin1Char('_') + column;
            if (!indexes.contains(name))
                statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(quotedSqlName(name), quotedSqlName(e->name), quotedSqlName(column));
        }
    }
    if (recordedSchemaVersion() != schema.versionText())
        statements << QStringLiteral("INSERT OR REPLACE INTO dravik_meta (key, value) VALUES ('schemaVersion', '%1')").arg(schema.versionText());
    const qint64 userVersion = schema.major * 10000 + schema.minor * 100 + schema.patch;
    qint64 recordedUserVersion = 0;
    forEachRow(m_db, QStringLiteral("PRAGMA user_version"), failure, [&](sqlite3_stmt* s) { recordedUserVersion = sqlite3_column_int64(s, 0); });
    if (recordedUserVersion != userVersion)
        statements << QStringLiteral("PRAGMA user_version = %1").arg(userVersion);
    if (statements.isEmpty())
        return;

    // The columns added and the version recorded with them are one transaction: an upgrade killed
    // part-way leaves the file as the release before wrote it, which still opens it.
    SqliteTransaction transaction(m_db, failure);
    for (const QString& sql : statements)
        exec(sql);
    transaction.commit();
}

QString ModelContainer::recordedSchemaVersion() const
{
    bool hasMeta = false;
    const QString failure = QStringLiteral("The store file %1 could not be read").arg(m_path);
    forEachRow(m_db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'dravik_meta'"), failure,
               [&](sqlite3_stmt*) { hasMeta = true; });
    QString v;
    if (hasMeta)
        forEachRow(m_db, QStringLiteral("SELECT value FROM dravik_meta WHERE key = 'schemaVersion'"), failure,
                   [&](sqlite3_stmt* s) { v = columnString(s, 0); });
    return v;
}
