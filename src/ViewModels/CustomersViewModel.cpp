#include "ViewModels/CustomersViewModel.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Sale.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReadScope.h"
#include "Services/AccountsService.h"
#include "Services/AppEnvironment.h"
#include "Services/FileDialogDefaults.h"
#include "Services/LoyaltyService.h"
#include "Services/MarketRegistry.h"
#include "Services/ReportHeading.h"
#include "Services/SessionStore.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/LocaleNumber.h"
#include "Utilities/Rounding.h"
#include "Utilities/TextCase.h"

#include <QLocale>
#include <algorithm>

namespace {

constexpr std::size_t kCustomerDetailRows = 30;
constexpr double kOwedTolerance = 0.005;

} // namespace

CustomersViewModel::CustomersViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session)
{
    if (m_environment)
        m_reads = std::make_unique<ReadScope>(m_environment->modelContext());
    refresh();
}

CustomersViewModel::~CustomersViewModel() = default;

void CustomersViewModel::refresh()
{
    m_customers.clear();
    if (m_environment) {
        try {
            m_customers = m_environment->modelContext().fetch<Customer>(
                FetchDescriptor<Customer>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized)));
        } catch (const StoreError& e) {
            setError(e.message());
        }
    }
    emit listChanged();
    emit selectionChanged();
}

void CustomersViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit listChanged();
}

std::vector<Customer*> CustomersViewModel::filtered() const
{
    if (m_searchText.isEmpty())
        return m_customers;
    std::vector<Customer*> out;
    std::copy_if(m_customers.begin(), m_customers.end(), std::back_inserter(out), [this](const Customer* c) {
        return TextCase::containsIgnoringCase(c->name(), m_searchText) || c->phone().contains(m_searchText)
            || TextCase::containsIgnoringCase(c->email(), m_searchText);
    });
    return out;
}

void CustomersViewModel::select(const QUuid& id)
{
    if (m_selectedCustomerID == id)
        return;
    // A fit address typed into the detail stays with its record, as the other fields' edits do.
    takeTypedEmail();
    m_typedEmail.reset();
    m_selectedCustomerID = id;
    if (m_reads)
        m_reads->release();
    emit selectionChanged();
}

Customer* CustomersViewModel::selected() const
{
    if (m_selectedCustomerID.isNull())
        return nullptr;
    auto it = std::find_if(m_customers.begin(), m_customers.end(), [this](const Customer* c) { return c->id() == m_selectedCustomerID; });
    return it == m_customers.end() ? nullptr : *it;
}

double CustomersViewModel::balance(const Customer& customer)
{
    if (!m_environment)
        return 0;
    try {
        const ReadScope::Active reading(*m_reads);
        return m_environment->accountsService().balance(customer);
    } catch (const StoreError& e) {
        setError(e.message());
        return 0;
    }
}

QString CustomersViewModel::owesBadge(const Customer& customer)
{
    const double owed = balance(customer);
    return owed > kOwedTolerance ? QStringLiteral("Owes ") + Currency::format(owed) : QString();
}

QString CustomersViewModel::rowDetail(const Customer& customer)
{
    return customer.phone().isEmpty() ? customer.email() : customer.phone();
}

void CustomersViewModel::setError(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorChanged();
}

void CustomersViewModel::newCustomer()
{
    if (!m_environment)
        return;
    ModelContext& context = m_environment->modelContext();
    UnitOfWork unit(context);
    auto* created = context.create<Customer>(QStringLiteral("New Customer"), QString(), QString(), QString(), qint64(0));
    try {
        unit.commit();
    } catch (const StoreError& e) {
        // Only the new record goes; the detail's unsaved edits stay as typed.
        setError(e.message());
        return;
    }
    setError(QString());
    refresh();
    select(created->id());
}

template <class F> void CustomersViewModel::edit(F&& change, bool saveNow)
{
    Customer* c = selected();
    if (!c)
        return;
    m_edits.remember(c, [c]() -> std::function<void()> {
        return [c, name = c->name(), phone = c->phone(), email = c->email(), address = c->address(), allowCredit = c->allowCredit(),
                creditLimit = c->creditLimit()] {
            c->setName(name);
            c->setPhone(phone);
            c->setEmail(email);
            c->setAddress(address);
            c->setAllowCredit(allowCredit);
            c->setCreditLimit(creditLimit);
        };
    });
    change(*c);
    if (saveNow)
        save();
    emit listChanged();
}

void CustomersViewModel::setName(const QString& text)
{
    edit([&](Customer& c) { c.setName(text); }, false);
}

void CustomersViewModel::setPhone(const QString& text)
{
    edit([&](Customer& c) { c.setPhone(text); }, false);
}

