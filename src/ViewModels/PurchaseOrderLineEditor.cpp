#include "ViewModels/PurchaseOrderLineEditor.h"

#include "Models/PurchaseOrder.h"
#include "Models/Quantity.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/DecimalText.h"
#include "Utilities/Rounding.h"

#include <cmath>

PurchaseOrderLineEditor::PurchaseOrderLineEditor(const PurchaseOrderLine& line)
{
    reload(line);
}

QString PurchaseOrderLineEditor::quantityText(double quantity)
{
    return Quantity::format(quantity);
}

QString PurchaseOrderLineEditor::costText(double cost)
{
    if (!std::isfinite(cost))
        return QStringLiteral("0.00");
    QString text = QString::fromStdString(DecimalText::fixed(Rounding::cost(cost), 4));
    // Trailing zeros beyond the cents go: 4.5000 -> 4.50, 4.3330 -> 4.333.
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text;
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
    const double quantity = m_quantityText == m_shownQuantity ? line.quantityOrdered() : readQuantity(m_quantityText).value.value_or(-1);
    const double cost = m_costText == m_shownCost ? line.unitCost() : readCost(m_costText).value.value_or(-1);
    if (std::abs(quantity - line.quantityOrdered()) <= 0.0005 && std::abs(cost - line.unitCost()) <= 0.00005)
        return std::nullopt;
    return std::make_pair(quantity, cost);
}

std::optional<QString> PurchaseOrderLineEditor::refusal() const
{
    if ((m_quantityText != m_shownQuantity && readQuantity(m_quantityText).isGroupedThousands())
        || (m_costText != m_shownCost && readCost(m_costText).isGroupedThousands()))
        return DecimalInput::groupedThousandsMessage();
    return std::nullopt;
}

void PurchaseOrderLineEditor::reload(const PurchaseOrderLine& line)
{
    m_shownQuantity = m_quantityText = quantityText(line.quantityOrdered());
    m_shownCost = m_costText = costText(line.unitCost());
}
