#pragma once

#include "Models/AuditEntry.h"
#include "Services/ReportHeading.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class ModelContext;
class ReadScope;
class RecordTableModel;

// The audit log's filters and table: the entries of the chosen days (read by period, never the
// whole log), narrowed by action and text, and their export as CSV or PDF. The screen's own reads
// its period again when the dates change and when the store saves audit entries.
class AuditLogViewModel : public QObject {
    Q_OBJECT
public:
    // The last seven days and today, counted back from `today`.
    explicit AuditLogViewModel(const QDate& today, QObject* parent = nullptr);
    // The screen's: reads the period at once, again when the dates change, and follows the store.
    // Without an environment there is nothing to read.
    AuditLogViewModel(const QDate& today, AppEnvironment* environment, QObject* parent = nullptr);
    ~AuditLogViewModel() override;

    const QDate& startDate() const { return m_startDate; }
    void setStartDate(const QDate& date);
    const QDate& endDate() const { return m_endDate; }
    void setEndDate(const QDate& date);
    const std::optional<AuditAction>& action() const { return m_action; }
    void setAction(const std::optional<AuditAction>& action);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // The clock's day moved on while the screen is open (the screen's own hears it from a
    // DayWatch): a period still the last seven days and today moves to end on the new day, a To
    // day still on today follows it; days the person chose stay.
    void dayChanged(const QDate& before, const QDate& today);

    // Reads the entries of the period again from the store (after a change of the dates or of the
    // store).
    void reload(ModelContext& context);
    // The same from the screen's store.
    void reload();

    const std::vector<QStringList>& rows() const { return m_rows; }
    // The same rows as a table keyed by entry, changed in place by every reading and filter.
    RecordTableModel* tableModel() const { return m_table; }
    static QStringList headers();
    // "Audit Log", or "Audit Log — " and the chosen action's title.
    QString title() const;
    // "1 entry", "12 entries".
    QString countText() const;
    // "Period: " + the two dates in the long date style.
    QString periodText() const;

    // The lines above an exported table.
    ReportHeading heading(AppEnvironment& environment) const;
    // Write exactly the rows shown. Throw FileWriteError.
    void exportCSV(AppEnvironment& environment, const QString& path) const;
    void exportPDF(AppEnvironment& environment, const QString& path) const;

signals:
    // The rows, the count or the title changed.
    void changed();
    void periodChanged();

private:
    void rebuildRows();

    AppEnvironment* m_environment = nullptr;
    RecordTableModel* m_table = nullptr;
    QDate m_startDate;
    QDate m_endDate;
    std::optional<AuditAction> m_action;
    QString m_searchText;
    // Holds the entries of the period read last; they go back when the period changes.
    std::unique_ptr<ReadScope> m_scope;
    std::vector<AuditEntry*> m_entries;
    std::vector<QStringList> m_rows;
    // Where each shown entry's texts stand in m_rows: the table reads its cells from them.
    QHash<const AuditEntry*, std::size_t> m_rowOfEntry;
};