void CustomersViewModel::setEmail(const QString& text)
{
    if (!selected())
        return;
    m_typedEmail.type(text);
    if (m_errorMessage == TypedEmail::message() && !m_typedEmail.isRefused())
        setError(QString());
}

void CustomersViewModel::takeTypedEmail()
{
    if (const std::optional<QString> email = m_typedEmail.accepted())
        edit([&](Customer& c) { c.setEmail(*email); }, false);
}

QString CustomersViewModel::emailFieldText() const
{
    const Customer* c = selected();
    return m_typedEmail.fieldText(c ? c->email() : QString());
}

void CustomersViewModel::setAddress(const QString& text)
{
    edit([&](Customer& c) { c.setAddress(text); }, false);
}

void CustomersViewModel::setAllowCredit(bool allow)
{
    Customer* c = selected();
    if (!c || c->allowCredit() == allow)
        return;
    edit([&](Customer& customer) { customer.setAllowCredit(allow); }, true);
}

QString CustomersViewModel::creditLimitText() const
{
    const Customer* c = selected();
    return c ? LocaleNumber::fixed(c->creditLimit(), 2) : QString();
}

bool CustomersViewModel::commitCreditLimitText(const QString& text)
{
    Customer* c = selected();
    if (!c)
        return false;
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::money);
    const std::optional<double> limit = typed.value;
    if (typed.isGroupedThousands())
        setError(DecimalInput::groupedThousandsMessage());
    else if (m_errorMessage == DecimalInput::groupedThousandsMessage())
        setError(QString());
    // A negative limit would read as "no limit" and let the customer buy without one.
    if (!limit || *limit < 0) {
        emit selectionChanged();  // the field shows the limit it has again
        return false;
    }
    edit([&](Customer& customer) { customer.setCreditLimit(Rounding::money(*limit)); }, false);
    return true;
}

bool CustomersViewModel::save()
{
    if (!m_environment)
        return true;
    // A text that is no plain address never reaches the store (nor a mail program later).
    if (m_typedEmail.isRefused()) {
        setError(TypedEmail::message());
        return false;
    }
    takeTypedEmail();
    try {
        // A failed save puts back only this screen's edits; the record shows what the store holds.
        m_edits.save(m_environment->modelContext());
    } catch (const StoreError& e) {
        setError(e.message());
        refresh();
        return false;
    }
    m_typedEmail.reset();
    setError(QString());
    return true;
}

void CustomersViewModel::saveAndClose()
{
    if (save())
        closeDetail();
}

void CustomersViewModel::closeDetail() { select(QUuid()); }

void CustomersViewModel::deleteSelected()
{
    Customer* c = selected();
    if (!c || !m_environment)
        return;
    ModelContext& context = m_environment->modelContext();
    UnitOfWork unit(context);
    try {
        // The payments and points entries outlive the customer, attached to no one.
        for (CustomerPayment* p : context.fetch<CustomerPayment>(FetchDescriptor<CustomerPayment>{}.where(QStringLiteral("customer"), Value(c))))
            p->setCustomer(nullptr);
        for (LoyaltyEntry* e : context.fetch<LoyaltyEntry>(FetchDescriptor<LoyaltyEntry>{}.where(QStringLiteral("customer"), Value(c))))
            e->setCustomer(nullptr);
        context.remove(c);
        unit.commit();
    } catch (const StoreError& e) {
        unit.rollback();
        setError(e.message());
        refresh();
        return;
    }
    m_edits.forget(c);
    setError(QString());
    select(QUuid());
    refresh();
}

QString CustomersViewModel::pointsBalanceText() const
{
    const Customer* c = selected();
    return c ? QString::number(c->loyaltyPoints()) : QString();
}

QString CustomersViewModel::pointsValueText() const
{
    const Customer* c = selected();
    const AppSettings* settings = m_session ? m_session->settings() : nullptr;
    if (!c || !settings)
        return QString();
    return QStringLiteral("(") + Currency::format(Rounding::money(settings->loyaltyValuePerPoint() * double(c->loyaltyPoints())))
        + QStringLiteral(")");
}

bool CustomersViewModel::showsNoPointsNote() { return pointsHistory().empty(); }

QString CustomersViewModel::balanceText()
{
    const Customer* c = selected();
    return Currency::format(c ? balance(*c) : 0);
}

bool CustomersViewModel::balanceIsOwed()
{
    const Customer* c = selected();
    return c && balance(*c) > kOwedTolerance;
}

bool CustomersViewModel::canReceivePayment() { return m_environment && balanceIsOwed(); }

