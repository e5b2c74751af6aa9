/*
 * Runs the customer list and its detail on top of ListDetailWithEmail. It fetches customers by
 * name, filters them by name, phone or email, and gives each row a name, a phone-or-email detail
 * and an "Owes" badge from the accounts service. The detail's balance, ledger, points and purchase
 * reads run inside a ReadScope, which is released when the selection moves. Store errors become
 * the view's error message and return empty or zero results. Edits go through the base's edit,
 * keepFields captures the fields a revert restores, and the credit limit keeps refused text in the
 * field until it is corrected.
 */
#include "ViewModels/CustomersViewModel.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Payment.h"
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
#include "Utilities/Palette.h"
#include "Utilities/Rounding.h"
#include "Utilities/TextCase.h"
#include "ViewModels/RecordTableModel.h"

#include <QLocale>
#include <algorithm>

namespace {

// The limit for each history list in the detail.
constexpr std::size_t kCustomerDetailRows = 30;
const QString kNewCustomerName = QStringLiteral("New Customer");
// Half a cent. A balance at or below 0.005, such as 0.004 left over from rounding, counts as
// settled and shows no badge.
constexpr double kOwedTolerance = 0.005;

// Newest first, at most the detail's rows.
std::vector<AccountEntry> latestLedgerRows(std::vector<AccountEntry> ledger)
{
    // Reverses the given order so the last entry comes first; 45 entries become the newest 30.
    std::reverse(ledger.begin(), ledger.end());
    if (ledger.size() > kCustomerDetailRows)
        ledger.resize(kCustomerDetailRows);
    return ledger;
}

} // namespace

// Explicit instantiations, so the template bodies are compiled in this unit.
template class ListDetailOf<Customer>;
template class ListDetailWithEmail<Customer>;

CustomersViewModel::CustomersViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent)
    // Sales, payments and points entries change what the rows and the detail show.
    : ListDetailWithEmail<Customer>(environment,
                             {Customer::entityDescriptor().name, Sale::entityDescriptor().name, Payment::entityDescriptor().name,
                              CustomerPayment::entityDescriptor().name, LoyaltyEntry::entityDescriptor().name},
                             parent),
      m_session(session)
{
    // m_reads exists only with an environment. Methods that dereference it first check
    // environment() or m_reads itself.
    if (environment)
        m_reads = std::make_unique<ReadScope>(environment->modelContext());
    rows().setComparedRoles({Qt::DisplayRole, RecordTableModel::DetailRole});
    rows().setLiveRoles({RecordTableModel::BadgeRole, RecordTableModel::BadgeColorRole});
    refresh();
}

CustomersViewModel::~CustomersViewModel() = default;

std::vector<Customer*> CustomersViewModel::fetch(ModelContext& context)
{
    return context.fetch<Customer>(FetchDescriptor<Customer>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized)));
}

bool CustomersViewModel::matches(const Customer& c, const QString& search) const
{
    // An empty search matches everyone. The name and email ignore case, while the phone is matched
    // as typed.
    return search.isEmpty() || TextCase::containsIgnoringCase(c.name(), search) || c.phone().contains(search)
        || TextCase::containsIgnoringCase(c.email(), search);
}

QVariant CustomersViewModel::cell(const Customer& c, int, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return c.name();
    case RecordTableModel::DetailRole: return rowDetail(c);
    // The badge is empty text when nothing is owed.
    case RecordTableModel::BadgeRole: return owesBadge(c);
    case RecordTableModel::BadgeColorRole: return Palette::warning();
    default: return {};
    }
}

void CustomersViewModel::selectionMoved()
{
    // Releasing the scope lets the next customer's figures be read afresh.
    if (m_reads)
        m_reads->release();
}

double CustomersViewModel::balance(const Customer& customer)
{
    if (!environment())
        return 0;
    try {
        const ReadScope::Active reading(*m_reads);
        return environment()->accountsService().balance(customer);
    } catch (const StoreError& e) {
        setError(e.message());
        return 0;
    }
}

QString CustomersViewModel::owesBadge(const Customer& customer)
{
    // An owed 12.5 gives "Owes " followed by the formatted amount, while 0.003 gives an empty
    // badge.
    const double owed = balance(customer);
    return owed > kOwedTolerance ? QStringLiteral("Owes ") + Currency::format(owed) : QString();
}

QString CustomersViewModel::rowDetail(const Customer& customer)
{
    // Prefers the phone and falls back to the email when there is no phone.
    return customer.phone().isEmpty() ? customer.email() : customer.phone();
}

