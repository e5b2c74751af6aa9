#include "ViewModels/ProductTypeLook.h"

const ProductTypeLook& ProductTypeLook::of(ProductType type)
{
    static const ProductTypeLook inventory{QStringLiteral("Inventory Item"), QStringLiteral("Inventory Items"),
                                           QStringLiteral("shippingbox.fill"), QStringLiteral("#1E6FD9")};
    static const ProductTypeLook nonInventory{QStringLiteral("Non-Inventory Item"), QStringLiteral("Non-Inventory Items"),
                                              QStringLiteral("bag.fill"), QStringLiteral("#0F8A7E")};
    static const ProductTypeLook service{QStringLiteral("Service"), QStringLiteral("Services"), QStringLiteral("wrench.and.screwdriver.fill"),
                                         QStringLiteral("#8E44D6")};
    switch (type) {
    case ProductType::nonInventory: return nonInventory;
    case ProductType::service: return service;
    case ProductType::inventory: break;
    }
    return inventory;
}
