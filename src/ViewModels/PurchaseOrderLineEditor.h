#pragma once

#include "Utilities/DecimalInput.h"

#include <QString>
#include <optional>
#include <utility>

class PurchaseOrderLine;

// The two fields of an editable order line: quantity and unit cost as typed. What was typed
// reaches the service only when a field was edited and reads differently from what is stored;
// a cost kept to four decimals (a weighted average such as 4.3333) is shown as it is, so passing
// through the row never rewrites it.
class PurchaseOrderLineEditor {
public:
    explicit PurchaseOrderLineEditor(const PurchaseOrderLine& line);

    // "12", "2.5": the quantity without its unit, in the running locale's notation ("2,5").
    static QString quantityText(double quantity);
    // Two decimals, or up to four when the cost has them: "4.50", "4.3333" ("4,50" where the
    // locale writes a decimal comma). No grouping.
    static QString costText(double cost);
    // A typed quantity and a typed unit cost, through the one reader of typed amounts: blanks
    // trimmed, "." or "," as the decimal mark, grouped thousands, junk and absurd sizes refused.
    static DecimalInput::Typed readQuantity(const QString& text);
    static DecimalInput::Typed readCost(const QString& text);

    const QString& quantity() const { return m_quantityText; }
    const QString& cost() const { return m_costText; }
    void setQuantity(const QString& text) { m_quantityText = text; }
    void setCost(const QString& text) { m_costText = text; }

    // The figures to hand to the service, or none when nothing was changed: a field left as it
    // was shown counts as the stored figure, and a field that reads as the stored figure (3.0 for
    // 3) changes nothing. An unreadable field goes as -1, for the service to refuse.
    std::optional<std::pair<double, double>> change(const PurchaseOrderLine& line) const;
    // The field an edit groups the digits of ("1,000"), with the message: that edit is refused
    // here rather than sent, since the service would only see a number that is not there.
    enum class Field { quantity, cost };
    struct Refusal {
        Field field;
        QString message;
    };
    std::optional<Refusal> refusal() const;
    // The field shows the stored figure again: what was typed into it goes. False when it showed
    // that already.
    bool putBack(Field field);
    // Shows the stored figures again (after the service stored or refused a change).
    void reload(const PurchaseOrderLine& line);

private:
    QString m_quantityText;
    QString m_costText;
    QString m_shownQuantity;
    QString m_shownCost;
};
