#pragma once

#include "Utilities/PesewaShares.h"

#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

class Sale;
class SaleMoney;

// A period's tax by label, as the Tax / VAT report, End of Day and the accounting journals show it,
// day by day: each local day's tax collected (each sale's and refund's tax as its receipt shows it,
// a refund on the day it was made) is shared over the day's labels in whole pesewas by what each
// label comes to on the day's taxable sales before rounding, sales less refunds, labels of equal
// amounts alike whenever whole pesewas allow; a label's row for the period is the sum of its days'
// rows. So a period reads what its days' End of Day and journals posted, two levies of one rate on
// the same goods read the same, and the rows add up to the tax collected, however each receipt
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

    // One sentence for where a period's tax by label is shown: how a row is made, and why it may
    // differ from the sum of that label's rows on the receipts.
    static QString note();

private:
    // A label on one day: the goods less discount of its lines, by the part of them it comes to
    // (its rate, or its rate inside prices including tax), a handful each, multiplied out once.
    struct DayLabel {
        std::size_t label = 0;
        std::vector<std::pair<double, PesewaShares::Cents>> base;
    };
    // A local day, from its start up to the next day's start, in ms since the epoch.
    struct Day {
        qint64 start = 0;
        qint64 end = 0;
        PesewaShares::Cents tax = 0;
        std::vector<DayLabel> labels;  // in the order the day met them
        std::vector<int> slotOf;       // a label's place in `labels`, or -1
    };
    Day& dayOf(const Sale& sale);

    std::vector<QString> m_names;                 // the labels in the order first met
    std::vector<PesewaShares::Cents> m_taxable;   // by label
    std::vector<Day> m_days;
    std::vector<std::size_t> m_byStart;           // the days in time order
    std::size_t m_current = 0;                    // the day of the last sale added
    std::vector<std::size_t> m_slots;             // the sale being added: its labels to the day's
    PesewaShares::Cents m_tax = 0;
    PesewaShares::Cents m_charged = 0;
    PesewaShares::Cents m_notTaxable = 0;
};
