#pragma once

#include <QString>
#include <memory>

class ModelContext;
class Product;
class TextIndex;

// The codes that find a product: scanning matches a barcode or an SKU, the product import matches
// by SKU and then by barcode, both ignoring letter case and blanks around the code. A code another
// product already has would make the wrong product sell or update, so the editor asks here first.
namespace ProductCodes {

// The first product other than `except` whose SKU matches `sku`; none for a blank SKU.
Product* otherWithSku(ModelContext& context, const QString& sku, const Product* except);
// The same for barcodes.
Product* otherWithBarcode(ModelContext& context, const QString& barcode, const Product* except);

// Keeps the catalogue's codes indexed while it lives (the products screen holds one): each lookup
// above then takes in only the products edited since the last, instead of reading every product,
// so a keystroke in a code field costs what changed.
class Kept {
public:
    explicit Kept(ModelContext& context);
    ~Kept();
    // Takes in the products changed since (all of them the first time): the holder calls it as the
    // catalogue changes, so that no keystroke has to read every product (an import changes more
    // than the store tells product by product). May throw StoreError.
    void follow(ModelContext& context);
    // How many times a code was read for every product (each kind of code counts).
    quint64 wholeReadings() const;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

private:
    std::shared_ptr<TextIndex> m_skus;
    std::shared_ptr<TextIndex> m_barcodes;
};

} // namespace ProductCodes
