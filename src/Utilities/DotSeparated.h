#pragma once

#include <QString>
#include <QStringList>

// Detail lines such as "HW-001 · Beverages": the parts joined with " · ", leaving out empty (or
// blank) parts, so no dot stands before, after or between nothing.
namespace DotSeparated {

QString join(const QStringList& parts);

} // namespace DotSeparated
