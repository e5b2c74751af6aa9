/*
 * Defines the services' logging category that the header declares.
 */
#include "Services/ServicesLog.h"

Q_LOGGING_CATEGORY(lcServices, "dravik.services")
