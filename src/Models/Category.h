#pragma once

#include "Persistence/RecordMacros.h"

class Product;

// A group of products on the till and in reports, with its colour.
class Category : public Record {
    DRAVIK_RECORD(Category)
    enum Links { L_products };
    Category(QString name, QString colorHex, qint64 sortOrder);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(QString, colorHex, setColorHex, QStringLiteral("#8E8E93"))
    DRAVIK_FIELD(qint64, sortOrder, setSortOrder, 0)
    DRAVIK_TO_MANY(Product, products, L_products)
};
