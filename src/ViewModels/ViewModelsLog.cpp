/*
 * Defines the logging category that the header declares.
 */
#include "ViewModels/ViewModelsLog.h"

Q_LOGGING_CATEGORY(lcViewModels, "dravik.viewmodels")
