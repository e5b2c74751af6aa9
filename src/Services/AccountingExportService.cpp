/*
 * Turns counted sales and customer-account payments into one daily journal per day, and writes
 * journals as QuickBooks or Xero CSV or as preview rows. journals() buckets the records by day and
 * calls journal() for each day that has any. journal() gathers signed amounts per account and
 * description, rounds them, and lets Sales take whatever balances. The writers map each line's
 * account through AccountMap to a name or a code, and the preview adds a total row per journal
 * from the totals and differences the Journal carries.
 */
#include "Services/AccountingExportService.h"

#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/AccountMap.h"
#include "Services/PeriodLevies.h"
#include "Services/ReportCalculator.h"
#include "Services/SaleMoney.h"
#include "Services/ReportExportService.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DayBuckets.h"
#include "Utilities/DecimalText.h"
#include "Utilities/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Below this a figure counts as nothing.
constexpr double kJournalNothing = 0.0001;

// Strictly above 0.0001 either way, so rounding dust is dropped while any cent counts.
bool journalCounts(double amount) { return std::abs(amount) > kJournalNothing; }

struct JournalEntry {
    LedgerAccount account;
    QString description;
    double amount; // debit above zero, credit below
};

// The working list: one entry per account and description, in the order first added.
class JournalEntries {
public:
    // Merges by linear search, so a repeated account and description adds onto the first entry and
    // keeps its place. For example, cash 100 and card 50 received on accounts give one receivable
    // line of -150.
    void add(LedgerAccount account, const QString& description, double amount)
    {
        for (JournalEntry& e : m_entries) {
            if (e.account == account && e.description == description) {
                e.amount += amount;
                return;
            }
        }
        m_entries.push_back({account, description, amount});
    }
    std::vector<JournalEntry>& entries() { return m_entries; }

private:
    std::vector<JournalEntry> m_entries;
};

struct MethodPosting {
    PaymentMethodType method;
    LedgerAccount account;
    const char* title;
};

// The four methods money arrives by, with their accounts; on account is credit, not money.
constexpr std::array<MethodPosting, 4> kMoneyMethods{{
    {PaymentMethodType::cash, LedgerAccount::cash, "Cash"},
    {PaymentMethodType::card, LedgerAccount::card, "Card"},
    {PaymentMethodType::mobileMoney, LedgerAccount::mobileMoney, "Mobile Money"},
    {PaymentMethodType::other, LedgerAccount::otherPayments, "Other"},
}};

// Unknown method texts count as cash.
PaymentMethodType journalMethod(const QString& raw) { return Enums::fromRaw(raw, PaymentMethodType::cash); }

// The date cells of files and the journal number: Gregorian, ASCII digits, whatever the locale.
QString journalDate(const QDate& day, const char* pattern) { return day.toString(QString::fromLatin1(pattern)); }

// Rounded to cents half away from zero, two decimals, no grouping or symbol.
QString amountCell(double amount) { return QString::fromStdString(DecimalText::fixed(Rounding::money(amount), 2)); }

// Preview cells use Currency::format, while file cells use amountCell's plain two decimals.
QString moneyCell(double amount) { return Currency::format(amount); }

} // namespace

