#pragma once

#include <QByteArray>
#include <QtGlobal>

// The CRC-32 of ZIP and IEEE 802.3 (reflected, polynomial 0xEDB88320).
namespace CRC32 {

quint32 checksum(const QByteArray& data);
// Continues a checksum over more bytes; start from 0.
quint32 update(quint32 crc, const char* data, qint64 size);

} // namespace CRC32
