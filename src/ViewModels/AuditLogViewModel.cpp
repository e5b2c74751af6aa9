/*
 * Keeps the audit log screen's filters and the rows they produce, and exports those rows. Only the
 * dates decide what is read: reload(context) fetches the entries timestamped within the day range
 * into a fresh ReadScope. The action and the search text only narrow entries already read, through
 * rebuildRows. rebuildRows formats each shown entry's texts once, records each row's index by
 * entry address, and hands the entries to the RecordTableModel, whose cell function looks the
 * texts up by address. The screen's constructor reloads on periodChanged and on saved audit
 * entries, and passes the clock's day change to dayChanged.
 */
#include "ViewModels/AuditLogViewModel.h"

#include "Models/AppSettings.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReadScope.h"
#include "Services/AppEnvironment.h"
#include "Services/ApprovalService.h"
#include "Services/CSVDocument.h"
#include "Services/MarketRegistry.h"
#include "Services/PDFTableDocument.h"
#include "Services/ReportHeading.h"
#include "Utilities/DateHelpers.h"
#include "ViewModels/DayWatch.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

#include <QLocale>

namespace {

// The log opens on the last seven days and today.
constexpr int kAuditDaysBack = 7;

} // namespace

// The start is kAuditDaysBack days before today, so with today as day 10 of a month the period
// runs from day 3 to day 10, eight days in all.
AuditLogViewModel::AuditLogViewModel(const QDate& today, QObject* parent)
    : QObject(parent), m_startDate(today.addDays(-kAuditDaysBack)), m_endDate(today)
{
    // Cells come from the texts cached in m_rows, found through m_rowOfEntry by the entry's
    // address. An entry missing from the map is formatted afresh with ApprovalService::row. Every
    // role but the display role gets an empty QVariant.
    m_table = new RecordTableModel(RecordTableModel::cells<AuditEntry>([this](const AuditEntry& entry, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        // The row's texts were made once, when the rows were built.
        const auto at = m_rowOfEntry.constFind(&entry);
        return at != m_rowOfEntry.constEnd() ? m_rows[*at].value(column) : ApprovalService::row(entry).value(column);
    }),
                                   this);
    m_table->setHeaders(headers());
    m_table->setComparedRoles({Qt::DisplayRole});
}

// Delegates to the plain constructor first, so the table and the dates exist before any reading
// fills them.
AuditLogViewModel::AuditLogViewModel(const QDate& today, AppEnvironment* environment, QObject* parent)
    : AuditLogViewModel(today, parent)
{
    m_environment = environment;
    // qOverload picks the reload that takes no arguments, which reads through the environment's
    // context, or only rebuilds rows when there is none.
    connect(this, &AuditLogViewModel::periodChanged, this, qOverload<>(&AuditLogViewModel::reload));
    // Without an environment there is no store to watch. The watch is parented to this model.
    if (m_environment)
        new StoreWatch(&m_environment->modelContext(), {AuditEntry::entityDescriptor().name}, [this](const QStringList&) { reload(); }, this);
    // Left open across midnight, the log lists the new day's entries.
    connect(new DayWatch(this), &DayWatch::dayChanged, this, &AuditLogViewModel::dayChanged);
    // The first reading comes after every connection is made, so the table starts filled.
    reload();
}

AuditLogViewModel::~AuditLogViewModel() = default;

// An unchanged date emits nothing, so the same period is not read again. A real change emits
// periodChanged, which the screen's constructor ties to reload.
void AuditLogViewModel::setStartDate(const QDate& date)
{
    if (m_startDate == date)
        return;
    m_startDate = date;
    emit periodChanged();
}

void AuditLogViewModel::setEndDate(const QDate& date)
{
    if (m_endDate == date)
        return;
    m_endDate = date;
    emit periodChanged();
}

// DayWatch::follow moves the two dates as described for dayChanged and reports whether it moved
// either. Only then is the period read again.
void AuditLogViewModel::dayChanged(const QDate& before, const QDate& today)
{
    if (DayWatch::follow(m_startDate, m_endDate, kAuditDaysBack, before, today))
        emit periodChanged();
}

