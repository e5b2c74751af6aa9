#include "Utilities/DotSeparated.h"

namespace DotSeparated {

// Keeps a part only when it is not blank after trimming, but keeps it untrimmed.
QString join(const QStringList& parts)
{
    QStringList shown;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            shown << part;
    return shown.join(QStringLiteral(" · "));
}

} // namespace DotSeparated
