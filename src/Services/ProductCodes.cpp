/*
 * Finds another product that already holds a given SKU or barcode, comparing codes trimmed and
 * lower-cased. Both lookups share one helper that builds the key and walks the matches of a
 * context text index, skipping the product being edited. Kept asks the context for indexes with
 * the same entity descriptor and key functions, brings both up to date in follow, and adds up
 * their whole-reading counts.
 */
#include "Services/ProductCodes.h"

#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Persistence/TextIndex.h"
#include "Utilities/TextCase.h"

namespace {

// A code as it is compared: lower-cased, without the blanks around it.
void appendCodeKey(const QString& code, QString& out)
{
    TextCase::appendLowered(out, code.trimmed());
}

// Wraps the append form in a fresh string, so "  AB12 " and "ab12" give the same key.
QString productCodeKey(const QString& code)
{
    QString key;
    appendCodeKey(code, key);
    return key;
}

// The index is asked for keys of records of the Product descriptor only, which is what makes the
// downcast hold; the barcode form below relies on the same thing.
void skuKeyOf(const Record& product, QString& out)
{
    appendCodeKey(static_cast<const Product&>(product).sku(), out);
}

void barcodeKeyOf(const Record& product, QString& out)
{
    appendCodeKey(static_cast<const Product&>(product).barcode(), out);
}

Product* otherWithCode(ModelContext& context, const QString& code, const Product* except, TextIndex::KeyOf keyOf)
{
    const QString key = productCodeKey(code);
    // A blank code never matches, so products without a code never clash with each other.
    if (key.isEmpty())
        return nullptr;
    // Returns the first hit that is not `except`; with a null `except`, any holder of the code
    // counts.
    for (Record* product : context.textIndex(Product::entityDescriptor(), keyOf)->find(context, key))
        if (product != except)
            return static_cast<Product*>(product);
    return nullptr;
}

} // namespace

namespace ProductCodes {

Product* otherWithSku(ModelContext& context, const QString& sku, const Product* except)
{
    return otherWithCode(context, sku, except, &skuKeyOf);
}

Product* otherWithBarcode(ModelContext& context, const QString& barcode, const Product* except)
{
    return otherWithCode(context, barcode, except, &barcodeKeyOf);
}

Kept::Kept(ModelContext& context)
    : m_skus(context.textIndex(Product::entityDescriptor(), &skuKeyOf)),
      m_barcodes(context.textIndex(Product::entityDescriptor(), &barcodeKeyOf))
{
}

Kept::~Kept() = default;

void Kept::follow(ModelContext& context)
{
    m_skus->update(context);
    m_barcodes->update(context);
}

quint64 Kept::wholeReadings() const
{
    return m_skus->wholeReadings() + m_barcodes->wholeReadings();
}

} // namespace ProductCodes
