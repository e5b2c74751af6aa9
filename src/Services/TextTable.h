#pragma once

#include <QStringList>
#include <vector>

// A finished table: column headers and rows of cell texts in column order. A cell without a value
// holds "—"; a row whose first cell begins with "Total" is a totals row.
struct TextTable {
    QStringList headers;
    std::vector<QStringList> rows;

    bool operator==(const TextTable& other) const = default;
};
