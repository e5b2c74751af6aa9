/*
 * Builds the product import's messages. Each starts with "Row N:", numbered as the file counts
 * rows, and quotes the offending cell in double quotes. Both whole-file errors say nothing was
 * imported. unclosedQuote uses row 0 and no prefix. tooLong names the column and its limit instead
 * of quoting the cell.
 */
#include "Services/ProductCSVError.h"

#include "Models/Quantity.h"
#include "Utilities/AmountLimits.h"

namespace {

QString rowPrefix(int row)
{
    // Row 7 gives "Row 7"; each caller adds the colon after it.
    return QStringLiteral("Row ") + QString::number(row);
}

QString quoted(const QString& cell)
{
    // There is no escaping, so a cell holding a quote mark shows it as it is: a"b becomes "a"b".
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

} // namespace

ProductCSVError ProductCSVError::missingName(int row)
{
    return {Kind::missingName, row, rowPrefix(row) + QStringLiteral(": missing product name.")};
}

ProductCSVError ProductCSVError::unknownType(int row, const QString& cell)
{
    // The message lists the Type words a row may use.
    return {Kind::unknownType, row,
            rowPrefix(row) + QStringLiteral(": unknown Type ") + quoted(cell)
                + QStringLiteral(" — use Inventory, Non-Inventory or Service.")};
}

ProductCSVError ProductCSVError::unknownUnit(int row, const QString& cell)
{
    // The message lists the Unit short names a row may use.
    return {Kind::unknownUnit, row,
            rowPrefix(row) + QStringLiteral(": unknown Unit ") + quoted(cell)
                + QStringLiteral(" — use each, kg, g, L, ml, m or hr.")};
}

ProductCSVError ProductCSVError::unknownTaxGroup(int row, const QString& cell)
{
    return {Kind::unknownTaxGroup, row,
            rowPrefix(row) + QStringLiteral(": unknown Tax Group ") + quoted(cell)
                + QStringLiteral(" — use a group name from Settings → Taxes, or None.")};
}

ProductCSVError ProductCSVError::notANumber(int row, const QString& column, const QString& cell)
{
    // For example, notANumber(4, "Cost Price", "abc") gives: Row 4: Cost Price "abc" is not a
    // number.
    return {Kind::notANumber, row, rowPrefix(row) + QStringLiteral(": ") + column + QLatin1Char(' ') + quoted(cell) + QStringLiteral(" is not a number.")};
}

ProductCSVError ProductCSVError::belowZero(int row, const QString& column, const QString& cell)
{
    return {Kind::belowZero, row, rowPrefix(row) + QStringLiteral(": ") + column + QLatin1Char(' ') + quoted(cell) + QStringLiteral(" is below zero.")};
}

ProductCSVError ProductCSVError::quantityOutOfRange(int row, const QString& column, const QString& cell)
{
    // The bound is written with Quantity::format. "Either way" matches the check, which bounds the
    // absolute value, so negative stock is limited as well.
    return {Kind::quantityOutOfRange, row,
            rowPrefix(row) + QStringLiteral(": ") + column + QLatin1Char(' ') + quoted(cell) + QStringLiteral(" is out of range: quantities go up to ")
                + Quantity::format(AmountLimits::maxQuantity) + QStringLiteral(" either way.")};
}

ProductCSVError ProductCSVError::notWhole(int row, const QString& column, const QString& cell, const QString& unit)
{
    // For example, (9, "Stock Quantity", "2.5", "each") gives: Row 9: Stock Quantity "2.5" is not
    // a whole number — Unit "each" is counted in whole numbers.
    return {Kind::notWhole, row,
            rowPrefix(row) + QStringLiteral(": ") + column + QLatin1Char(' ') + quoted(cell) + QStringLiteral(" is not a whole number — Unit ")
                + quoted(unit) + QStringLiteral(" is counted in whole numbers.")};
}

ProductCSVError ProductCSVError::rateOutOfRange(int row, const QString& cell)
{
    // This is reached only for rates above 100; a negative rate is caught as belowZero first.
    return {Kind::rateOutOfRange, row,
            rowPrefix(row) + QStringLiteral(": Tax Rate % ") + quoted(cell) + QStringLiteral(" is not between 0 and 100.")};
}

ProductCSVError ProductCSVError::unclosedQuote()
{
    // Row 0 matches no row of the file, because prepareImport numbers data rows from 2.
    return {Kind::unclosedQuote, 0,
            QStringLiteral("A quoted cell is not closed before the end of the file, so the rest of the file would be read as one "
                           "cell. Nothing was imported.")};
}

ProductCSVError ProductCSVError::tooLong(int row, const QString& column, qsizetype limit)
{
    // The cell itself is not quoted, so an overlong cell is never copied into the message.
    return {Kind::tooLong, row,
            rowPrefix(row) + QStringLiteral(": ") + column + QStringLiteral(" is longer than ") + QString::number(limit)
                + QStringLiteral(" characters. Nothing was imported.")};
}
