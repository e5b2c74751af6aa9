/*
 * Turns the ledger-account name and code overrides into compact JSON and back, and answers an
 * account's name or code. An answer is the trimmed override, or LedgerAccounts' default when the
 * override is missing or blank. decode() keeps only the string members of the "names" and "codes"
 * objects, so partly odd stored text still yields every usable override.
 */
#include "Services/AccountMap.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject accountMapObject(const QMap<QString, QString>& entries)
{
    QJsonObject o;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The string members of a stored member; anything else in it is dropped.
QMap<QString, QString> accountMapEntries(const QJsonValue& member)
{
    QMap<QString, QString> out;
    if (!member.isObject())
        return out;
    const QJsonObject o = member.toObject();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it.value().isString())
            out.insert(it.key(), it.value().toString());
    return out;
}

// Spaces (every Unicode space separator) and tabs; line breaks stay.
bool isHorizontalSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Walks in from both ends past spaces and tabs. A text made only of them leaves from equal to to
// and gives an empty string, and " \tTill\n " gives "Till\n" because the line break stops the
// walk.
QString trimmedHorizontally(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isHorizontalSpace(text.at(from)))
        ++from;
    while (to > from && isHorizontalSpace(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// Looks an override up by the account's raw value. A value that trims to nothing, such as "  ",
// falls back exactly like a missing one.
QString overrideOr(const QMap<QString, QString>& entries, LedgerAccount account, const QString& fallback)
{
    const auto it = entries.constFind(LedgerAccounts::rawValue(account));
    if (it == entries.cend())
        return fallback;
    const QString trimmed = trimmedHorizontally(it.value());
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

QString AccountMap::json() const
{
    QJsonObject root;
    root.insert(QStringLiteral("names"), accountMapObject(names));
    root.insert(QStringLiteral("codes"), accountMapObject(codes));
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // An empty serialisation is replaced by "{}", so the stored text is never empty.
    if (bytes.isEmpty())
        return QStringLiteral("{}");
    return QString::fromUtf8(bytes);
}

AccountMap AccountMap::decode(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Bad JSON, or JSON whose top is an array or a scalar, gives a map with no overrides.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonObject root = doc.object();
    AccountMap map;
    map.names = accountMapEntries(root.value(QStringLiteral("names")));
    map.codes = accountMapEntries(root.value(QStringLiteral("codes")));
    return map;
}

QString AccountMap::name(LedgerAccount account) const { return overrideOr(names, account, LedgerAccounts::defaultName(account)); }
QString AccountMap::code(LedgerAccount account) const { return overrideOr(codes, account, LedgerAccounts::defaultCode(account)); }
