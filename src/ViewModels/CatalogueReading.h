#pragma once

#include <memory>

class ModelContext;
class SortedReading;

// The catalogue as every list over it reads it: each product by name in the language's order.
namespace CatalogueReading {

// One reading for the till's grid, Inventory, Purchase Orders and the products screen: a save is
// placed in it once for them all, and a list opened while another lives finds it sorted.
std::shared_ptr<SortedReading> byName(ModelContext& context);

} // namespace CatalogueReading
