/*
 * Walks a text by grapheme boundaries with QTextBoundaryFinder: count tallies them, split collects
 * the pieces between them, forEach hands the pieces over until told to stop.
 */
#include "Utilities/Graphemes.h"

#include <QTextBoundaryFinder>

qsizetype Graphemes::count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    // Each boundary past the start ends one character: an e plus a combining accent, two UTF-16
    // units, gives one boundary at 2 and a count of 1.
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

std::vector<QStringView> Graphemes::split(const QString& text)
{
    std::vector<QStringView> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            out.push_back(QStringView(text).mid(start, end - start));
        start = end;
    }
    return out;
}

void Graphemes::forEach(const QString& text, const std::function<bool(QStringView)>& visit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start && !visit(QStringView(text).mid(start, end - start)))
            return;
        start = end;
    }
}
