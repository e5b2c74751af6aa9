#pragma once

#include "Utilities/PesewaShares.h"

#include <QString>
#include <vector>

class Sale;
class SaleItem;
struct TaxComponent;

// A recorded sale's or refund's money in whole pesewas, line by line: the sharing its lines were
// written with, or, for a sale recorded before lines kept it, its stored figures shared now the
// same way. Every receipt, refund and report reads a sale's money here, so they all agree.
class SaleMoney {
public:
    // Label ids for the levies of a sale's lines: the same label on two lines is one id.
    class Labels {
    public:
        int id(const QString& label);
        const std::vector<QString>& names() const { return m_names; }
        // A line's taxes as levies, by their rates.
        std::vector<PesewaShares::Levy> levies(const std::vector<TaxComponent>& components);

    private:
        std::vector<QString> m_names;
    };

    static SaleMoney of(const Sale& sale);
    // The sale's figures as shared (subtotal − discounts (+ tax on top) = total), read from the
    // sale alone unless they do not add up and its tax is too small to tell whether it was on top.
    static PesewaShares::Figures figuresOf(const Sale& sale);

    // Keeps a line's share on it, as the sale or refund is written.
    static void store(SaleItem& item, const PesewaShares::Line& shared);
    // The taxes of a written line, in the order its levies are kept.
    static std::vector<TaxComponent> taxesOf(const SaleItem& item);

    const PesewaShares::Figures& figures() const { return m_shared.figures; }
    // One per line of the sale, in its stored order.
    const std::vector<PesewaShares::Line>& lines() const { return m_shared.lines; }
    const PesewaShares::Line& line(std::size_t i) const { return m_shared.lines[i]; }

    struct LevyRow {
        QString label;
        PesewaShares::Cents cents = 0;
    };
    // The sale's tax by label, in the order the labels are first met; they add up to its tax.
    std::vector<LevyRow> levyRows() const;
    // A line's levies with their labels.
    std::vector<LevyRow> lineLevies(std::size_t i) const;

private:
    PesewaShares::Sale m_shared;
    std::vector<std::vector<QString>> m_levyLabels;  // per line, one per levy
};