// The action filter works on the entries already read, so it rebuilds the rows without going to
// the store.
void AuditLogViewModel::setAction(const std::optional<AuditAction>& action)
{
    if (m_action == action)
        return;
    m_action = action;
    rebuildRows();
}

void AuditLogViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    rebuildRows();
}

// A failed read is logged and leaves no entries, so the table shows no rows rather than the
// previous period's.
void AuditLogViewModel::reload(ModelContext& context)
{
    const DateHelpers::DayRange period = DateHelpers::dayRange(m_startDate, m_endDate);
    // Only the chosen days are read, into a fresh scope; the table takes the new reading before
    // the old one gives its entries back.
    auto scope = std::make_unique<ReadScope>(context);
    std::vector<AuditEntry*> read;
    try {
        read = scope->fetch<AuditEntry>(FetchDescriptor<AuditEntry>{}.between(QStringLiteral("timestamp"), period.start, period.end));
    } catch (const StoreError& e) {
        qCWarning(lcViewModels).noquote() << "The audit log could not be read:" << e.message();
        read.clear();
    }
    m_entries = std::move(read);
    rebuildRows();
    // Moving the scope in earlier would release the old entries while m_entries, m_rowOfEntry and
    // the table still held their addresses.
    m_scope = std::move(scope);
}

// Without an environment, the rows are rebuilt from the entries last read through reload(context),
// if any.
void AuditLogViewModel::reload()
{
    if (m_environment)
        reload(m_environment->modelContext());
    else
        rebuildRows();
}

// ApprovalService::shownEntries applies the dates, action and text to m_entries. Each entry's
// index is recorded before its row is pushed, so three shown entries map to 0, 1 and 2. The map is
// complete before setRecords, so the cell function finds every row as soon as the table asks.
void AuditLogViewModel::rebuildRows()
{
    const std::vector<AuditEntry*> shown = ApprovalService::shownEntries(m_entries, m_startDate, m_endDate, m_action, m_searchText);
    m_rows.clear();
    m_rows.reserve(shown.size());
    m_rowOfEntry.clear();
    m_rowOfEntry.reserve(qsizetype(shown.size()));
    for (const AuditEntry* e : shown) {
        m_rowOfEntry.insert(e, m_rows.size());
        m_rows.push_back(ApprovalService::row(*e));
    }
    m_table->setRecords(shown);
    emit changed();
}

QStringList AuditLogViewModel::headers() { return ApprovalService::auditHeaders(); }

QString AuditLogViewModel::title() const
{
    return m_action ? QStringLiteral("Audit Log — ") + ApprovalService::actionTitle(*m_action) : QStringLiteral("Audit Log");
}

QString AuditLogViewModel::countText() const
{
    // Zero gives "0 entries"; only exactly one takes the singular.
    const auto n = m_rows.size();
    return QString::number(n) + (n == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
}

QString AuditLogViewModel::periodText() const
{
    // A default-constructed QLocale follows the application's default locale.
    const QLocale locale;
    return QStringLiteral("Period: ") + locale.toString(m_startDate, QLocale::LongFormat) + QStringLiteral(" – ")
        + locale.toString(m_endDate, QLocale::LongFormat);
}

// A failed settings read is logged, and the heading is built with a null settings pointer, so an
// export still goes ahead.
ReportHeading AuditLogViewModel::heading(AppEnvironment& environment) const
{
    // The heading names no business when the store has no settings record.
    AppSettings* settings = nullptr;
    try {
        settings = environment.modelContext().first<AppSettings>();
    } catch (const StoreError& e) {
        qCWarning(lcViewModels).noquote() << "The audit log's heading names no business: the settings could not be read:" << e.message();
        settings = nullptr;
    }
    return ReportHeading::current(settings, periodText(), environment.marketRegistry().activeMarket());
}

void AuditLogViewModel::exportCSV(AppEnvironment& environment, const QString& path) const
{
    CSVDocument{headers(), m_rows, title(), heading(environment)}.writeTo(path);
}

void AuditLogViewModel::exportPDF(AppEnvironment& environment, const QString& path) const
{
    PDFTableDocument{title(), headers(), m_rows, heading(environment)}.writeTo(path);
}
