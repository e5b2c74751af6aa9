#include "Utilities/CRC32.h"

#include <zlib.h>

namespace CRC32 {

quint32 checksum(const QByteArray& data) { return update(0, data.constData(), data.size()); }

quint32 update(quint32 crc, const char* data, qint64 size)
{
    // zlib's table-driven CRC is this very checksum, several bytes at a time.
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(data), z_size_t(size)));
}

} // namespace CRC32
