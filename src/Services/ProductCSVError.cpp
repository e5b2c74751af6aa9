#include "Services/ProductCSVError.h"

namespace {

QString rowPrefix(int row)
{
    return QStringLiteral("Row ") + QString::number(row);
}

QString quoted(const QString& cell)
{
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

} // namespace

ProductCSVError ProductCSVError::missingName(int row)
{
    return {Kind::missingName, row, rowPrefix(row) + QStringLiteral(": missing product name.")};
}

ProductCSVError ProductCSVError::unknownType(int row, const QString& cell)
{
    return {Kind::unknownType, row,
            rowPrefix(row) + QStringLiteral(": unknown Type ") + quoted(cell)
                + QStringLiteral(" — use Inventory, Non-Inventory or Service.")};
}

ProductCSVError ProductCSVError::unknownUnit(int row, const QString& cell)
{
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