namespace AccountingExportService {

// Records whose day falls outside from..to get an index below zero and are dropped. Only sales
// that ReportCalculator::counted returns enter a journal.
std::vector<Journal> journals(const std::vector<Sale*>& sales, const std::vector<CustomerPayment*>& accountPayments, const QDate& from,
                              const QDate& to)
{
    // Each day's records in the order given; days ascending, a journal for each day with records.
    const DayBuckets days(from, to);
    // One pair of sale and payment lists for each day of the range, indexed like days.
    std::vector<std::pair<std::vector<Sale*>, std::vector<CustomerPayment*>>> byDay(std::size_t(days.size()));
    for (Sale* sale : ReportCalculator::counted(sales))
        if (const int i = days.indexOf(sale->timestamp()); i >= 0)
            byDay[std::size_t(i)].first.push_back(sale);
    for (CustomerPayment* payment : accountPayments)
        if (const int i = days.indexOf(payment->timestamp()); i >= 0)
            byDay[std::size_t(i)].second.push_back(payment);
    std::vector<Journal> out;
    for (int i = 0; i < days.size(); ++i) {
        const auto& [daySales, dayPayments] = byDay[std::size_t(i)];
        // Days with neither sales nor account payments get no journal, so the result can hold
        // fewer journals than the range has days.
        if (!daySales.empty() || !dayPayments.empty())
            out.push_back(journal(days.day(i), daySales, dayPayments));
    }
    return out;
}

// Every add uses a signed amount, debit above zero, so the entries sum to zero once Sales is added
// in step 6–7.
Journal journal(const QDate& day, const std::vector<Sale*>& sales, const std::vector<CustomerPayment*>& accountPayments)
{
    JournalEntries work;

    // 1. Takings by payment method.
    std::array<double, 5> takings{};
    // Sums every payment, on-account included, for comparison with the line totals at the end.
    double paid = 0;
    for (const Sale* sale : sales) {
        for (const Payment* p : sale->payments()) {
            takings[std::size_t(journalMethod(p->methodRaw()))] += p->amount();
            paid += p->amount();
        }
    }
    // Only the four money methods post takings; the on-account slot becomes a receivable debit
    // instead.
    for (const MethodPosting& m : kMoneyMethods) {
        const double sum = takings[std::size_t(m.method)];
        if (journalCounts(sum))
            work.add(m.account, QString::fromLatin1(m.title) + QStringLiteral(" takings"), sum);
    }
    const double onAccount = takings[std::size_t(PaymentMethodType::onAccount)];
    if (journalCounts(onAccount))
        work.add(LedgerAccount::receivable, QStringLiteral("Credit sales (On Account)"), onAccount);

    // 2. Sale lines, each as its sale's money was shared over them: discounts before tax, sales
    // before tax and discounts, cost; the day's tax by label. A discount inside tax-inclusive
    // prices is taken out of its tax once, for the day.
    double discounts = 0;
    // These are summed as PesewaShares::Cents and turned into money by PesewaShares::money only
    // after the loop.
    PesewaShares::Cents netOfTax = 0, lineTotals = 0;
    double cost = 0;
    PeriodLevies taxes;
    for (const Sale* sale : sales) {
        const SaleMoney money = SaleMoney::of(*sale);
        taxes.add(*sale, money);
        const std::vector<SaleItem*> items = sale->items().toVector();
        // Items and money lines are paired by position, and the loop stops at the shorter list.
        for (std::size_t i = 0; i < items.size() && i < money.lines().size(); ++i) {
            const SaleItem* item = items[i];
            const PesewaShares::Line& line = money.line(i);
            const double rate = item->taxRateSnapshot();
            const double discount = PesewaShares::money(line.discount);
            // A discount inside tax-inclusive prices counts only its ex-tax part: an 11.50
            // discount at rate 0.15 counts 10.00.
            discounts += item->pricesIncludeTax() && rate > 0 ? discount / (1 + rate) : discount;
            netOfTax += line.amount - line.tax;
            lineTotals += line.amount;
            // Inventory products, and items whose type text is unknown, add cost.
            if (Enums::fromRaw(item->productTypeRaw(), ProductType::inventory) == ProductType::inventory)
                cost += ReportCalculator::lineCost(*item);
        }
    }
    discounts = Rounding::money(discounts);
    // Used only to measure how far Sales, which balances the journal, strays from the ex-tax sales
    // before discounts.
    const double gross = PesewaShares::money(netOfTax) + discounts;
    if (journalCounts(discounts))
        work.add(LedgerAccount::discounts, QStringLiteral("Discounts and loyalty points (ex tax)"), discounts);

    // 3. Taxes, one line per label in the order the labels first appear: the day's tax shared by
    // its levies, as End of Day shows it and the Tax / VAT report adds it up.
    for (const PeriodLevies::Row& row : taxes.rows())
        if (row.tax != 0)
            work.add(LedgerAccount::tax, row.label, -PesewaShares::money(row.tax));

    // 4. Cost of goods out of inventory.
    if (journalCounts(cost)) {
        // Cost is posted as a matched pair, so it never changes what Sales must balance.
        work.add(LedgerAccount::costOfGoods, QStringLiteral("Cost of goods sold"), cost);
        work.add(LedgerAccount::inventory, QStringLiteral("Inventory sold"), -cost);
    }

    // 5. Payments received on customer accounts (an on-account "payment" moves no money).
    std::array<double, 5> received{};
    // Unknown method texts count as cash here too. An on-account slot is filled but never posted,
    // because no MethodPosting reads it.
    for (const CustomerPayment* p : accountPayments)
        received[std::size_t(journalMethod(p->methodRaw()))] += p->amount();
    for (const MethodPosting& m : kMoneyMethods) {
        const double sum = received[std::size_t(m.method)];
        if (!journalCounts(sum))
            continue;
        // Each method debits its money account, and every method's receivable credit merges into
        // one line.
        work.add(m.account, QStringLiteral("Account payments received — ") + QString::fromLatin1(m.title), sum);
        work.add(LedgerAccount::receivable, QStringLiteral("Account payments received"), -sum);
    }

    // 6–7. Round every entry; Sales takes what balances the journal.
    std::vector<JournalEntry>& entries = work.entries();
    // Entries are rounded before summing so that Sales absorbs the rounding. Debits of 10.00 and
    // 5.00 with a tax credit of -1.96 leave 13.04, so Sales is credited 13.04; a negative balance
    // would make Sales a debit.
    double balance = 0;
    for (JournalEntry& e : entries) {
        e.amount = Rounding::money(e.amount);
        balance += e.amount;
    }
    if (journalCounts(balance))
        work.add(LedgerAccount::sales, QStringLiteral("Sales before tax and discounts"), -Rounding::money(balance));

    // 8–9. Drop what is nothing; debits first, then credits, each in ledger order.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const JournalEntry& e) { return !journalCounts(e.amount); }),
                  entries.end());
    // Stable, so entries of one side and one account keep the order they were first added in.
    // Debits come before credits, and each side follows the account enum's order.
    std::stable_sort(entries.begin(), entries.end(), [](const JournalEntry& a, const JournalEntry& b) {
        const bool aDebit = a.amount > 0;
        const bool bDebit = b.amount > 0;
        if (aDebit != bDebit)
            return aDebit;
        return int(a.account) < int(b.account);
    });

