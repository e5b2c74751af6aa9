#include "ViewModels/SalesHistoryViewModel.h"

#include "Models/Customer.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReadScope.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Palette.h"
#include "ViewModels/DayWatch.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

namespace {

static_assert(int(SalesHistoryViewModel::AmountRole) == int(RecordTableModel::FirstScreenRole));

// The history opens on the last 30 days up to today.
constexpr int kHistoryDaysBack = 30;

QVariant saleRowCell(const Sale& sale, int role)
{
    switch (role) {
    case Qt::DisplayRole: return sale.invoiceNumber();
    case Qt::AccessibleTextRole: return sale.invoiceNumber() + QStringLiteral(", ") + Currency::format(sale.total());
    case RecordTableModel::DetailRole: return SalesHistoryViewModel::rowText(sale).subtitle;
    case RecordTableModel::BadgeRole: return SalesHistoryViewModel::badgeText(sale);
    case RecordTableModel::BadgeColorRole: return SalesHistoryViewModel::badgeColor(sale);
    case SalesHistoryViewModel::AmountRole: return Currency::format(sale.total());
    case SalesHistoryViewModel::StruckRole: return sale.isVoided();
    case SalesHistoryViewModel::NegativeRole: return SalesHistoryViewModel::rowText(sale).negative;
    default: return {};
    }
}

} // namespace

SalesHistoryViewModel::SalesHistoryViewModel(const QDate& today, const SessionStore& session, QObject* parent)
    : QObject(parent), m_session(session), m_startDate(today.addDays(-kHistoryDaysBack)), m_endDate(today)
{
    makeRows();
}

SalesHistoryViewModel::SalesHistoryViewModel(const QDate& today, const SessionStore& session, AppEnvironment* environment, QObject* parent)
    : SalesHistoryViewModel(today, session, parent)
{
    m_environment = environment;
    connect(this, &SalesHistoryViewModel::periodChanged, this, qOverload<>(&SalesHistoryViewModel::reload));
    if (m_environment)
        new StoreWatch(&m_environment->modelContext(),
                       {Sale::entityDescriptor().name, SaleItem::entityDescriptor().name, Payment::entityDescriptor().name,
                        User::entityDescriptor().name, Customer::entityDescriptor().name, TillShift::entityDescriptor().name},
                       [this](const QStringList& changed) {
                           // A row shows the sale's own fields from the file. The cashier's name it
                           // shows is live and the names it is searched by are read by the filter,
                           // so the rows are announced again and filtered, nothing is read.
                           if (changed.contains(Sale::entityDescriptor().name)) {
                               reload();
                           } else {
                               m_rows->setRecords(m_read);
                               refilter();
                           }
                       },
                       this);
    // Left open across midnight, the history lists the new day's sales.
    connect(new DayWatch(this), &DayWatch::dayChanged, this, &SalesHistoryViewModel::dayChanged);
    reload();
}

void SalesHistoryViewModel::makeRows()
{
    m_rows = new RecordTableModel(RecordTableModel::cells<Sale>([](const Sale& sale, int, int role) { return saleRowCell(sale, role); }), this);
    // A sale's number, time and total stay as they were; its status changes (a refund, a void).
    // The cashier's name is read where a row is drawn.
    m_rows->setComparedRoles({RecordTableModel::BadgeRole, StruckRole});
    m_rows->setLiveRoles({RecordTableModel::DetailRole});
    m_shown = new RecordFilterModel(m_rows, this);
    m_shown->setAccepts([this](const Record& r) {
        const auto& sale = static_cast<const Sale&>(r);
        return isVisibleTo(sale, m_session) && matchesSearch(sale, m_searchText);
    });
}

SalesHistoryViewModel::~SalesHistoryViewModel() = default;

void SalesHistoryViewModel::setStartDate(const QDate& date)
{
    if (m_startDate == date)
        return;
    m_startDate = date;
    emit periodChanged();
}

void SalesHistoryViewModel::setEndDate(const QDate& date)
{
    if (m_endDate == date)
        return;
    m_endDate = date;
    emit periodChanged();
}

void SalesHistoryViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    refilter();  // nothing more is read for it
}

void SalesHistoryViewModel::dayChanged(const QDate& before, const QDate& today)
{
    if (DayWatch::follow(m_startDate, m_endDate, kHistoryDaysBack, before, today))
        emit periodChanged();
}

