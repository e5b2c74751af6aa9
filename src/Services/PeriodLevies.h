#pragma once

#include "Utilities/PesewaShares.h"

#include <QString>
#include <utility>
#include <vector>

class Sale;
class SaleMoney;

// A period's tax by label, as the Tax / VAT report, End of Day and the accounting journals show it:
// the period's tax collected (each sale's and refund's tax as its receipt shows it) shared over the
// labels in whole pesewas by what each label comes to on the period's taxable sales before
// rounding, sales less refunds. So two levies of one rate on the same goods read the same, each row
// is within a pesewa of its share, and the rows add up to the tax collected, however each receipt
// placed its odd pesewa.
class PeriodLevies {
public:
    struct Row {
        QString label;
        PesewaShares::Cents taxable = 0;  // what the lines carrying it came to before tax
        PesewaShares::Cents tax = 0;
    };

    // A counted sale or refund, with its money read with its levies.
    void add(const Sale& sale, const SaleMoney& money);

    // One row per label in the order first met.
    std::vector<Row> rows() const;
    PesewaShares::Cents taxCollected() const { return m_tax; }
    // What every line came to before tax, and of that the lines without a tax.
    PesewaShares::Cents charged() const { return m_charged; }
    PesewaShares::Cents notTaxable() const { return m_notTaxable; }

    // One sentence for where a period's tax by label is shown: why a row may differ by a few
    // pesewas from the sum of that label's rows on the receipts.
    static QString note();

private:
    struct Label {
        QString name;
        PesewaShares::Cents taxable = 0;
        // The goods less discount of its lines, by the part of them it comes to (its rate, or its
        // rate inside prices including tax): a handful each, multiplied out once for the period.
        std::vector<std::pair<double, PesewaShares::Cents>> base;
    };
    std::vector<Label> m_labels;
    std::vector<std::size_t> m_rowOf;  // the sale being added: its label ids to rows
    PesewaShares::Cents m_tax = 0;
    PesewaShares::Cents m_charged = 0;
    PesewaShares::Cents m_notTaxable = 0;
};
