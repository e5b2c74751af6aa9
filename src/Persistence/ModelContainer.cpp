#include "Persistence/ModelContainer.h"
#include "Persistence/SqlNames.h"

#include "Utilities/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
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
    if (a.defaultNow || a.type == AttrType::Date)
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

} // namespace

QString ModelContainer::defaultLocation()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Dravik/default.store"));
}

std::unique_ptr<ModelContainer> ModelContainer::open(const QString& path, const Schema& schema)
{
    return open(path, schema, Options{});
}

std::unique_ptr<ModelContainer> ModelContainer::open(const QString& path, const Schema& schema, Options options)
{
    std::unique_ptr<ModelContainer> c(new ModelContainer());
    c->m_path = path;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw StoreError(QStringLiteral("The folder %1 could not be created.").arg(info.absolutePath()));

    const QByteArray file = QFile::encodeName(path);
    int rc = sqlite3_open_v2(file.constData(), &c->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = c->m_db ? QString::fromUtf8(sqlite3_errmsg(c->m_db)) : QStringLiteral("out of memory");
        throw StoreError(QStringLiteral("The store file %1 could not be opened: %2").arg(path, msg));
    }
    sqlite3_extended_result_codes(c->m_db, 1);
    sqlite3_busy_timeout(c->m_db, 5000);
    if (options.untrusted) {
        sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    }
    c->exec(QStringLiteral("PRAGMA synchronous = FULL"));
    c->exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    if (options.untrusted) {
        sqlite3_stmt* s = nullptr;
        bool ok = false;
        if (sqlite3_prepare_v2(c->m_db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            ok = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == QLatin1String("ok");
        sqlite3_finalize(s);
        if (!ok)
            throw StoreError(QStringLiteral("The store file %1 is damaged.").arg(path));
        s = nullptr;
        int count = 0;
        if (sqlite3_prepare_v2(c->m_db, "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger','view')", -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            count = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        if (count > 0)
            throw StoreError(QStringLiteral("The store file %1 holds triggers or views and was not opened.").arg(path));
    }
    c->applySchema(schema);
    c->m_context = std::make_unique<ModelContext>(c->m_db, schema);
    return c;
}

ModelContainer::~ModelContainer()
{
    m_context.reset();
    if (m_db)
        sqlite3_close_v2(m_db);
}

void ModelContainer::exec(const QString& sql)
{
    char* err = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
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

    exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS dravik_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
        for (const EntityDescriptor* e : schema.entities) {
            QStringList cols{QStringLiteral("pk INTEGER PRIMARY KEY AUTOINCREMENT")};
            for (const auto& a : e->attributes)
                cols << columnDefinition(a);
            for (const auto& l : e->links)
                if (l.kind == LinkDescriptor::ToOne)
                    cols << quotedSqlName(l.columnName()) + QStringLiteral(" INTEGER");
            exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quotedSqlName(e->name), cols.join(QStringLiteral(", "))));

            // An older file may lack columns: add them with their defaults.
            QSet<QString> present;
            sqlite3_stmt* s = nullptr;
            const QByteArray info = QStringLiteral("PRAGMA table_info(%1)").arg(quotedSqlName(e->name)).toUtf8();
            if (sqlite3_prepare_v2(m_db, info.constData(), -1, &s, nullptr) == SQLITE_OK) {
                while (sqlite3_step(s) == SQLITE_ROW)
                    present.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
            }
            sqlite3_finalize(s);
            for (const auto& a : e->attributes)
                if (!present.contains(a.name))
                    exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quotedSqlName(e->name), columnDefinition(a)));
            for (const auto& l : e->links)
                if (l.kind == LinkDescriptor::ToOne && !present.contains(l.columnName()))
                    exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(quotedSqlName(e->name), quotedSqlName(l.columnName())));
            for (const auto& l : e->links)
                if (l.kind == LinkDescriptor::ToMany && l.ownsJoinTable)
                    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (owner_key INTEGER NOT NULL, target_key INTEGER NOT NULL)")
                             .arg(quotedSqlName(e->joinTableName(l))));
        }
        // One record's collection is read on its own (a product's stock history) by its key column.
        for (const EntityDescriptor* e : schema.entities)
            for (const auto& l : e->links)
                if (ModelContext::loadsCollectionAlone(l)) {
                    const EntityDescriptor& members = l.target();
                    const QString column = l.inverse->columnName();
                    exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                             .arg(quotedSqlName(QStringLiteral("idx_") + members.name + QLatin1Char('_') + column), quotedSqlName(members.name),
                                  quotedSqlName(column)));
                }
        exec(QStringLiteral("INSERT OR REPLACE INTO dravik_meta (key, value) VALUES ('schemaVersion', '%1')").arg(schema.versionText()));
        exec(QStringLiteral("PRAGMA user_version = %1").arg(schema.major * 10000 + schema.minor * 100 + schema.patch));
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

QString ModelContainer::recordedSchemaVersion() const
{
    sqlite3_stmt* s = nullptr;
    QString v;
    if (sqlite3_prepare_v2(m_db, "SELECT value FROM dravik_meta WHERE key = 'schemaVersion'", -1, &s, nullptr) == SQLITE_OK
        && sqlite3_step(s) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return v;
}
