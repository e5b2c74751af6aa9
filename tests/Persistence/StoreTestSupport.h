#pragma once

#include "Persistence/ModelContainer.h"
#include "Persistence/TestEntities.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <memory>
#include <ostream>

// A store of the test record types in a private temporary file.
class TestStore {
public:
    TestStore() { open(); }

    void open() { m_container = ModelContainer::open(path(), TestEntities::schema()); }
    void close() { m_container.reset(); }
    void reopen()
    {
        close();
        open();
    }
    ModelContext& ctx() { return m_container->mainContext(); }
    ModelContainer& container() { return *m_container; }
    QString path() const { return m_dir.path(); }

private:
    TempStoreDir m_dir;
    std::unique_ptr<ModelContainer> m_container;
};

// A readable form of a value: doubles by their bits, null and empty text told apart.
QString describeValue(const Value& v);

// Every visible record of every type with its fields, to-one targets and to-many members (by key,
// in collection order or sorted).
enum class MemberOrder { AsIs, ByKey };
QStringList memorySnapshot(ModelContext& ctx, MemberOrder order = MemberOrder::AsIs);

// Every row of every table of a store file, read with a separate connection.
QStringList fileSnapshot(const QString& path);

// Leaves the lock file of a process that ended without closing the store.
void leaveStaleLock(const QString& storePath);

// Readable test failure output for Qt text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{ ";
    for (const QString& s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
