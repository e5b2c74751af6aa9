/*
 * Each function returns a fixed literal, built as a new QString on every call.
 */
#include "Utilities/Brand.h"

namespace Brand {

QString productName() { return QStringLiteral("Merovant"); }
QString dataFolderName() { return QStringLiteral("Dravik"); }
QString desktopId() { return QStringLiteral("merovant"); }

} // namespace Brand
