/*
 * Defines the lcUi category declared in the header, under the name "dravik.ui".
 */
#include "Components/UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "dravik.ui")
