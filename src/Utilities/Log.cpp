/*
 * Defines the "dravik.services" logging category that Log.h declares for the application.
 */
#include "Utilities/Log.h"

Q_LOGGING_CATEGORY(dravikServicesLog, "dravik.services")
