/*
 * Keeps an order line's quantity and unit cost as typed, next to the texts last shown for the
 * stored figures. Comparing typed with shown is how change and refusal tell an edited field from
 * an untouched one. Formatting goes through LocaleNumber and reading goes through DecimalInput.
 * After the service stores or refuses a change, reload must run so that typed and shown are equal
 * again.
 */
#include "ViewModels/PurchaseOrderLineEditor.h"

#include "Models/PurchaseOrder.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/LocaleNumber.h"

#include <cmath>

PurchaseOrderLineEditor::PurchaseOrderLineEditor(const PurchaseOrderLine& line)
{
    reload(line);
}

// Filled in the locale's own notation, which the reader takes back as it was written: "1.500"
// where the decimal mark is "," would read as grouped thousands.
QString PurchaseOrderLineEditor::quantityText(double quantity)
{
    // Up to the quantity's places and no more, so 12 shows as "12" and 2.5 as "2.5".
    return LocaleNumber::upTo(quantity, DecimalInput::quantity.places);
}

QString PurchaseOrderLineEditor::costText(double cost)
{
    // At least two places and at most the cost's places: 4.5 gives "4.50" and 4.3333 stays
    // "4.3333".
    return LocaleNumber::between(cost, 2, DecimalInput::cost.places);
}

DecimalInput::Typed PurchaseOrderLineEditor::readQuantity(const QString& text)
{
    return DecimalInput::readTyped(text, DecimalInput::quantity);
}

DecimalInput::Typed PurchaseOrderLineEditor::readCost(const QString& text)
{
    return DecimalInput::readTyped(text, DecimalInput::cost);
}

std::optional<std::pair<double, double>> PurchaseOrderLineEditor::change(const PurchaseOrderLine& line) const
{
    // An untouched field uses the stored figure exactly, so a cost such as 4.3333 is never rounded
    // by its text.
    const double quantity = m_quantityText == m_shownQuantity ? line.quantityOrdered() : readQuantity(m_quantityText).value.value_or(-1);
    const double cost = m_costText == m_shownCost ? line.unitCost() : readCost(m_costText).value.value_or(-1);
    // Figures within half a thousandth (quantity) or half a ten-thousandth (cost) of the stored
    // ones count as unchanged. For example, "3.0" typed over a stored 3 returns none.
    if (std::abs(quantity - line.quantityOrdered()) <= 0.0005 && std::abs(cost - line.unitCost()) <= 0.00005)
        return std::nullopt;
    return std::make_pair(quantity, cost);
}

std::optional<PurchaseOrderLineEditor::Refusal> PurchaseOrderLineEditor::refusal() const
{
    // Only edited fields are checked, so a shown figure is never refused. Quantity is checked
    // first, and only one refusal is returned at a time.
    if (m_quantityText != m_shownQuantity && readQuantity(m_quantityText).isGroupedThousands())
        return Refusal{Field::quantity, DecimalInput::groupedThousandsMessage()};
    if (m_costText != m_shownCost && readCost(m_costText).isGroupedThousands())
        return Refusal{Field::cost, DecimalInput::groupedThousandsMessage()};
    return std::nullopt;
}

bool PurchaseOrderLineEditor::putBack(Field field)
{
    // The references pick the typed and shown pair of one field, so a single assignment restores
    // it.
    QString& typed = field == Field::quantity ? m_quantityText : m_costText;
    const QString& shown = field == Field::quantity ? m_shownQuantity : m_shownCost;
    if (typed == shown)
        return false;
    typed = shown;
    return true;
}

void PurchaseOrderLineEditor::reload(const PurchaseOrderLine& line)
{
    // Typed and shown are set to the same text, which makes both fields count as untouched.
    m_shownQuantity = m_quantityText = quantityText(line.quantityOrdered());
    m_shownCost = m_costText = costText(line.unitCost());
}