bool CustomersViewModel::canExportStatement()
{
    const Customer* c = selected();
    if (!c || !m_environment)
        return false;
    try {
        const ReadScope::Active reading(*m_reads);
        return !m_environment->accountsService().ledger(*c).empty();
    } catch (const StoreError& e) {
        setError(e.message());
        return false;
    }
}

std::vector<AccountEntry> CustomersViewModel::accountHistory()
{
    const Customer* c = selected();
    if (!c || !m_environment)
        return {};
    std::vector<AccountEntry> ledger;
    try {
        const ReadScope::Active reading(*m_reads);
        ledger = m_environment->accountsService().ledger(*c);
    } catch (const StoreError& e) {
        setError(e.message());
        return {};
    }
    std::reverse(ledger.begin(), ledger.end());
    if (ledger.size() > kCustomerDetailRows)
        ledger.resize(kCustomerDetailRows);
    return ledger;
}

std::vector<LoyaltyEntry*> CustomersViewModel::pointsHistory()
{
    const Customer* c = selected();
    if (!c || !m_environment)
        return {};
    const ReadScope::Active reading(*m_reads);
    std::vector<LoyaltyEntry*> entries = LoyaltyService(m_environment->modelContext()).history(*c);
    if (entries.size() > kCustomerDetailRows)
        entries.resize(kCustomerDetailRows);
    return entries;
}

std::vector<Sale*> CustomersViewModel::purchaseHistory()
{
    const Customer* c = selected();
    if (!c)
        return {};
    std::vector<Sale*> sales;
    try {
        std::optional<ReadScope::Active> reading;
        if (m_reads)
            reading.emplace(*m_reads);
        sales = c->sales().toVector();
    } catch (const StoreError& e) {
        setError(e.message());
        return {};
    }
    std::stable_sort(sales.begin(), sales.end(), [](const Sale* a, const Sale* b) { return a->timestamp() > b->timestamp(); });
    if (sales.size() > kCustomerDetailRows)
        sales.resize(kCustomerDetailRows);
    return sales;
}

QString CustomersViewModel::deleteMessage()
{
    const Customer* c = selected();
    if (!c)
        return QString();
    const double owed = balance(*c);
    if (m_environment && owed > kOwedTolerance)
        return c->name() + QStringLiteral(" still owes ") + Currency::format(owed)
            + QStringLiteral(". Deleting removes the account — record their payment first if you can.");
    qint64 saleCount = 0;
    try {
        std::optional<ReadScope::Active> reading;
        if (m_reads)
            reading.emplace(*m_reads);
        saleCount = qint64(c->sales().size());
    } catch (const StoreError& e) {
        setError(e.message());
    }
    if (saleCount < 1)
        return QStringLiteral("This cannot be undone.");
    return QString::number(saleCount) + QStringLiteral(" past sale(s) will keep their own record — they'll just no longer be linked to this customer.");
}

PDFTableDocument CustomersViewModel::statementDocument()
{
    PDFTableDocument document;
    document.title = QStringLiteral("Statement");
    const Customer* c = selected();
    if (c && m_environment) {
        const ReadScope::Active reading(*m_reads);
        const AccountStatement statement = m_environment->accountsService().statement(*c);
        document.title = statement.title;
        document.headers = statement.headers;
        document.rows = statement.rows;
    }
    const QString period = QStringLiteral("Statement date: ") + DateHelpers::longDate(Clock::now());
    std::optional<MarketInfo> market;
    if (m_environment)
        market = m_environment->marketRegistry().activeMarket();
    document.heading = ReportHeading::current(m_session ? m_session->settings() : nullptr, period, market);
    return document;
}

QString CustomersViewModel::statementFileName() const
{
    const Customer* c = selected();
    const QString day = QLocale::c().toString(Clock::now().toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
    return FileDialogDefaults::safeFileName(QStringLiteral("Statement ") + (c ? c->name() : QString()) + QLatin1Char(' ') + day);
}

bool CustomersViewModel::exportStatement(const QString& path)
{
    try {
        statementDocument().writeTo(path);
    } catch (const DravikError& e) {
        setError(e.message());
        return false;
    }
    setError(QString());
    return true;
}

QString CustomersViewModel::accountMovementText(const AccountEntry& entry)
{
    if (entry.charge > 0)
        return QStringLiteral("+") + Currency::format(entry.charge);
    return QStringLiteral("\u2212") + Currency::format(entry.credit);
}

QString CustomersViewModel::pointsText(const LoyaltyEntry& entry)
{
    if (entry.points() > 0)
        return QStringLiteral("+") + QString::number(entry.points());
    return QStringLiteral("\u2212") + QString::number(entry.points() < 0 ? -entry.points() : entry.points());
}
