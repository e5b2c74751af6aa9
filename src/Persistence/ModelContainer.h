#pragma once

#include "Persistence/ModelContext.h"
#include "Persistence/Schema.h"

#include <QString>
#include <memory>

struct sqlite3;

// One open store file: the SQLite connection, its schema and its one context.
class ModelContainer {
public:
    struct Options {
        // For a file that came from outside (a restored backup): defensive mode, integrity check,
        // and no triggers or views.
        bool untrusted = false;
    };

    // Opens or creates the file and brings its tables up to the schema. Throws StoreError.
    static std::unique_ptr<ModelContainer> open(const QString& path, const Schema& schema);
    static std::unique_ptr<ModelContainer> open(const QString& path, const Schema& schema, Options options);
    ~ModelContainer();

    // Where the first store lives when no other location is chosen.
    static QString defaultLocation();

    ModelContext& mainContext() { return *m_context; }
    const QString& filePath() const { return m_path; }
    sqlite3* database() const { return m_db; }
    QString recordedSchemaVersion() const;

private:
    ModelContainer() = default;
    void applySchema(const Schema& schema);
    void exec(const QString& sql);

    sqlite3* m_db = nullptr;
    QString m_path;
    std::unique_ptr<ModelContext> m_context;
};
