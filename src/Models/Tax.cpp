/*
 * Implements taxes, tax groups and the text form of a tax mix. A group sorts its taxes by sort
 * order, then by name compared code point by code point. components() turns the sorted taxes into
 * shares of the tax-exclusive price, scaling each compound rate by one plus the total of the
 * non-compound rates. TaxComponent::encode writes those shares as "label|number" lines. decode
 * reads them back through a per-thread cache and drops any line that does not split into exactly
 * two pieces or whose number is not complete.
 */
#include "Models/Tax.h"

#include "Models/Product.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"

#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>

Tax::Tax(QString name, double rate, bool isCompound, qint64 sortOrder)
    : m_id(newId()), m_name(std::move(name)), m_rate(rate), m_isCompound(isCompound), m_sortOrder(sortOrder), m_createdAt(Clock::now())
{
}

const EntityDescriptor& Tax::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Tax>("Tax")
        .fields()
        .toMany<TaxGroup>("groups", &Tax::m_groups, "taxes", DeleteRule::Nullify, true)
        .build();
    return e;
}

QString Tax::label() const { return m_name + QStringLiteral(" (") + Currency::percentText(m_rate) + QLatin1Char(')'); }

TaxGroup::TaxGroup(QString name, const std::vector<Tax*>& taxes, qint64 sortOrder)
    : m_id(newId()), m_name(std::move(name)), m_sortOrder(sortOrder), m_createdAt(Clock::now())
{
    // Each tax goes through addTax, so the link is recorded the same way as a later addTax call.
    for (Tax* t : taxes)
        addTax(t);
}

const EntityDescriptor& TaxGroup::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<TaxGroup>("TaxGroup")
        .fields()
        .toMany<Tax>("taxes", &TaxGroup::m_taxes, "groups", DeleteRule::Nullify)
        .toMany<Product>("products", &TaxGroup::m_products, "taxGroup", DeleteRule::Nullify)
        .build();
    return e;
}

// Compares record pointers, so only the same object counts as contained.
bool TaxGroup::containsTax(const Tax* tax) const { return taxes().contains(static_cast<const Record*>(tax)); }

