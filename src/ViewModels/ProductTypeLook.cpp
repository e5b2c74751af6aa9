/*
 * Maps each product type to one shared look, built the first time of() is called.
 */
#include "ViewModels/ProductTypeLook.h"
#include "Utilities/Palette.h"
#include "Utilities/ColorText.h"

const ProductTypeLook& ProductTypeLook::of(ProductType type)
{
    // These function-local statics are built once and live until the program ends, so the returned
    // reference stays valid for every caller.
    static const ProductTypeLook inventory{QStringLiteral("Inventory Item"), QStringLiteral("Inventory Items"),
                                           QStringLiteral("shippingbox.fill"), ColorText::toHex(Palette::blue())};
    static const ProductTypeLook nonInventory{QStringLiteral("Non-Inventory Item"), QStringLiteral("Non-Inventory Items"),
                                              QStringLiteral("bag.fill"), ColorText::toHex(Palette::teal())};
    static const ProductTypeLook service{QStringLiteral("Service"), QStringLiteral("Services"), QStringLiteral("wrench.and.screwdriver.fill"),
                                         ColorText::toHex(Palette::purple())};
    switch (type) {
    case ProductType::nonInventory: return nonInventory;
    case ProductType::service: return service;
    // Inventory breaks out of the switch to the final return. Any value outside the three cases
    // reaches that same return, so it also gets the inventory look.
    case ProductType::inventory: break;
    }
    return inventory;
}
