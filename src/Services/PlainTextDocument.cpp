/*
 * Reads and writes UTF-8 text files; invalid bytes or an unreadable file give an empty text, and
 * writing goes through ReportExportService's atomic write.
 */
#include "Services/PlainTextDocument.h"

#include "Services/ReportExportService.h"

#include <QFile>
#include <QStringDecoder>

PlainTextDocument PlainTextDocument::fromBytes(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Text holding any invalid byte is dropped whole rather than returned with replacement
    // characters.
    if (decoder.hasError())
        return {};
    return {text};
}

PlainTextDocument PlainTextDocument::read(const QString& path)
{
    QFile file(path);
    // An unreadable file gives the same empty text as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

void PlainTextDocument::writeTo(const QString& path) const { ReportExportService::writeAtomically(path, bytes()); }
