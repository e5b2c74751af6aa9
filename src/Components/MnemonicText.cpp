/*
 * Doubles every ampersand so mnemonic-reading widgets show text as written.
 */
#include "Components/MnemonicText.h"

namespace MnemonicText {

QString literal(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace MnemonicText
