#include "ViewModels/ReportsViewModel.h"

#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReadScope.h"
#include "Models/Customer.h"
#include "Services/AccountsService.h"
#include "Services/AppEnvironment.h"
#include "Services/ApprovalService.h"
#include "Services/LoyaltyReport.h"
#include "Services/MarketRegistry.h"
#include "Services/PeriodLevies.h"
#include "Services/ReportRecords.h"
#include "Services/ReportTables.h"
#include "Services/SessionStore.h"
#include "Services/StaffService.h"
#include "Utilities/Clock.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DravikError.h"
#include "ViewModels/DayWatch.h"

#include <QLocale>
#include <algorithm>

namespace {

// A period report opens on the last seven days and today.
constexpr int kReportDaysBack = 7;

} // namespace

ReportsViewModel::ReportsViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session)
{
    auto* dayWatch = new DayWatch(this);
    const QDate today = dayWatch->today();
    m_startDate = today.addDays(-kReportDaysBack);
    m_endDate = today;
    m_reportDay = today;
    // Left open across midnight, the reports show the new day.
    connect(dayWatch, &DayWatch::dayChanged, this, &ReportsViewModel::dayChanged);
    if (m_environment)
        connect(&m_environment->modelContext(), &ModelContext::didChange, this, [this] { invalidate(); });
    if (m_session) {
        connect(m_session, &SessionStore::currentUserChanged, this, [this] { invalidate(); });
        connect(m_session, &SessionStore::settingsChanged, this, [this] { emit changed(); });
    }
}

ReportsViewModel::~ReportsViewModel() = default;

void ReportsViewModel::setSelectedKind(ReportKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    invalidate();
}

void ReportsViewModel::setStartDate(const QDate& day)
{
    if (day == m_startDate)
        return;
    m_startDate = day;
    invalidate();
}

void ReportsViewModel::setEndDate(const QDate& day)
{
    if (day == m_endDate)
        return;
    m_endDate = day;
    invalidate();
}

void ReportsViewModel::setReportDay(const QDate& day)
{
    if (day == m_reportDay)
        return;
    m_reportDay = day;
    invalidate();
}

void ReportsViewModel::dayChanged(const QDate& before, const QDate& today)
{
    const bool dayMoved = DayWatch::follow(m_reportDay, before, today);
    const bool periodMoved = DayWatch::follow(m_startDate, m_endDate, kReportDaysBack, before, today);
    // A report of the present state is as of today too.
    const bool shownMoved = m_kind == ReportKind::endOfDay ? dayMoved : usesNoDates() || periodMoved;
    if (shownMoved)
        invalidate();
    else if (dayMoved || periodMoved)
        emit changed();
}

void ReportsViewModel::invalidate()
{
    m_stale = true;
    emit changed();
}

ReportsViewModel::DateControls ReportsViewModel::dateControls() const
{
    if (m_kind == ReportKind::stockValuation || m_kind == ReportKind::lowStock)
        return DateControls::currentStock;
    if (usesNoDates())
        return DateControls::asOfToday;
    return m_kind == ReportKind::endOfDay ? DateControls::day : DateControls::period;
}

QString ReportsViewModel::periodDescription() const
{
    if (m_kind == ReportKind::endOfDay)
        return QStringLiteral("Date: ") + DateHelpers::longDate(DateHelpers::startOfDay(m_reportDay));
    if (usesNoDates()) {
        const QDateTime now = Clock::now().toLocalTime();
        return QStringLiteral("As of ") + DateHelpers::longDate(now) + QStringLiteral(", ") + QLocale().toString(now.time(), QLocale::ShortFormat);
    }
    return QStringLiteral("Period: ") + DateHelpers::longDate(DateHelpers::startOfDay(m_startDate)) + QStringLiteral(" – ") +
           DateHelpers::longDate(DateHelpers::startOfDay(m_endDate));
}

bool ReportsViewModel::canView() const
{
    const User* user = m_session ? m_session->currentUser() : nullptr;
    return user != nullptr && user->isAdmin();
}

const TextTable& ReportsViewModel::table()
{
    if (m_stale) {
        m_table = compute();
        m_stale = false;
    }
    return m_table;
}

QString ReportsViewModel::tableToolTip() const
{
    return m_kind == ReportKind::tax || m_kind == ReportKind::endOfDay ? PeriodLevies::note() : QString();
}

