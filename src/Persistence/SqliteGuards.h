#pragma once

#include <sqlite3.h>
#include <utility>

// Whatever a store file holds, it cannot change how a connection to it works: no triggers, no
// views, no functions called from its schema, no writing to the schema behind SQLite's back.
// SQLITE_OK, or the code of the first setting that failed.
inline int guardAgainstTheFile(sqlite3* db)
{
    int on = -1;
    for (const auto& [setting, value] : {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                         std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0}}) {
        if (const int rc = sqlite3_db_config(db, setting, value, &on); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}
