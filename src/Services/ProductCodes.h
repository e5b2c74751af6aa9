#pragma once

#include <QString>

class ModelContext;
class Product;

// The codes that find a product: scanning matches a barcode or an SKU, the product import matches
// by SKU and then by barcode, both ignoring letter case and blanks around the code. A code another
// product already has would make the wrong product sell or update, so the editor asks here first.
namespace ProductCodes {

// The first product other than `except` whose SKU matches `sku`; none for a blank SKU.
Product* otherWithSku(ModelContext& context, const QString& sku, const Product* except);
// The same for barcodes.
Product* otherWithBarcode(ModelContext& context, const QString& barcode, const Product* except);

} // namespace ProductCodes
