#pragma once

#include <QByteArray>
#include <QSizeF>
#include <optional>

#include "Utilities/DravikError.h"

// The picked image could not be read as a picture.
class LogoImageError : public DravikError {
public:
    static LogoImageError unreadable()
    {
        return LogoImageError(QStringLiteral("That file couldn't be read as an image. Choose a PNG, JPEG, BMP, or GIF file."));
    }

private:
    using DravikError::DravikError;
};

// The store logo: stored as a PNG of at most 600 pixels on its longer side, RGBA, 8 bits a sample.
namespace LogoImage {

inline constexpr int maxSide = 600;

// Any image the system can decode (PNG, JPEG, BMP, GIF, …) as the stored PNG: larger images are
// scaled down to 600 pixels on the longer side, smaller ones keep their size; transparency stays.
// Throws LogoImageError::unreadable.
QByteArray normalize(const QByteArray& bytes);
// Width and height from a PNG's header, without decoding it; none for bytes that are no PNG or
// whose header gives a zero side.
std::optional<QSizeF> pngSize(const std::optional<QByteArray>& bytes);

} // namespace LogoImage