TextTable ReportsViewModel::compute()
{
    if (!m_environment || !canView())
        return ReportTables::headersOf(m_kind);
    // The new read is held before the last one is given back, so what both need stays in memory.
    auto previous = std::move(m_history);
    m_history = std::make_unique<ReadScope>(m_environment->modelContext());
    const ReportRecords records(m_environment->modelContext(), m_history.get());
    const DateHelpers::DayRange period = DateHelpers::dayRange(m_startDate, m_endDate);
    switch (m_kind) {
    case ReportKind::endOfDay: {
        const DateHelpers::DayRange day = DateHelpers::dayRange(m_reportDay, m_reportDay);
        ReportTables::EndOfDayRecords in;
        in.day = m_reportDay;
        in.sales = records.sales(day);
        in.voidedOnDay = records.salesVoided(day);
        in.shifts = records.shiftsOpened(day);
        in.accountPayments = records.accountPayments(day);
        in.loyaltyEntries = records.loyaltyEntries(day);
        return ReportTables::endOfDay(in);
    }
    case ReportKind::dailySales: return ReportTables::dailySales(records.sales(period), m_startDate, m_endDate);
    case ReportKind::byProduct: return ReportTables::byProduct(records.sales(period));
    case ReportKind::byCategory: return ReportTables::byCategory(records.sales(period));
    case ReportKind::byType: return ReportTables::byType(records.sales(period));
    case ReportKind::byCashier: return ReportTables::byCashier(records.sales(period));
    case ReportKind::profitMargin: return ReportTables::profitMargin(records.sales(period));
    case ReportKind::tax: return ReportTables::tax(records.sales(period));
    case ReportKind::paymentMethods: return ReportTables::paymentMethods(records.sales(period));
    case ReportKind::stockValuation: return ReportTables::stockValuation(records.products());
    case ReportKind::lowStock: return ReportTables::lowStock(records.products());
    case ReportKind::shiftVariance: return ReportTables::shiftVariance(records.shiftsOpened(period));
    case ReportKind::costChanges: return ReportTables::costChanges(records.movements(period), m_startDate, m_endDate);
    case ReportKind::openPurchaseOrders: return ReportTables::openPurchaseOrders(records.purchaseOrders());
    case ReportKind::purchasesBySupplier: return ReportTables::purchasesBySupplier(records.movements(period), m_startDate, m_endDate);
    case ReportKind::loyalty: {
        std::vector<Customer*> customers = records.customers();
        std::stable_sort(customers.begin(), customers.end(), [](const Customer* a, const Customer* b) { return a->name() < b->name(); });
        return {ReportTables::headers(m_kind), LoyaltyReport::reportRows(records.loyaltyEntries(period), customers,
                                                                         m_session ? m_session->settings() : nullptr, m_startDate, m_endDate)};
    }
    case ReportKind::auditLog:
        return {ApprovalService::auditHeaders(), ApprovalService::rows(records.auditEntries(period), m_startDate, m_endDate, std::nullopt, QString())};
    case ReportKind::staffCommission:
        return {StaffService::commissionHeaders(), StaffService::commissionTable(records.sales(period), m_startDate, m_endDate)};
    case ReportKind::receivables: {
        // Each customer's sales and payments are read by owner, into the report's scope.
        const ReadScope::Active active(*m_history);
        return ReportTables::receivables(m_environment->accountsService().agedBalances(records.customers(), Clock::now()));
    }
    }
    return {};
}

ReportHeading ReportsViewModel::heading() const
{
    std::optional<MarketInfo> market;
    if (m_environment)
        market = m_environment->marketRegistry().activeMarket();
    return ReportHeading::current(m_session ? m_session->settings() : nullptr, periodDescription(), market);
}

QString ReportsViewModel::titleLine() const { return heading().businessName + QStringLiteral(" — ") + ReportKinds::title(m_kind); }

QString ReportsViewModel::detailLine() const
{
    const ReportHeading h = heading();
    QStringList parts;
    if (h.period)
        parts << *h.period;
    parts << h.generatedLine();
    return parts.join(QStringLiteral(" · "));
}

CSVDocument ReportsViewModel::csvDocument()
{
    const TextTable& t = table();
    return CSVDocument{t.headers, t.rows, ReportKinds::title(m_kind), heading()};
}

PDFTableDocument ReportsViewModel::pdfDocument()
{
    const TextTable& t = table();
    return PDFTableDocument{ReportKinds::title(m_kind), t.headers, t.rows, heading()};
}

QString ReportsViewModel::proposedFileName() const
{
    QString name = ReportKinds::title(m_kind);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name;
}

bool ReportsViewModel::exportCSV(const QString& path)
{
    try {
        csvDocument().writeTo(path);
    } catch (const DravikError& e) {
        return exportFailed(e.message());
    }
    m_errorMessage.clear();
    return true;
}

bool ReportsViewModel::exportPDF(const QString& path)
{
    try {
        pdfDocument().writeTo(path);
    } catch (const DravikError& e) {
        return exportFailed(e.message());
    }
    m_errorMessage.clear();
    return true;
}

bool ReportsViewModel::exportFailed(const QString& message)
{
    m_errorMessage = message;
    emit changed();
    return false;
}
