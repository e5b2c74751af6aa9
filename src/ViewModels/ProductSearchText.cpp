/*
 * Builds the one search text kept for each product and takes it apart again. of() writes a single
 * character that holds the barcode's length, then the barcode, then the name, the gap and the SKU,
 * all lowered or folded. parts() reads that length back to slice the barcode from the rest.
 * ownFields() makes the same fields separately, for when the text can't be split.
 */
#include "ViewModels/ProductSearchText.h"

#include "Models/Product.h"
#include "Utilities/TextCase.h"

namespace {

// The character before the barcode counts its characters; this one says the count did not fit.
constexpr char16_t kBarcodeTooLong = 0xFFFF;

} // namespace

QString ProductSearchText::of(const Product& product, Letters letters)
{
    const QString& barcode = product.barcode();
    QString text;
    text.reserve(1 + barcode.size() + product.name().size() + 1 + product.sku().size());
    // The barcode's length has to fit in one UTF-16 unit below the marker value. Past that, only
    // the marker is written and the barcode is left out, so parts() refuses the text.
    if (barcode.size() < kBarcodeTooLong) {
        // Example: a barcode "4006" gives the character with code 4, then "4006", then the name.
        text += QChar(char16_t(barcode.size()));
        text += barcode;
    } else {
        text += QChar(kBarcodeTooLong);
    }
    // Both functions have the same signature, so the case conversion is chosen once and used for
    // both the name and the SKU.
    const auto append = letters == Letters::Folded ? &TextCase::appendFolded : &TextCase::appendLowered;
    append(text, product.name());
    text += gap;
    append(text, product.sku());
    return text;
}

std::optional<ProductSearchText::Parts> ProductSearchText::parts(QStringView text)
{
    if (text.isEmpty() || text[0].unicode() == kBarcodeTooLong)
        return std::nullopt;
    const qsizetype barcodeLength = text[0].unicode();
    // A length unit that claims more than the text holds is refused. For example, a first unit of
    // 10 in a text of 6 characters fails because 1 + 10 > 6.
    if (1 + barcodeLength > text.size())
        return std::nullopt;
    return Parts{text.sliced(1, barcodeLength), text.sliced(1 + barcodeLength)};
}

ProductSearchText::OwnFields ProductSearchText::ownFields(const Product& product, Letters letters)
{
    const auto made = letters == Letters::Folded ? &TextCase::folded : &TextCase::lowercased;
    return {product.barcode(), made(product.name()), made(product.sku())};
}
