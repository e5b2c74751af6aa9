/*
 * Creates sales and describes their stored attributes and links for persistence. Unlike the other
 * records in these files, which call fields(), this descriptor names each attribute with its
 * default. Each attribute and default therefore appears both here and in Sale.h, and the two lists
 * must be kept in step.
 */
#include "Models/Sale.h"

#include "Models/Customer.h"
#include "Models/Payment.h"
#include "Models/SaleItem.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

// Status starts as "completed" and every total and points count starts at zero; the timestamp is
// the current time.
Sale::Sale(QString invoiceNumber, User* cashier, Customer* customer, TillShift* tillShift)
    : m_id(newId()), m_invoiceNumber(std::move(invoiceNumber)), m_timestamp(Clock::now())
{
    m_cashier = cashier;
    m_customer = customer;
    m_tillShift = tillShift;
}

const EntityDescriptor& Sale::entityDescriptor()
{
    // The defaults here repeat those declared in Sale.h. Items and payments cascade, so deleting a
    // sale deletes its lines and tenders. The cashier, customer and till shift links each name
    // "sales" as their inverse.
    static const EntityDescriptor e = EntityBuilder<Sale>("Sale")
        .history()
        .attr("id", &Sale::m_id)
        .attr("invoiceNumber", &Sale::m_invoiceNumber)
        .attr("timestamp", &Sale::m_timestamp, Value(), true)
        .indexed()
        .attr("statusRaw", &Sale::m_statusRaw, QStringLiteral("completed"))
        .attr("subtotal", &Sale::m_subtotal, 0.0)
        .attr("lineDiscountTotal", &Sale::m_lineDiscountTotal, 0.0)
        .attr("saleDiscount", &Sale::m_saleDiscount, 0.0)
        .attr("taxTotal", &Sale::m_taxTotal, 0.0)
        .attr("total", &Sale::m_total, 0.0)
        .attr("pointsEarned", &Sale::m_pointsEarned, qint64(0))
        .attr("pointsRedeemed", &Sale::m_pointsRedeemed, qint64(0))
        .attr("pointsDiscount", &Sale::m_pointsDiscount, 0.0)
        .attr("pointsReversed", &Sale::m_pointsReversed, qint64(0))
        .attr("pointsReturned", &Sale::m_pointsReturned, qint64(0))
        .attr("refundOfSaleID", &Sale::m_refundOfSaleID)
        .attr("refundReason", &Sale::m_refundReason)
        .attr("notes", &Sale::m_notes)
        .attr("voidedAt", &Sale::m_voidedAt)
        .indexed()
        .attr("voidReason", &Sale::m_voidReason)
        .attr("voidedByName", &Sale::m_voidedByName)
        .toOne<User>("cashier", &Sale::m_cashier, "sales")
        .toOne<Customer>("customer", &Sale::m_customer, "sales")
        .toOne<TillShift>("tillShift", &Sale::m_tillShift, "sales")
        .toMany<SaleItem>("items", &Sale::m_items, "sale", DeleteRule::Cascade)
        .toMany<Payment>("payments", &Sale::m_payments, "sale", DeleteRule::Cascade)
        .build();
    return e;
}
