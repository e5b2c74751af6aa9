#pragma once

#include <QLoggingCategory>

// The application's log. Errors that an operation is allowed to go on after (start-up
// maintenance, a failed background step) are still written here, so none disappears.
Q_DECLARE_LOGGING_CATEGORY(dravikServicesLog) // "dravik.services"
