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

    // What a reader needs: each line's amounts only, or with its tax by levy as well.
    enum class Detail { amounts, levies };
    static SaleMoney of(const Sale& sale, Detail detail = Detail::levies);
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
    // The labels met on the sale's lines, and the label (an index into them) of a line's levy j.
    const std::vector<QString>& labels() const { return m_labelNames; }
    int labelOf(std::size_t i, std::size_t j) const { return m_labelOf[m_levyStart[i] + j]; }
    // How many taxes line i carries, and what its tax j comes to on each unit of the line's goods less
    // its discount before rounding, as the tax calculator worked it out: its rate, or with prices
    // including tax its rate / (1 + the line's rate).
    std::size_t levyCount(std::size_t i) const { return m_levyStart[i + 1] - m_levyStart[i]; }
    double levyWeight(std::size_t i, std::size_t j) const { return m_levyWeight[m_levyStart[i] + j]; }

private:
    PesewaShares::Sale m_shared;
    // Each line's levies' labels: line i's are m_labelOf[m_levyStart[i] .. m_levyStart[i + 1]),
    // ids into m_labelNames.
    std::vector<QString> m_labelNames;
    std::vector<int> m_labelOf;
    std::vector<double> m_levyWeight;
    std::vector<std::size_t> m_levyStart;
};
