/*
 * Creates parked carts stamped with the current time and describes them to EntityBuilder. The
 * items list is paired to HeldSaleItem's heldSale link under DeleteRule::Cascade, while the
 * cashier and customer links carry no rule. subtotal sums the lines with PesewaShares' exact
 * values.
 */
#include "Models/HeldSale.h"

#include "Models/Customer.h"
#include "Models/HeldSaleItem.h"
#include "Models/User.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"
#include "Utilities/PesewaShares.h"

HeldSale::HeldSale(User* cashier, Customer* customer, QString note, QString label)
    : m_id(newId()), m_heldAt(Clock::now()), m_note(std::move(note)), m_label(std::move(label))
{
    m_cashier = cashier;
    m_customer = customer;
}

const EntityDescriptor& HeldSale::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<HeldSale>("HeldSale")
        .fields()
        .toOne<User>("cashier", &HeldSale::m_cashier)
        .toOne<Customer>("customer", &HeldSale::m_customer)
        .toMany<HeldSaleItem>("items", &HeldSale::m_items, "heldSale", DeleteRule::Cascade)
        .build();
    return e;
}

double HeldSale::subtotal() const
{
    PesewaShares::Exact sum = 0;
    for (HeldSaleItem* item : items())
        sum += PesewaShares::product(item->quantity(), item->unitPriceSnapshot()) - PesewaShares::exact(item->lineDiscount());
    return PesewaShares::money(PesewaShares::rounded(sum));
}
