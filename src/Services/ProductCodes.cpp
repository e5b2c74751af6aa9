#include "Services/ProductCodes.h"

#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Utilities/TextCase.h"

namespace {

Product* otherWithCode(ModelContext& context, const QString& code, const Product* except, const QString& (Product::*field)() const)
{
    const QString key = TextCase::lowercased(code.trimmed());
    if (key.isEmpty())
        return nullptr;
    for (Product* product : context.fetch<Product>())
        if (product != except && TextCase::lowercased((product->*field)().trimmed()) == key)
            return product;
    return nullptr;
}

} // namespace

namespace ProductCodes {

Product* otherWithSku(ModelContext& context, const QString& sku, const Product* except)
{
    return otherWithCode(context, sku, except, &Product::sku);
}

Product* otherWithBarcode(ModelContext& context, const QString& barcode, const Product* except)
{
    return otherWithCode(context, barcode, except, &Product::barcode);
}

} // namespace ProductCodes
