#pragma once

#include <QLoggingCategory>

// The services' log ("dravik.services"): errors an operation goes on after (start-up maintenance,
// a read that falls back, a background step) are written here, so none disappears.
Q_DECLARE_LOGGING_CATEGORY(lcServices)