    Journal j;
    j.date = day;
    // The number is "POS-" plus the day as yyyyMMdd, so a day's journal keeps the same number in
    // every export.
    j.number = QStringLiteral("POS-") + journalDate(day, "yyyyMMdd");
    j.lines.reserve(entries.size());
    for (const JournalEntry& e : entries)
        j.lines.push_back({e.account, e.description, e.amount > 0 ? e.amount : 0.0, e.amount < 0 ? -e.amount : 0.0});
    // What Sales took beyond the rounded gross. A gross of 100.00 against a balance of 100.01
    // gives -0.01.
    j.roundingAdjustment = Rounding::money(Rounding::money(gross) - balance);
    j.salesCount = int(sales.size());
    // Paid, on-account included, minus the summed line amounts; mismatchNote shows this value in
    // the preview.
    j.paymentDifference = Rounding::money(paid - PesewaShares::money(lineTotals));
    return j;
}

// One row per journal line with the account's name. Each row repeats the journal number and its
// dd/MM/yyyy date, and leaves empty the amount column that the line does not use.
QByteArray quickBooksCSV(const std::vector<Journal>& journals, const AccountMap& accounts)
{
    const QStringList headers{QStringLiteral("Journal No"), QStringLiteral("Journal Date"), QStringLiteral("Account Name"),
                              QStringLiteral("Debits"),     QStringLiteral("Credits"),      QStringLiteral("Description"),
                              QStringLiteral("Memo")};
    const QString memo = QStringLiteral("Merovant daily summary");
    std::vector<QStringList> rows;
    for (const Journal& j : journals) {
        const QString date = journalDate(j.date, "dd/MM/yyyy");
        for (const JournalLine& l : j.lines)
            rows.push_back({j.number, date, accounts.name(l.account), l.debit > 0 ? amountCell(l.debit) : QString(),
                            l.credit > 0 ? amountCell(l.credit) : QString(), l.description, memo});
    }
    return ReportExportService::csvText(QString(), headers, rows, std::nullopt);
}

