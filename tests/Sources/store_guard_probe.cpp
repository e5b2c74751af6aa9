// Compiled as a screen is: the record types are there, the store's own headers are not.
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
