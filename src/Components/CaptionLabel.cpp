/*
 * Shrinks the inherited font to 85 %, uses the placeholder colour and wraps its text.
 */
#include "Components/CaptionLabel.h"

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    setFont(f);
    setForegroundRole(QPalette::PlaceholderText);
    setWordWrap(true);
}