// Xero takes one signed amount per line, debit positive and credit negative, so a 1.96 tax credit
// is written as -1.96. taxRate is written unchanged on every row, and the tracking columns stay
// empty.
QByteArray xeroCSV(const std::vector<Journal>& journals, const AccountMap& accounts, const QString& taxRate)
{
    const QStringList headers{QStringLiteral("*Narration"),    QStringLiteral("*Date"),         QStringLiteral("Description"),
                              QStringLiteral("*AccountCode"),  QStringLiteral("*TaxRate"),      QStringLiteral("*Amount"),
                              QStringLiteral("TrackingName1"), QStringLiteral("TrackingOption1"), QStringLiteral("TrackingName2"),
                              QStringLiteral("TrackingOption2")};
    std::vector<QStringList> rows;
    for (const Journal& j : journals) {
        const QString narration = QStringLiteral("Merovant daily summary ") + j.number;
        const QString date = journalDate(j.date, "dd/MM/yyyy");
        for (const JournalLine& l : j.lines)
            rows.push_back({narration, date, l.description, accounts.code(l.account), taxRate,
                            amountCell(l.debit > 0 ? l.debit : -l.credit), QString(), QString(), QString(), QString()});
    }
    return ReportExportService::csvText(QString(), headers, rows, std::nullopt);
}

QStringList previewHeaders()
{
    return {QStringLiteral("Date"), QStringLiteral("Journal"), QStringLiteral("Account"),
            QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Description")};
}

QString mismatchNote(const Journal& journal)
{
    return QStringLiteral("Payments differ from the sale lines by ") + moneyCell(journal.paymentDifference);
}

std::vector<QStringList> previewRows(const std::vector<Journal>& journals, const AccountMap& accounts, AccountingFormat format)
{
    std::vector<QStringList> rows;
    for (const Journal& j : journals) {
        const QString date = journalDate(j.date, "yyyy-MM-dd");
        for (const JournalLine& l : j.lines) {
            // Xero previews show the code before the name, because the Xero file posts by code;
            // other previews show the name alone.
            const QString account = format == AccountingFormat::xero ? accounts.code(l.account) + QLatin1Char(' ') + accounts.name(l.account)
                                                                     : accounts.name(l.account);
            rows.push_back({date, j.number, account, l.debit > 0 ? moneyCell(l.debit) : QString(),
                            l.credit > 0 ? moneyCell(l.credit) : QString(), l.description});
        }
        QString note;
        // A payment mismatch takes the note over rounding. A rounding adjustment below half a cent
        // gets no note.
        if (j.hasPaymentMismatch())
            note = mismatchNote(j);
        else if (std::abs(j.roundingAdjustment) >= 0.005)
            note = QStringLiteral("Includes ") + moneyCell(j.roundingAdjustment) + QStringLiteral(" rounding in Sales");
        // A journal with a payment mismatch shows NOT BALANCED even when its debits equal its
        // credits.
        const bool balanced = j.isBalanced() && !j.hasPaymentMismatch();
        rows.push_back({QStringLiteral("Total"), j.number, balanced ? QStringLiteral("Balanced") : QStringLiteral("NOT BALANCED"),
                        moneyCell(j.totalDebit()), moneyCell(j.totalCredit()), note});
    }
    return rows;
}

} // namespace AccountingExportService
