/*
 * Builds today's dashboard figures on demand. Each of the four list getters calls compute(), which
 * rebuilds everything only when invalidate() has marked the figures stale or the local date has
 * moved on. Three signals call invalidate(): the day watch, the model context's didChange and the
 * session's settingsChanged. It then emits changed() so the view asks again. compute() reads
 * today's sales, the products, the open shifts and the customers through a new ReadScope held in
 * m_history until the next rebuild. From these it makes the cards, the till status, the payment
 * lines and up to eight low-stock lines.
 */
#include "ViewModels/DashboardViewModel.h"

#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReadScope.h"
#include "Services/AccountsService.h"
#include "Services/AppEnvironment.h"
#include "Services/ReportCalculator.h"
#include "Services/ReportRecords.h"
#include "Services/SessionStore.h"
#include "ViewModels/DayWatch.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Palette.h"
#include "Utilities/Rounding.h"

#include <QHash>
#include <QLocale>

DashboardViewModel::DashboardViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session), m_dayWatch(new DayWatch(this))
{
    // Left on screen across midnight, it reads the new day's figures.
    connect(m_dayWatch, &DayWatch::dayChanged, this, [this] { invalidate(); });
    if (m_environment)
        connect(&m_environment->modelContext(), &ModelContext::didChange, this, [this] { invalidate(); });
    if (m_session)
        connect(m_session, &SessionStore::settingsChanged, this, [this] { invalidate(); });
}

DashboardViewModel::~DashboardViewModel() = default;

// Only marks the figures stale. The reading waits for the next getter, so several changes in a row
// cost a single rebuild.
void DashboardViewModel::invalidate()
{
    m_stale = true;
    emit changed();
}

QString DashboardViewModel::title() const { return QStringLiteral("Today, ") + DateHelpers::abbreviatedDate(Clock::now()); }

QString DashboardViewModel::currencySymbol() const
{
    // With no session, or a session without a settings record, the default symbol is used.
    const AppSettings* settings = m_session ? m_session->settings() : nullptr;
    return settings ? settings->currencySymbol() : QStringLiteral("₵");
}

const std::vector<DashboardViewModel::Card>& DashboardViewModel::cards()
{
    compute();
    return m_cards;
}

const DashboardViewModel::TillStatus& DashboardViewModel::tillStatus()
{
    compute();
    return m_till;
}

const std::vector<DashboardViewModel::PaymentLine>& DashboardViewModel::payments()
{
    compute();
    return m_payments;
}

const std::vector<DashboardViewModel::LowStockLine>& DashboardViewModel::lowStock()
{
    compute();
    return m_lowStock;
}

void DashboardViewModel::compute()
{
    const QDateTime now = Clock::now();
    // Figures of another day are stale too, should anything ask before the day's change is seen.
    if (!m_stale && m_day == now.toLocalTime().date())
        return;
    m_stale = false;
    m_day = now.toLocalTime().date();
    // Every list is rebuilt from empty, and the till goes back to its default: closed with empty
    // texts.
    m_cards.clear();
    m_payments.clear();
    m_lowStock.clear();
    m_till = {};
    const QString symbol = currencySymbol();
    // Each amount is passed through Rounding::money before formatting, so cards, till float and
    // payment lines are all rounded the same way.
    auto money = [&symbol](double amount) { return Currency::format(Rounding::money(amount), symbol); };

    // These stay empty without an environment, so the cards are built from empty lists and the
    // till shows as not open.
    std::vector<Sale*> today;
    std::vector<Product*> products;
    std::vector<TillShift*> openShifts;
    double owed = 0;
    if (m_environment) {
        // The new read is held before the last one is given back, so what both need stays in memory.
        auto previous = std::move(m_history);
        m_history = std::make_unique<ReadScope>(m_environment->modelContext());
        const ReportRecords records(m_environment->modelContext(), m_history.get());
        today = records.sales(DateHelpers::dayRange(m_day, m_day));
        products = records.products();
        openShifts = records.openShifts();
        // Every customer's balance with its sign, their sales and payments read by owner into
        // the dashboard's scope.
        const ReadScope::Active active(*m_history);
        owed = m_environment->accountsService().totalOwed(records.customers());
    }

    const DailySalesSummary summary = ReportCalculator::dailySales(today, now);
    m_cards.push_back({QStringLiteral("Net Sales"), money(summary.netTotal), std::nullopt, QStringLiteral("dollarsign.circle.fill"), Palette::accent()});
    m_cards.push_back({QStringLiteral("Transactions"), QString::number(summary.transactionCount), std::nullopt, QStringLiteral("cart.fill"),
                       Palette::warning()});
    m_cards.push_back({QStringLiteral("Average Basket"), money(summary.averageBasket), std::nullopt, QStringLiteral("basket.fill"), Palette::purple()});
    m_cards.push_back({QStringLiteral("Gross Profit"), money(ReportCalculator::grossProfit(today)), std::nullopt,
                       QStringLiteral("chart.line.uptrend.xyaxis"), Palette::success()});
    m_cards.push_back({QStringLiteral("Tax Collected"), money(summary.tax), std::nullopt, QStringLiteral("percent"), Palette::pink()});
    // The owed card appears only above half a cent. A total of 0.004, or a negative total where
    // customers are in credit, shows no card.
    if (owed > 0.005)
        m_cards.push_back({QStringLiteral("Owed to You"), money(owed), QStringLiteral("Customer accounts"), QStringLiteral("person.crop.circle.badge.clock"),
                           Palette::warning()});

    const std::vector<LowStockRow> low = ReportCalculator::lowStock(products);
    // Low Stock appears only when at least one product tracks stock. Its subtitle appears only
    // when something is low: 3 low items give the value "3" and "Needs reorder"; none give "0" and
    // no subtitle.
    bool anyStocked = false;
    for (const Product* p : products)
        anyStocked = anyStocked || p->tracksStock();
    if (anyStocked)
        m_cards.push_back({QStringLiteral("Low Stock Items"), QString::number(low.size()),
                           low.empty() ? std::nullopt : std::optional<QString>(QStringLiteral("Needs reorder")),
                           QStringLiteral("exclamationmark.triangle.fill"), Palette::error()});
    // The card counts every low product, but the list stops at eight. With 12 low, the card says
    // 12 and the list shows the first 8 in the order ReportCalculator returned.
    for (std::size_t i = 0; i < low.size() && i < 8; ++i)
        m_lowStock.push_back({low[i].productName, Quantity::format(low[i].quantity, low[i].sellingUnit) + QStringLiteral(" left")});

    if (openShifts.empty()) {
        m_till = {false, QStringLiteral("No till open"), QStringLiteral("Open a till shift before selling.")};
    } else {
        // The earliest opened, so the card does not change between draws when two are open.
        const TillShift* shift = openShifts.front();
        for (const TillShift* s : openShifts)
            if (s->openedAt() < shift->openedAt())
                shift = s;
        // A shift with no cashier shows as "Unknown".
        const User* cashier = shift->cashier();
        m_till = {true, QStringLiteral("Open — ") + (cashier ? cashier->name() : QStringLiteral("Unknown")),
                  QStringLiteral("Opened ") + QLocale().toString(shift->openedAt().toLocalTime().time(), QLocale::ShortFormat) +
                      QStringLiteral(" with ") + money(shift->openingFloat()) + QStringLiteral(" float")};
    }

    // Payment lines keep the order paymentMethodTotals returns; an empty result leaves the list
    // empty for the "No payments" text.
    for (const PaymentMethodRow& row : ReportCalculator::paymentMethodTotals(today))
        m_payments.push_back({row.method, money(row.total)});
}
