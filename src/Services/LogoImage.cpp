/*
 * Turns a picked image into the stored logo PNG, and reads a stored PNG's size from its header
 * bytes without decoding it.
 */
#include "Services/LogoImage.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>

QByteArray LogoImage::normalize(const QByteArray& bytes)
{
    QImage source;
    if (bytes.isEmpty() || !source.loadFromData(bytes) || source.width() < 1 || source.height() < 1)
        throw LogoImageError::unreadable();
    const double w = source.width();
    const double h = source.height();
    // The scale never exceeds 1, so small images keep their size. Example: 1200 × 300 gives s =
    // 0.5 and a 600 × 150 result; for 3000 × 2, the height of 0.4 rounds to 0 and the max below
    // raises it to 1.
    const double s = std::min(maxSide / std::max(w, h), 1.0);
    // Halves away from zero; a side that rounds to nothing keeps one pixel.
    const int nw = std::max(int(std::lround(w * s)), 1);
    const int nh = std::max(int(std::lround(h * s)), 1);

    QImage scaled(nw, nh, QImage::Format_RGBA8888);
    if (scaled.isNull())
        throw LogoImageError::unreadable();
    // Starts fully transparent, so areas the source leaves clear stay clear when it is painted
    // over them.
    scaled.fill(Qt::transparent);
    {
        // The painter lives in its own block so it has finished before the image is saved.
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRectF(0, 0, nw, nh), source);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG"))
        throw LogoImageError::unreadable();
    return png;
}

std::optional<QSizeF> LogoImage::pngSize(const std::optional<QByteArray>& bytes)
{
    // 24 bytes cover the 8-byte signature, the first chunk's length and type, and the big-endian
    // width and height at offsets 16 and 20.
    if (!bytes || bytes->size() < 24)
        return std::nullopt;
    const auto* d = reinterpret_cast<const uchar*>(bytes->constData());
    if (d[0] != 0x89 || d[1] != 'P' || d[2] != 'N' || d[3] != 'G')
        return std::nullopt;
    const quint32 width = qFromBigEndian<quint32>(d + 16);
    const quint32 height = qFromBigEndian<quint32>(d + 20);
    if (width == 0 || height == 0)
        return std::nullopt;
    return QSizeF(width, height);
}
