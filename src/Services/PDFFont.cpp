#include "Services/PDFFont.h"

#include <QFont>

QFont PDFFont::make(double pointSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // The same glyph advances on every device (screen measuring, PDF drawing) and no ligatures:
    // "fi" copied out of the PDF stays two letters.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
