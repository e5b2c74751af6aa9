/*
 * Asks the model context for the products sorted ascending by name in localized text order, as one
 * shared reading.
 */
#include "ViewModels/CatalogueReading.h"

#include "Models/Product.h"
#include "Persistence/ModelContext.h"

std::shared_ptr<SortedReading> CatalogueReading::byName(ModelContext& context)
{
    return context.sortedReading(Product::entityDescriptor(), {SortField::asc(QStringLiteral("name"), TextOrder::Localized)});
}