std::function<void()> CustomersViewModel::keepFields(Customer& c) const
{
    // The field values are captured as they are now and the customer by reference, so the closure
    // must not outlive the customer.
    return [&c, name = c.name(), phone = c.phone(), email = c.email(), address = c.address(), allowCredit = c.allowCredit(),
            creditLimit = c.creditLimit()] {
        c.setName(name);
        c.setPhone(phone);
        c.setEmail(email);
        c.setAddress(address);
        c.setAllowCredit(allowCredit);
        c.setCreditLimit(creditLimit);
    };
}

QUuid CustomersViewModel::createRecord(ModelContext& context)
{
    // A new record starts with the placeholder name, empty phone, email and address, and zero.
    return context.create<Customer>(kNewCustomerName, QString(), QString(), QString(), qint64(0))->id();
}

bool CustomersViewModel::isBlank(const Customer& c) const
{
    const QString name = c.name().trimmed();
    // The placeholder name counts as blank, so a freshly created, untouched record is blank. Any
    // credit, limit or points makes it not blank.
    return (name.isEmpty() || name == kNewCustomerName) && c.phone().trimmed().isEmpty() && c.email().trimmed().isEmpty()
        && c.address().trimmed().isEmpty() && !c.allowCredit() && c.creditLimit() == 0 && c.loyaltyPoints() == 0;
}

QString CustomersViewModel::recordTitle() const
{
    const Customer* c = selected();
    return EditsInPlace::recordTitle(QStringLiteral("customer"), c ? c->name() : QString());
}

QString CustomersViewModel::fieldTitle(const QString& field) const
{
    if (field == emailField)
        return emailTitle;
    if (field == creditLimitField)
        return creditLimitTitle;
    return ListDetailWithEmail<Customer>::fieldTitle(field);
}

void CustomersViewModel::setName(const QString& text)
{
    edit([&](Customer& c) { c.setName(text); }, false);
}

void CustomersViewModel::setPhone(const QString& text)
{
    edit([&](Customer& c) { c.setPhone(text); }, false);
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
    // Without credit the limit can no longer be typed in: what it refused goes, and the field
    // shows the stored limit again.
    if (!allow && takeTyped({creditLimitField}))
        emit selectionChanged();
    edit([&](Customer& customer) { customer.setAllowCredit(allow); }, true);
}

QString CustomersViewModel::creditLimitText() const
{
    const Customer* c = selected();
    // Shows the held refused text when there is one, otherwise the stored limit with two decimals.
    return c ? typedText({creditLimitField}, LocaleNumber::fixed(c->creditLimit(), 2)) : QString();
}

bool CustomersViewModel::commitCreditLimitText(const QString& text)
{
    Customer* c = selected();
    if (!c)
        return false;
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::money);
    // Blank input drops any refused text and keeps the stored limit. It returns false because
    // nothing was saved.
    if (typed.isBlank()) {
        takeTyped({creditLimitField});
        emit selectionChanged();  // the field shows the limit it has again
        return false;
    }
    // A negative limit would read as "no limit" and let the customer buy without one.
    if (!typed.value || *typed.value < 0) {
        refuseTyped({creditLimitField}, text, typed.message(QStringLiteral("Enter a credit limit of 0 or more.")));
        return false;
    }
    // The refused text is cleared before the edit so the field shows the saved limit.
    takeTyped({creditLimitField});
    edit([&](Customer& customer) { customer.setCreditLimit(Rounding::money(*typed.value)); }, false);
    return true;
}

void CustomersViewModel::deleteRecord(ModelContext& context, Record& record)
{
    auto* c = static_cast<Customer*>(&record);
    // The payments and points entries outlive the customer, attached to no one.
    for (CustomerPayment* p : context.fetch<CustomerPayment>(FetchDescriptor<CustomerPayment>{}.where(QStringLiteral("customer"), Value(c))))
        p->setCustomer(nullptr);
    for (LoyaltyEntry* e : context.fetch<LoyaltyEntry>(FetchDescriptor<LoyaltyEntry>{}.where(QStringLiteral("customer"), Value(c))))
        e->setCustomer(nullptr);
    context.remove(c);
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
    // A value of 0.05 per point with 240 points gives 12, rounded as money and shown in
    // parentheses.
    return QStringLiteral("(") + Currency::format(Rounding::money(settings->loyaltyValuePerPoint() * double(c->loyaltyPoints())))
        + QStringLiteral(")");
}

// Reads the points history from the store on each call.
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

// Receiving a payment needs both an environment and a balance owed above the tolerance.
bool CustomersViewModel::canReceivePayment() { return environment() && balanceIsOwed(); }

bool CustomersViewModel::canExportStatement()
{
    const Customer* c = selected();
    // Reads the full ledger on each call.
    return c && environment() && !readLedger(*c).empty();
}

