/*
 * Builds each ZipArchiveError's message from its kind, so the base error carries one fixed
 * sentence for each kind.
 */
#include "Utilities/ZipArchiveError.h"

namespace {

QString zipErrorText(ZipArchiveError::Kind kind)
{
    switch (kind) {
    case ZipArchiveError::Kind::notAZip: return QStringLiteral("The file is not a ZIP archive.");
    case ZipArchiveError::Kind::unsupported: return QStringLiteral("The archive uses a method that cannot be read.");
    case ZipArchiveError::Kind::corrupt: return QStringLiteral("The archive is damaged.");
    case ZipArchiveError::Kind::beyondLimits: return QStringLiteral("The archive is too large.");
    }
    // Reached only for a value outside the enum, which gets an empty message.
    return {};
}

} // namespace

ZipArchiveError::ZipArchiveError(Kind kind) : DravikError(zipErrorText(kind)), m_kind(kind) {}
