/*
 * Defines the store's logging category under the name "dravik.store".
 */
#include "Persistence/StoreLog.h"

Q_LOGGING_CATEGORY(lcStore, "dravik.store")
