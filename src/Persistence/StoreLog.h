#pragma once

#include <QLoggingCategory>

// The store's log: errors the store, or code working on it, goes on after ("dravik.store").
Q_DECLARE_LOGGING_CATEGORY(lcStore)
