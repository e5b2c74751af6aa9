/*
 * Reads a PDF back by running pdftotext twice. The -bbox run gives XHTML whose page and word
 * elements supply page sizes and word boxes. The plain run gives text whose form feeds split it
 * into one text per page.
 */
#include "support/PdfReadBack.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

QByteArray runPdfToText(const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), arguments);
    // A missing tool, a run over 30 seconds or a nonzero exit gives empty bytes, so the reader
    // finds no pages.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

} // namespace

std::vector<PdfWord> PdfReadBack::find(const QString& text, int page) const
{
    std::vector<PdfWord> out;
    for (const PdfWord& w : words) {
        if (w.text == text && (page < 0 || w.page == page))
            out.push_back(w);
    }
    return out;
}

bool pdfToolsAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

PdfReadBack readPdf(const QString& path)
{
    PdfReadBack result;
    QXmlStreamReader xml(runPdfToText({QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QStringLiteral("page")) {
            result.pageSizes.emplace_back(attributes.value(QStringLiteral("width")).toDouble(),
                                          attributes.value(QStringLiteral("height")).toDouble());
        } else if (xml.name() == QStringLiteral("word")) {
            PdfWord word;
            // Words follow their page element, so a word's page is the index of the last page
            // seen.
            word.page = int(result.pageSizes.size()) - 1;
            word.xMin = attributes.value(QStringLiteral("xMin")).toDouble();
            word.yMin = attributes.value(QStringLiteral("yMin")).toDouble();
            word.xMax = attributes.value(QStringLiteral("xMax")).toDouble();
            word.yMax = attributes.value(QStringLiteral("yMax")).toDouble();
            word.text = xml.readElementText();
            result.words.push_back(word);
        }
    }
    QString plain = QString::fromUtf8(runPdfToText({path, QStringLiteral("-")}));
    // Each page ends in a form feed, so "a\fb\f" is chopped to "a\fb" and splits into two texts.
    if (plain.endsWith(QLatin1Char('\f')))
        plain.chop(1);
    // Without pages, as for an unreadable file, pageTexts stays empty instead of holding one empty
    // string.
    if (!result.pageSizes.empty())
        result.pageTexts = plain.split(QLatin1Char('\f'));
    return result;
}
