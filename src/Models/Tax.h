#pragma once

#include "Persistence/RecordMacros.h"

#include <vector>

class TaxGroup;
class Product;

// One tax of a tax mix: its label and its share of the tax-exclusive price.
struct TaxComponent {
    QString label;
    double share = 0;

    bool operator==(const TaxComponent& o) const { return label == o.label && share == o.share; }

    // The text form kept on every sale line: one "label|share" line per component.
    static QString encode(const std::vector<TaxComponent>& components);
    static std::vector<TaxComponent> decode(const QString& text);
    // Shortest text that reads back as the same double, e.g. "0.15", "1.0", "5e-05".
    static QString numberText(double value);
};

// One tax or levy with its rate.
class Tax : public Record {
    DRAVIK_RECORD(Tax)
    enum Links { L_groups };
    Tax(QString name, double rate, bool isCompound, qint64 sortOrder);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(double, rate, setRate, 0)
    DRAVIK_FIELD(bool, isCompound, setIsCompound, false)
    DRAVIK_FIELD(qint64, sortOrder, setSortOrder, 0)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)
    DRAVIK_TO_MANY(TaxGroup, groups, L_groups)

public:
    // "VAT (15%)"
    QString label() const;
};

// A named set of taxes given to products.
class TaxGroup : public Record {
    DRAVIK_RECORD(TaxGroup)
    enum Links { L_taxes, L_products };
    TaxGroup(QString name, const std::vector<Tax*>& taxes, qint64 sortOrder);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(qint64, sortOrder, setSortOrder, 0)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)
    DRAVIK_TO_MANY(Tax, taxes, L_taxes)
    DRAVIK_TO_MANY(Product, products, L_products)

public:
    void addTax(Tax* tax) { addLinkedRecord(L_taxes, static_cast<Record*>(tax)); }
    void removeTax(Tax* tax) { removeLinkedRecord(L_taxes, static_cast<Record*>(tax)); }
    bool containsTax(const Tax* tax) const;

    // Taxes in mix order: sort order, then name by code point, then as held.
    std::vector<Tax*> sortedTaxes() const;
    // The group's tax mix; a compound tax is charged on the price plus the non-compound taxes.
    std::vector<TaxComponent> components() const;
};

// Taxes and tax groups are listed by sort order, then by name compared by Unicode code point after
// canonical composition (case-sensitive, independent of the locale); sorts using this are stable.
bool taxOrderBefore(const Tax* a, const Tax* b);
bool taxOrderBefore(const TaxGroup* a, const TaxGroup* b);
