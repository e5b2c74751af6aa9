#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

// A written PDF read back with poppler's pdftotext, as a person would read the pages: the words
// with their boxes (points from the page's top-left corner), the text per page and the page sizes.
struct PdfWord {
    int page = 0;  // from 0
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    QString text;
};

struct PdfReadBack {
    std::vector<QSizeF> pageSizes;
    std::vector<PdfWord> words;
    QStringList pageTexts;  // reading order, one per page

    int pageCount() const { return int(pageSizes.size()); }
    // The words on one page equal to `text`, in reading order.
    std::vector<PdfWord> find(const QString& text, int page = -1) const;
    // The whole text, pages joined by a form feed.
    QString text() const { return pageTexts.join(QLatin1Char('\f')); }
};

// Whether pdftotext is installed (scripts/setup.sh installs poppler-utils).
bool pdfToolsAvailable();
// Reads the file; an empty result when it is not a readable PDF.
PdfReadBack readPdf(const QString& path);
