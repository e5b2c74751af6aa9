/*
 * Builds the one-line texts an approval shows for a discount or a price change. They come from the
 * cart, the settings and the product, with every amount formatted in the given currency symbol.
 */
#include "ViewModels/ApprovalSummaries.h"

#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Services/ApprovalService.h"
#include "Services/Cart.h"
#include "Utilities/Currency.h"

QString ApprovalSummaries::discount(const Cart& cart, const AppSettings* settings, const QString& symbol)
{
    const double discount = cart.cashierDiscountTotal();
    const double gross = cart.grossTotal();
    // A sale with no gross gets a share of 0 instead of a division by zero. For example, 30 off
    // 220 gives 0.1364.
    const double share = gross > 0 ? discount / gross : 0;
    QString summary = Currency::format(discount, symbol) + QStringLiteral(" off a ") + Currency::format(gross, symbol) + QStringLiteral(" sale (")
                      + Currency::percentText(share) + QStringLiteral(").");
    if (settings)
        summary += QStringLiteral(" The limit without approval is ") + settings->discountLimitText() + QStringLiteral(" (")
                   + Currency::format(ApprovalService::discountLimit(cart, *settings), symbol) + QStringLiteral(").");
    return summary;
}

QString ApprovalSummaries::priceChange(const Product* product, double newPrice, const QString& symbol)
{
    // Without a product the name is empty and the catalogue price reads as zero.
    const double catalogue = product ? product->sellingPrice() : 0;
    return (product ? product->name() : QString()) + QStringLiteral(": ") + Currency::format(catalogue, symbol) + QStringLiteral(" → ")
           + Currency::format(newPrice, symbol) + QStringLiteral(" each.");
}
