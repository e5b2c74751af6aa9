#pragma once

#include "Models/AuditEntry.h"
#include "Services/ReportHeading.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class ModelContext;
class ReadScope;

// The audit log's filters and table: the entries of the chosen days (read by period, never the
// whole log), narrowed by action and text, and their export as CSV or PDF.
class AuditLogViewModel : public QObject {
    Q_OBJECT
public:
    // The last seven days and today, counted back from `today`.
    explicit AuditLogViewModel(const QDate& today, QObject* parent = nullptr);
    ~AuditLogViewModel() override;

    const QDate& startDate() const { return m_startDate; }
    void setStartDate(const QDate& date);
    const QDate& endDate() const { return m_endDate; }
    void setEndDate(const QDate& date);
    const std::optional<AuditAction>& action() const { return m_action; }
    void setAction(const std::optional<AuditAction>& action);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // Reads the entries of the period again from the store (after a change of the dates or of the
    // store).
    void reload(ModelContext& context);

    const std::vector<QStringList>& rows() const { return m_rows; }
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

    QDate m_startDate;
    QDate m_endDate;
    std::optional<AuditAction> m_action;
    QString m_searchText;
    // Holds the entries of the period read last; they go back when the period changes.
    std::unique_ptr<ReadScope> m_scope;
    ModelContext* m_scopeContext = nullptr;
    std::vector<AuditEntry*> m_entries;
    std::vector<QStringList> m_rows;
};
