#pragma once

#include "Persistence/Schema.h"

// The schema of a store: the 23 record types in their fixed order, version 1.0.0.
namespace POSSchema {

const Schema& all();

} // namespace POSSchema