namespace {

// Normalizes to NFC so that precomposed and decomposed accents compare equal. It then compares
// code point by code point, and a shorter prefix sorts first: "VAT" comes before "VATb", and "Z"
// before "a".
int compareCodePoints(const QString& a, const QString& b)
{
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    const auto n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

template <class T> bool listedBefore(const T* a, const T* b)
{
    if (a->sortOrder() != b->sortOrder())
        return a->sortOrder() < b->sortOrder();
    return compareCodePoints(a->name(), b->name()) < 0;
}

} // namespace

bool taxOrderBefore(const Tax* a, const Tax* b) { return listedBefore(a, b); }
bool taxOrderBefore(const TaxGroup* a, const TaxGroup* b) { return listedBefore(a, b); }

std::vector<Tax*> TaxGroup::sortedTaxes() const
{
    std::vector<Tax*> list = taxes().toVector();
    // The lambda selects the Tax overload of taxOrderBefore; the stable sort keeps the held order
    // for ties.
    std::stable_sort(list.begin(), list.end(), [](const Tax* a, const Tax* b) { return taxOrderBefore(a, b); });
    return list;
}

std::vector<TaxComponent> TaxGroup::components() const
{
    const std::vector<Tax*> sorted = sortedTaxes();
    // base ends as 1 plus every non-compound rate; rates 0.05 and 0.10 give 1.15.
    double base = 0;
    for (const Tax* t : sorted)
        if (!t->isCompound())
            base += t->rate();
    base += 1;
    std::vector<TaxComponent> out;
    out.reserve(sorted.size());
    for (const Tax* t : sorted)
        out.push_back({t->label(), t->isCompound() ? t->rate() * base : t->rate()});
    return out;
}

QString TaxComponent::numberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buf[64];
    const double mag = std::fabs(value);
    // Fixed notation for zero and for magnitudes from 0.0001 up to below 1e16; scientific outside
    // that range, e.g. 5e-05. to_chars without a precision gives the shortest text that reads back
    // exactly.
    const bool scientific = (mag != 0 && mag < 0.0001) || mag >= 1e16;
    auto res = std::to_chars(buf, buf + sizeof buf, value, scientific ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    // A whole number in fixed form gets ".0" appended, so 1 becomes "1.0".
    if (!scientific && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString TaxComponent::encode(const std::vector<TaxComponent>& components)
{
    // Components are joined by line feeds with no trailing one, so an empty list gives an empty
    // string.
    QStringList lines;
    for (const TaxComponent& c : components)
        lines << c.label + QLatin1Char('|') + numberText(c.share);
    return lines.join(QLatin1Char('\n'));
}

namespace {

// A whole piece as an ordinary floating-point number: sign, digits, point, exponent; also the
// words for infinity and not-a-number and hexadecimal text. Nothing else may stand around it.
std::optional<double> completeNumber(const QString& piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    const QByteArray latin = piece.toLatin1();
    // Rejects text with any character outside Latin-1, since toLatin1 would replace that character
    // and the round trip would differ.
    if (latin.size() != piece.size() || QString::fromLatin1(latin) != piece)
        return std::nullopt;
    const char* p = latin.constData();
    const char* end = p + latin.size();
    bool negative = false;
    // The sign is taken here because from_chars accepts a leading minus but not a plus; a second
    // sign, as in "+-1", is refused next.
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (p == end || *p == '+' || *p == '-')
        return std::nullopt;
    double v = 0;
    std::from_chars_result r;
    // Hex parsing in from_chars expects no "0x" prefix, so it is skipped: "0x1p3" reads as 8. A
    // bare "0x" falls through to general parsing and fails on the trailing x.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        r = std::from_chars(p + 2, end, v, std::chars_format::hex);
    else
        r = std::from_chars(p, end, v, std::chars_format::general);
    // The whole piece must be consumed, so "0.15 " or "1.5x" fail.
    if (r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    // Negation happens after parsing, so "-0" gives negative zero.
    return negative ? -v : v;
}

} // namespace

namespace {

std::vector<TaxComponent> taxMixComponents(const QString& text);

} // namespace

std::vector<TaxComponent> TaxComponent::decode(const QString& text)
{
    // A report decodes the mix of every line of a year, and a shop has a few mixes.
    thread_local QHash<QString, std::vector<TaxComponent>> decoded;
    // Cached by the exact text, so each distinct mix is parsed once per thread.
    if (const auto it = decoded.constFind(text); it != decoded.constEnd())
        return *it;
    // The cache is emptied once it holds 1024 entries, which caps its size without tracking use.
    if (decoded.size() >= 1024)
        decoded.clear();
    return decoded.insert(text, taxMixComponents(text)).value();
}

namespace {

std::vector<TaxComponent> taxMixComponents(const QString& text)
{
    std::vector<TaxComponent> out;
    // A line feed right after a carriage return belongs to that pair and does not end a line.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "A|0.1\r\nB|0.2" stays one line, while "A|0.1\nB|0.2" gives two; empty lines between
        // line feeds are skipped.
        if (text.at(i) == QLatin1Char('\n') && !(i > 0 && text.at(i - 1) == QLatin1Char('\r'))) {
            if (i > start)
                lines << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // Keeps a final line that has no line feed after it.
    if (start < text.size())
        lines << text.mid(start);
    for (const QString& line : lines) {
        const QStringList pieces = line.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        // Lines with no '|' or with more than one are skipped; an empty label is kept.
        if (pieces.size() != 2)
            continue;
        // A line whose number does not parse is dropped rather than kept with a zero share.
        if (auto share = completeNumber(pieces[1]))
            out.push_back({pieces[0], *share});
    }
    return out;
}

} // namespace
