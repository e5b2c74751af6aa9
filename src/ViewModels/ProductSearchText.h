#pragma once

#include <QString>
#include <QStringView>
#include <optional>

class Product;

// What a search over the catalogue looks through in a product's row, kept with the row
// (RecordTableModel::setSearchTexts()) so that a search over 100,000 products reads through one
// block of memory rather than visiting each product: the barcode as stored, then the name and the
// SKU as the search compares them, apart. A search without a line break matches within one field.
namespace ProductSearchText {

// The name and SKU folded (TextCase::folded(): the products screen, Inventory, an order's product
// search) or lower-cased (TextCase::lowercased(): the till).
enum class Letters { Folded, Lowered };
QString of(const Product& product, Letters letters);

// Between the name and the SKU; a search holding it is matched against the product's own fields.
constexpr QChar gap = u'\n';

struct Parts {
    QStringView barcode;
    QStringView nameAndSku;  // the name, the gap, the SKU
};
// None when the text cannot be taken apart (a barcode of 65,535 characters or more): the
// product's own fields are read instead.
std::optional<Parts> parts(QStringView text);

// The product's barcode as stored, and its name and SKU as of() makes them.
struct OwnFields {
    QString barcode;
    QString name;
    QString sku;
};
OwnFields ownFields(const Product& product, Letters letters);

// Whether a search finds the product: `inBarcode` tests a barcode as stored, `inNameOrSku` a text
// holding the name or the SKU as of() makes them with `letters`. They read the parts of the
// product's kept text `searchText`; where it cannot be taken apart, or the search holds the gap,
// the product's own fields.
template <class InBarcode, class InNameOrSku>
bool finds(const Product& product, QStringView searchText, Letters letters, bool searchHoldsGap, InBarcode&& inBarcode,
           InNameOrSku&& inNameOrSku)
{
    std::optional<Parts> split;
    if (!searchHoldsGap)
        split = parts(searchText);
    if (split)
        return inBarcode(split->barcode) || inNameOrSku(split->nameAndSku);
    const OwnFields own = ownFields(product, letters);
    return inBarcode(QStringView(own.barcode)) || inNameOrSku(QStringView(own.name)) || inNameOrSku(QStringView(own.sku));
}

} // namespace ProductSearchText
