#pragma once

#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <ctime>
#include <memory>

// A fresh store file per test, for records whose behaviour needs relationships kept in step.
struct ModelTestStore {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();

    // Closes the file and opens it again, so the records are read back from disk.
    ModelContext& reopen()
    {
        container.reset();
        container = ModelContainer::open(dir.path(), POSSchema::all());
        return container->mainContext();
    }
};

// Pins the process time zone for one test and puts the old one back afterwards.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    bool m_had;
    QByteArray m_saved;
};
