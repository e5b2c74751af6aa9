#pragma once

#include "Services/CSVDocument.h"
#include "Services/PDFTableDocument.h"
#include "Services/ReportHeading.h"
#include "Services/ReportKind.h"
#include "Services/TextTable.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <memory>

class AppEnvironment;
class ReadScope;
class SessionStore;

// The reports screen's state: which report, which day or period, the report's table and the lines
// above it, and its export. The table is read from the store when it is first asked for after the
// report, the dates or the store's contents changed, and kept until then.
class ReportsViewModel : public QObject {
    Q_OBJECT
public:
    // What the screen offers for picking dates.
    enum class DateControls { day, period, currentStock, asOfToday };

    // Without an environment every table is empty.
    explicit ReportsViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);
    ~ReportsViewModel() override;

    ReportKind selectedKind() const { return m_kind; }
    void setSelectedKind(ReportKind kind);
    // Only the calendar days count. The start may lie after the end (no days then).
    QDate startDate() const { return m_startDate; }
    void setStartDate(const QDate& day);
    QDate endDate() const { return m_endDate; }
    void setEndDate(const QDate& day);
    QDate reportDay() const { return m_reportDay; }
    void setReportDay(const QDate& day);
    // The clock's day moved on while the screen is open (heard from a DayWatch): a day or period
    // still on today's follows it, and a report of the present state is read again; a day or
    // period the person chose stays.
    void dayChanged(const QDate& before, const QDate& today);

    bool usesNoDates() const { return ReportKinds::usesNoDates(m_kind); }
    DateControls dateControls() const;
    // "Date: …", "As of …" or "Period: … – …".
    QString periodDescription() const;

    // Reports are for administrators: others see no table, and this says why.
    bool canView() const;
    QString notAllowedMessage() const { return QStringLiteral("Only an administrator can see reports."); }

    // The selected report over its period.
    const TextTable& table();
    // What the table says of itself when the pointer rests on it: the tax reports say how their
    // rows by tax are made; empty for the others.
    QString tableToolTip() const;
    ReportHeading heading() const;
    // "<business> — <report title>".
    QString titleLine() const;
    // The period and the generated line, joined with " · ".
    QString detailLine() const;

    CSVDocument csvDocument();
    PDFTableDocument pdfDocument();
    // The report's title, made safe for a file name ("Profit - Margin").
    QString proposedFileName() const;
    // Write the report to the chosen file; false with the message when that failed.
    bool exportCSV(const QString& path);
    bool exportPDF(const QString& path);
    const QString& errorMessage() const { return m_errorMessage; }

signals:
    // The table or the lines above it changed: the screen shows them again.
    void changed();

private:
    // Shows a failed export; the caller returns what this gives.
    bool exportFailed(const QString& message);
    void invalidate();
    TextTable compute();

    AppEnvironment* m_environment;
    SessionStore* m_session;
    ReportKind m_kind = ReportKind::endOfDay;
    QDate m_startDate;
    QDate m_endDate;
    QDate m_reportDay;
    std::unique_ptr<ReadScope> m_history; // what the table read; given back when it is read again
    TextTable m_table;
    bool m_stale = true;
    QString m_errorMessage;
};