std::vector<AccountEntry> CustomersViewModel::readLedger(const Customer& customer)
{
    if (!environment())
        return {};
    try {
        const ReadScope::Active reading(*m_reads);
        return environment()->accountsService().ledger(customer);
    } catch (const StoreError& e) {
        setError(e.message());
        return {};
    }
}

std::vector<AccountEntry> CustomersViewModel::accountHistory()
{
    const Customer* c = selected();
    if (!c)
        return {};
    return latestLedgerRows(readLedger(*c));
}

// Reads the balance and the ledger once each. Calling balanceText, balanceIsOwed,
// canReceivePayment, canExportStatement and accountHistory separately would read them again for
// each call.
CustomerFigures CustomersViewModel::figures()
{
    CustomerFigures f;
    const Customer* c = selected();
    const double owed = c ? balance(*c) : 0;
    f.balanceText = Currency::format(owed);
    f.balanceIsOwed = c && owed > kOwedTolerance;
    f.canReceivePayment = environment() && f.balanceIsOwed;
    if (c) {
        std::vector<AccountEntry> ledger = readLedger(*c);
        f.canExportStatement = !ledger.empty();
        f.accountHistory = latestLedgerRows(std::move(ledger));
    }
    f.pointsHistory = pointsHistory();
    return f;
}

std::vector<LoyaltyEntry*> CustomersViewModel::pointsHistory()
{
    const Customer* c = selected();
    if (!c || !environment())
        return {};
    const ReadScope::Active reading(*m_reads);
    std::vector<LoyaltyEntry*> entries = LoyaltyService(environment()->modelContext()).history(*c);
    // Keeps the first 30 entries in the order the loyalty service returns them.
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
        // The scope is optional because m_reads is null without an environment.
        std::optional<ReadScope::Active> reading;
        if (m_reads)
            reading.emplace(*m_reads);
        sales = c->sales().toVector();
    } catch (const StoreError& e) {
        setError(e.message());
        return {};
    }
    // Sorts newest first by timestamp; sales with equal timestamps keep the order the relation
    // gave.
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
    // Without an environment the balance is 0, so this warning only appears when the accounts can
    // be read.
    if (environment() && owed > kOwedTolerance)
        return c->name() + QStringLiteral(" still owes ") + Currency::format(owed)
            + QStringLiteral(". Deleting removes the account — record their payment first if you can.");
    qint64 saleCount = 0;
    try {
        std::optional<ReadScope::Active> reading;
        if (m_reads)
            reading.emplace(*m_reads);
        // If the read fails, saleCount stays 0 and the plain warning is returned.
        saleCount = qint64(c->sales().size());
    } catch (const StoreError& e) {
        setError(e.message());
    }
    if (saleCount < 1)
        return QStringLiteral("This cannot be undone.");
    // Three sales, for example, read "3 past sale(s) will keep…".
    return QString::number(saleCount) + QStringLiteral(" past sale(s) will keep their own record — they'll just no longer be linked to this customer.");
}

PDFTableDocument CustomersViewModel::statementDocument()
{
    PDFTableDocument document;
    // Without a customer or an environment, the document keeps this title and no rows, but still
    // gets a heading with the date.
    document.title = QStringLiteral("Statement");
    const Customer* c = selected();
    if (c && environment()) {
        const ReadScope::Active reading(*m_reads);
        const AccountStatement statement = environment()->accountsService().statement(*c);
        document.title = statement.title;
        document.headers = statement.headers;
        document.rows = statement.rows;
    }
    const QString period = QStringLiteral("Statement date: ") + DateHelpers::longDate(Clock::now());
    std::optional<MarketInfo> market;
    if (environment())
        market = environment()->marketRegistry().activeMarket();
    document.heading = ReportHeading::current(m_session ? m_session->settings() : nullptr, period, market);
    return document;
}

QString CustomersViewModel::statementFileName() const
{
    const Customer* c = selected();
    // The C locale keeps the date as fixed ASCII yyyy-MM-dd whatever the user's locale.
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
    // A successful export clears any earlier error.
    setError(QString());
    return true;
}

QString CustomersViewModel::accountMovementText(const AccountEntry& entry)
{
    // Signs follow the cents shown: an entry of neither charge nor credit reads ₵0.00.
    if (Currency::shownCents(entry.charge) > 0)
        return Currency::signedAmount(QStringLiteral("+"), entry.charge);
    return Currency::signedAmount(QStringLiteral("\u2212"), entry.credit);
}

QString CustomersViewModel::pointsText(const LoyaltyEntry& entry)
{
    if (entry.points() > 0)
        return QStringLiteral("+") + QString::number(entry.points());
    // A negative entry of -15 shows the minus sign followed by 15.
    return QStringLiteral("\u2212") + QString::number(entry.points() < 0 ? -entry.points() : entry.points());
}
