#pragma once

#include "Models/Enums.h"

#include <QObject>
#include <QString>
#include <optional>

class Product;

// The quantity sheet's rules: the texts for the product's selling unit, the amount typed and
// whether it is a valid amount for that unit, and the line total it would give. The sheet only
// reads these; the host decides what a confirmed amount does.
class QuantityEntryModel : public QObject {
    Q_OBJECT
public:
    // With an initial quantity (a cart line being changed) the text starts as that quantity.
    QuantityEntryModel(const Product& product, std::optional<double> initialQuantity, QString currencySymbol, QObject* parent = nullptr);

    // Through the one reader of typed amounts (blanks trimmed, "." or "," as the decimal mark,
    // grouped thousands refused): a number above zero and no larger than a sale quantity may be,
    // rounded to three places; whole for units sold whole.
    static std::optional<double> parse(const QString& text, SellingUnit unit);
    static QString fieldLabel(SellingUnit unit);
    // After the field: "kg", "L", "hr"…; empty for items.
    static QString unitText(SellingUnit unit);
    // In the price line: "item" for items.
    static QString unitWord(SellingUnit unit);
    static QString validationMessage(SellingUnit unit);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    std::optional<double> parsed() const { return parse(m_text, m_unit); }
    bool canConfirm() const { return parsed().has_value(); }

    QString productName() const { return m_name; }
    // "₵12.00 per kg".
    QString priceLine() const;
    QString fieldLabel() const { return fieldLabel(m_unit); }
    QString unitText() const { return unitText(m_unit); }
    // The unit's message while something is typed that is not an amount (the thousands message
    // for grouped digits); empty otherwise.
    QString message() const;
    // The typed amount (0 when it is none) times the product's own selling price.
    QString lineTotal() const;
    bool isUpdate() const { return m_isUpdate; }
    QString confirmTitle() const;
    QString confirmSymbol() const;

signals:
    void textChanged();

private:
    QString m_name;
    double m_price;
    SellingUnit m_unit;
    QString m_symbol;
    bool m_isUpdate;
    QString m_text;
};
