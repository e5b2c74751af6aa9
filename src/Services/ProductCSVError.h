#pragma once

#include "Utilities/DravikError.h"

// Why the product import skipped a row, or refused the file; the message names the row as the
// file counts it.
class ProductCSVError : public DravikError {
public:
    enum class Kind { missingName, unknownType, unknownUnit, unknownTaxGroup, notANumber, belowZero, rateOutOfRange, quantityOutOfRange, notWhole, unclosedQuote, tooLong };

    static ProductCSVError missingName(int row);
    static ProductCSVError unknownType(int row, const QString& cell);
    static ProductCSVError unknownUnit(int row, const QString& cell);
    static ProductCSVError unknownTaxGroup(int row, const QString& cell);
    // `column` is the header of the cell's column ("Stock Quantity").
    static ProductCSVError notANumber(int row, const QString& column, const QString& cell);
    static ProductCSVError belowZero(int row, const QString& column, const QString& cell);
    static ProductCSVError rateOutOfRange(int row, const QString& cell);
    // A stock or reorder quantity beyond AmountLimits::maxQuantity either way.
    static ProductCSVError quantityOutOfRange(int row, const QString& column, const QString& cell);
    // A fraction of a product counted in whole units (Quantity::fitsUnit); `unit` as the Unit
    // column writes it ("each").
    static ProductCSVError notWhole(int row, const QString& column, const QString& cell, const QString& unit);
    // The whole file: a quote left open at its end. Row 0.
    static ProductCSVError unclosedQuote();
    // The whole file: a cell longer than its field takes (`limit` code units), which refuses it.
    static ProductCSVError tooLong(int row, const QString& column, qsizetype limit);

    Kind kind() const { return m_kind; }
    int row() const { return m_row; }

private:
    ProductCSVError(Kind kind, int row, QString message) : DravikError(std::move(message)), m_kind(kind), m_row(row) {}
    Kind m_kind;
    int m_row;
};