void SalesHistoryViewModel::reload(ModelContext& context)
{
    const DateHelpers::DayRange period = DateHelpers::dayRange(m_startDate, m_endDate);
    // Read into a fresh scope before the old one goes, so the sales of both periods are not
    // read twice and the old period's others are given back.
    auto scope = std::make_unique<ReadScope>(context);
    std::vector<Sale*> read;
    if (period.start < period.end) {
        try {
            read = scope->fetch<Sale>(FetchDescriptor<Sale>{}
                                          .between(QStringLiteral("timestamp"), period.start, period.end)
                                          .sortedBy(SortField::desc(QStringLiteral("timestamp"))));
        } catch (const StoreError& e) {
            qCWarning(lcViewModels).noquote() << "The sales of the chosen days could not be read:" << e.message();
            read.clear();
        }
    }
    // The rows take the new reading before the old one gives its sales back.
    m_rows->setRecords(read);
    m_read = std::move(read);
    m_scope = std::move(scope);
    m_context = &context;
    if (m_selectedID)
        holdSelected(context);
    refilter();
}

void SalesHistoryViewModel::reload()
{
    if (m_environment)
        reload(m_environment->modelContext());
    else
        refilter();
}

void SalesHistoryViewModel::refilter()
{
    m_shown->refilter();
    m_visible.clear();
    for (Sale* sale : m_read)
        if (m_shown->accepts(*sale))
            m_visible.push_back(sale);
    emit listChanged();
    emit selectionChanged();
}

void SalesHistoryViewModel::select(const QUuid& id)
{
    auto it = std::find_if(m_read.begin(), m_read.end(), [&id](const Sale* s) { return s->id() == id; });
    if (it != m_read.end())
        select(*it);
}

void SalesHistoryViewModel::select(Sale* sale)
{
    if (!sale) {
        clearSelection();
        return;
    }
    if (m_selected == sale)
        return;
    m_selectedID = sale->id();
    m_selected = sale;
    if (m_context)
        holdSelected(*m_context);
    emit selectionChanged();
}

void SalesHistoryViewModel::clearSelection()
{
    if (!m_selectedID && !m_selected)
        return;
    m_selectedID.reset();
    m_selected = nullptr;
    m_selectedScope.reset();
    emit selectionChanged();
}

void SalesHistoryViewModel::holdSelected(ModelContext& context)
{
    if (!m_selectedID)
        return;
    const QString number = m_selected ? m_selected->invoiceNumber() : QString();
    auto scope = std::make_unique<ReadScope>(context);
    Sale* found = nullptr;
    if (m_selected) {
        try {
            // The receipt number's index finds it again; the id tells it from any namesake.
            const QUuid id = *m_selectedID;
            found = scope->first<Sale>(FetchDescriptor<Sale>{}.where(QStringLiteral("invoiceNumber"), number).matching([id](const Sale& s) {
                return s.id() == id;
            }));
        } catch (const StoreError& e) {
            qCWarning(lcViewModels).noquote() << "The chosen sale could not be read again:" << e.message();
            found = nullptr;
        }
    }
    m_selected = found;
    m_selectedScope = std::move(scope);
}

bool SalesHistoryViewModel::isVisibleTo(const Sale& sale, const SessionStore& session)
{
    if (session.isAdmin())
        return true;
    const User* user = session.currentUser();
    const User* cashier = sale.cashier();
    if (!user || !cashier)
        return !user && !cashier;
    return cashier->id() == user->id();
}

bool SalesHistoryViewModel::matchesSearch(const Sale& sale, const QString& searchText)
{
    if (searchText.isEmpty())
        return true;
    // Not trimmed: a space typed is searched for.
    const QString query = searchText.toLower();
    if (sale.invoiceNumber().toLower().contains(query))
        return true;
    if (const Customer* c = sale.customer(); c && c->name().toLower().contains(query))
        return true;
    if (const User* u = sale.cashier(); u && u->name().toLower().contains(query))
        return true;
    return false;
}

QString SalesHistoryViewModel::badgeText(const Sale& sale)
{
    const QString& status = sale.statusRaw();
    if (status == QLatin1String("partiallyRefunded"))
        return QStringLiteral("Partially Refunded");
    if (status == QLatin1String("refunded"))
        return QStringLiteral("Refunded");
    if (status == QLatin1String("voided"))
        return QStringLiteral("Voided");
    return QString();
}

QColor SalesHistoryViewModel::badgeColor(const Sale& sale)
{
    return sale.statusRaw() == QLatin1String("partiallyRefunded") ? Palette::warning() : Palette::error();
}

SalesHistoryViewModel::RowText SalesHistoryViewModel::rowText(const Sale& sale)
{
    RowText t;
    t.invoiceNumber = sale.invoiceNumber();
    t.badge = badgeText(sale);
    t.badgeColor = badgeColor(sale);
    const User* cashier = sale.cashier();
    t.subtitle = (cashier ? cashier->name() : QStringLiteral("—")) + QStringLiteral(" · ") + DateHelpers::abbreviatedDateTime(sale.timestamp());
    t.amount = Currency::format(sale.total());
    t.struckThrough = sale.isVoided();
    t.negative = !t.struckThrough && sale.total() < 0;
    return t;
}
