#pragma once

#include <QString>

// A table or column name as SQL text: names come from the record declarations, never from input.
inline QString quotedSqlName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}
