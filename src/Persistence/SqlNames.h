#pragma once

#include <QString>

// A table or column name as SQL text: names come from the record declarations, never from input.
inline QString quotedSqlName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The column of every record table that counts the saves of its row: a save updates or deletes a
// row only while it holds the version that was read.
inline QString rowVersionColumn()
{
    return QStringLiteral("row_version");
}
