// A second process at a store file: opens it as another copy of the application would, or asks
// SQLite alone for the write lock. Used by the tests of one copy per store.
//
//   store_open_child open  <store file>   0 opened, 3 refused as in use (the message on stdout)
//   store_open_child write <store file>   0 SQLite's write lock taken, 3 busy
// Anything else ends with 1.

#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/StoreInUseError.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>

namespace {

int askForTheWriteLock(const QString& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const int result = rc == SQLITE_OK ? 0 : (rc & 0xff) == SQLITE_BUSY ? 3 : 1;
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 1;
    if (args[1] == QLatin1String("write"))
        return askForTheWriteLock(args[2]);
    if (args[1] != QLatin1String("open"))
        return 1;
    try {
        auto container = ModelContainer::open(args[2], POSSchema::all());
    } catch (const StoreInUseError& e) {
        std::printf("%s\n", e.message().toUtf8().constData());
        return 3;
    } catch (const DravikError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
