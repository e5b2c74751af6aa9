/*
 * Creates categories with a fresh id and describes them to EntityBuilder, with a products list
 * paired to Product's "category" link under DeleteRule::Nullify.
 */
#include "Models/Category.h"

#include "Models/Product.h"
#include "Persistence/EntityBuilder.h"

Category::Category(QString name, QString colorHex, qint64 sortOrder)
    : m_id(newId()), m_name(std::move(name)), m_colorHex(std::move(colorHex)), m_sortOrder(sortOrder)
{
}

const EntityDescriptor& Category::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Category>("Category")
        .fields()
        .toMany<Product>("products", &Category::m_products, "category", DeleteRule::Nullify)
        .build();
    return e;
}
