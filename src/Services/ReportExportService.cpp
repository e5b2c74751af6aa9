#include "Services/ReportExportService.h"

#include "Services/FileWriteError.h"

#include <QFileInfo>
#include <QSaveFile>

QString ReportExportService::csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString escaped = text;
    escaped.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {

QString csvLine(const QStringList& fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields)
        out << ReportExportService::csvField(f);
    return out.join(QLatin1Char(',')) + QLatin1Char('\n');
}

} // namespace

QByteArray ReportExportService::csvText(const QString& title, const QStringList& headers,
                                        const std::vector<QStringList>& rows, const std::optional<ReportHeading>& heading)
{
    QString text;
    if (heading) {
        QStringList lines{heading->businessName, title};
        if (heading->period)
            lines << *heading->period;
        lines << heading->generatedLine();
        QStringList quoted;
        for (const QString& l : lines)
            quoted << csvField(l);
        text += quoted.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    text += csvLine(headers);
    for (const QStringList& row : rows)
        text += csvLine(row);
    return text.toUtf8();
}

void ReportExportService::writeCSV(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                                   const std::optional<ReportHeading>& heading, const QString& path) const
{
    writeAtomically(path, csvText(title, headers, rows, heading));
}

void ReportExportService::writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw FileWriteError(QStringLiteral("The file “%1” couldn’t be saved: %2").arg(QFileInfo(path).fileName(), reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        fail(file.errorString());
    if (!file.commit())
        fail(file.errorString());
}
