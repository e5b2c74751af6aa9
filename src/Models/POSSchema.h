#pragma once

#include "Persistence/Schema.h"

// The schema of a store: the 23 record types of the shop in their fixed order and the sign-in
// lock-outs, at the version recorded in every store file it opens (POSSchema.cpp).
namespace POSSchema {

const Schema& all();

} // namespace POSSchema
