#pragma once

#include "Persistence/Schema.h"

// The schema of a store: the 23 record types of the shop in their fixed order and the sign-in
// lock-outs, version 1.0.0.
namespace POSSchema {

const Schema& all();

} // namespace POSSchema
