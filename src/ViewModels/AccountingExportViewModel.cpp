/*
 * Backs the accounting-export sheet. It holds a date range and an export format, rebuilds the
 * daily journals through AccountingPeriod whenever the range, the day or the stored sales and
 * payments change, and emits changed() so the view reads them again. status() picks the first
 * problem found in those journals, and the status text, symbol, warning flag and canExport() all
 * follow from it. exportCSV() checks that status, asks for confirmation on a payment mismatch,
 * asks for a path and writes the chosen format's text. The account map and tax rate are read from
 * AppSettings at each use, so a settings change needs only changed(), not a recompute.
 */
#include "ViewModels/AccountingExportViewModel.h"

#include "Models/AppSettings.h"
#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Persistence/ModelContext.h"
#include "Services/AccountingExportService.h"
#include "Services/AccountingPeriod.h"
#include "Services/AppEnvironment.h"
#include "Services/PeriodLevies.h"
#include "Services/POSActionBus.h"
#include "Services/PlainTextDocument.h"
#include "Services/PlatformServices.h"
#include "Utilities/Currency.h"
#include "Utilities/DravikError.h"
#include "ViewModels/DayWatch.h"

#include <algorithm>

namespace {

// The sheet opens on the last seven days up to today.
constexpr int kExportDaysBack = 6;

QString exportDayText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// The pointers refer into `journals` and stay valid only while that vector is unchanged.
std::vector<const Journal*> mismatchedJournals(const std::vector<Journal>& journals)
{
    std::vector<const Journal*> out;
    for (const Journal& j : journals)
        if (j.hasPaymentMismatch())
            out.push_back(&j);
    return out;
}

// "Payments differ from the sale lines by ₵5.00 on 2025-03-04", or the first of several days.
QString mismatchSentence(const std::vector<Journal>& journals)
{
    const std::vector<const Journal*> off = mismatchedJournals(journals);
    if (off.empty())
        return {};
    const Journal& first = *off.front();
    if (off.size() == 1)
        return AccountingExportService::mismatchNote(first) + QStringLiteral(" on ") + exportDayText(first.date) +
               QStringLiteral(" — check the day marked NOT BALANCED before importing.");
    // With several days, the sentence gives their count and only the first day's date and
    // difference.
    return QStringLiteral("Payments differ from the sale lines on %1 days, first on %2 by %3 — check the days marked NOT BALANCED "
                          "before importing.")
        .arg(off.size())
        .arg(exportDayText(first.date), Currency::format(first.paymentDifference));
}

} // namespace

AccountingExportViewModel::AccountingExportViewModel(AppEnvironment& environment, QObject* parent)
    : QObject(parent), m_environment(environment)
{
    // The DayWatch is owned by this object through its parent.
    auto* dayWatch = new DayWatch(this);
    m_endDate = dayWatch->today();
    // Seven days ending today: with kExportDaysBack at 6, an end on the 10th gives a start on the
    // 4th. If the subtraction leaves QDate's range, the range becomes the one day.
    m_startDate = m_endDate.addDays(-kExportDaysBack);
    if (!m_startDate.isValid())
        m_startDate = m_endDate;
    // Left open across midnight, the sheet offers the new day's journal.
    connect(dayWatch, &DayWatch::dayChanged, this, &AccountingExportViewModel::dayChanged);

    // Changes to these entities alter the journals and need recompute(). A settings change only
    // alters the accounts or tax rate, which are read on demand, so changed() is enough for it.
    const QStringList journalTypes{Sale::entityDescriptor().name, SaleItem::entityDescriptor().name, Payment::entityDescriptor().name,
                                   CustomerPayment::entityDescriptor().name};
    const QString settingsType = AppSettings::entityDescriptor().name;
    connect(&m_environment.modelContext(), &ModelContext::didChange, this, [this, journalTypes, settingsType](const QStringList& types) {
        for (const QString& t : types) {
            if (journalTypes.contains(t)) {
                // One recompute covers the whole batch and also emits changed(), so the settings
                // test is skipped.
                recompute();
                return;
            }
        }
        if (types.contains(settingsType))
            emit changed();
    });
    recompute();
}

QString AccountingExportViewModel::explanation()
{
    return QStringLiteral("One journal per day — takings by payment method, credit sales, sales before tax, discounts, each tax, and "
                          "cost of goods — to import into your accounting software instead of typing it in. Account names and codes "
                          "are in Settings → Accounting Export.");
}

QString AccountingExportViewModel::previewToolTip() { return PeriodLevies::note(); }

void AccountingExportViewModel::setStartDate(const QDate& day)
{
    // Invalid or unchanged dates are ignored, which avoids a needless recompute.
    if (!day.isValid() || day == m_startDate)
        return;
    m_startDate = day;
    recompute();
}

void AccountingExportViewModel::setEndDate(const QDate& day)
{
    if (!day.isValid() || day == m_endDate)
        return;
    m_endDate = day;
    recompute();
}

void AccountingExportViewModel::dayChanged(const QDate& before, const QDate& today)
{
    // DayWatch::follow decides whether the range moves with the new day, and the journals are
    // rebuilt only when it does.
    if (DayWatch::follow(m_startDate, m_endDate, kExportDaysBack, before, today))
        recompute();
}

void AccountingExportViewModel::setFormat(AccountingFormat format)
{
    // The format changes only how the journals are written out, not the journals themselves, so no
    // recompute is needed.
    if (format == m_format)
        return;
    m_format = format;
    emit changed();
}

void AccountingExportViewModel::recompute()
{
    m_journals = AccountingPeriod::journals(m_environment.modelContext(), m_startDate, m_endDate);
    emit changed();
}

AppSettings* AccountingExportViewModel::settings() const { return m_environment.modelContext().first<AppSettings>(); }

AccountMap AccountingExportViewModel::accounts() const
{
    const AppSettings* s = settings();
    return AccountMap::decode(s ? s->accountingAccountsJSON() : QString());
}

QString AccountingExportViewModel::xeroTaxRate() const
{
    const AppSettings* s = settings();
    // Without a settings record, the rate text falls back to "Tax Exempt".
    return s ? s->xeroTaxRate() : QStringLiteral("Tax Exempt");
}

bool AccountingExportViewModel::allBalanced() const
{
    return std::all_of(m_journals.begin(), m_journals.end(), [](const Journal& j) { return j.isBalanced(); });
}

AccountingExportViewModel::Status AccountingExportViewModel::status() const
{
    // The checks run in order and only the first problem is reported. Having no journals comes
    // first, then an unbalanced journal, then a missing tax rate, then a payment mismatch.
    if (m_journals.empty())
        return Status::nothingToExport;
    if (!allBalanced())
        return Status::notBalanced;
    // Xero refuses a journal line without a tax rate, so a blank setting would make a file that
    // cannot be imported.
    if (m_format == AccountingFormat::xero && xeroTaxRate().trimmed().isEmpty())
        return Status::missingTaxRate;
    if (!mismatchedJournals(m_journals).empty())
        return Status::paymentMismatch;
    return Status::ready;
}

QString AccountingExportViewModel::statusText() const
{
    switch (status()) {
    case Status::nothingToExport: return QStringLiteral("No sales or account payments in these dates.");
    case Status::notBalanced: return QStringLiteral("A journal doesn't balance — don't import this; check the day marked NOT BALANCED.");
    case Status::missingTaxRate:
        return QStringLiteral("Xero needs a tax rate on every journal line: set “Xero Tax Rate for Journal Lines” in Settings → "
                              "Accounting Export.");
    case Status::paymentMismatch: return QStringLiteral("A journal doesn't balance: ") + mismatchSentence(m_journals);
    case Status::ready: {
        // Adds a plural "s" unless n is 1: 3 gives "3 journals", and 1 gives "1 journal".
        const std::size_t n = m_journals.size();
        return QStringLiteral("%1 journal%2, every one balanced (debits = credits).").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
    }
    }
    return {};
}

QString AccountingExportViewModel::statusSymbol() const
{
    switch (status()) {
    case Status::nothingToExport: return QStringLiteral("info.circle");
    case Status::ready: return QStringLiteral("checkmark.seal.fill");
    default: return QStringLiteral("exclamationmark.triangle.fill");
    }
}

bool AccountingExportViewModel::statusIsWarning() const
{
    const Status s = status();
    return s != Status::nothingToExport && s != Status::ready;
}

bool AccountingExportViewModel::canExport() const
{
    const Status s = status();
    // A payment mismatch still allows export, after a confirmation in exportCSV(); every other
    // warning blocks it.
    return s == Status::ready || s == Status::paymentMismatch;
}

QStringList AccountingExportViewModel::previewHeaders() const { return AccountingExportService::previewHeaders(); }

std::vector<QStringList> AccountingExportViewModel::previewRows() const
{
    return AccountingExportService::previewRows(m_journals, accounts(), m_format);
}

QString AccountingExportViewModel::fileName() const
{
    return AccountingFormats::fileNamePrefix(m_format) + QStringLiteral(" journals ") + exportDayText(m_startDate) + QStringLiteral(" to ") +
           exportDayText(m_endDate);
}

QByteArray AccountingExportViewModel::fileText() const
{
    if (m_format == AccountingFormat::xero)
        return AccountingExportService::xeroCSV(m_journals, accounts(), xeroTaxRate());
    return AccountingExportService::quickBooksCSV(m_journals, accounts());
}

bool AccountingExportViewModel::exportCSV()
{
    // Returns true only when the file was written. A cancelled dialog, a missing service or a
    // write error each give false.
    if (!canExport())
        return false;
    MessagePresenter* presenter = m_environment.messagePresenter();
    if (status() == Status::paymentMismatch) {
        // Imported as they are, the Sales line of such a day hides the difference in the books.
        if (!presenter || !presenter->confirm(QStringLiteral("Export Journals That Don’t Balance?"),
                                              mismatchSentence(m_journals) +
                                                  QStringLiteral("\n\nExported as they are, the Sales line of such a day takes up the "
                                                                 "difference."),
                                              QStringLiteral("Export Anyway"), false))
            return false;
    }
    FileDialogs* dialogs = m_environment.fileDialogs();
    if (!dialogs)
        return false;
    const std::optional<QString> path =
        dialogs->chooseFileToSave(QStringLiteral("Export CSV"), fileName() + QStringLiteral(".csv"), {QStringLiteral("CSV files (*.csv)")});
    if (!path)
        return false;
    try {
        // The CSV bytes are decoded as UTF-8 and written as text. A DravikError from the write is
        // shown to the user instead of propagating.
        PlainTextDocument{QString::fromUtf8(fileText())}.writeTo(*path);
    } catch (const DravikError& e) {
        if (presenter)
            presenter->showMessage(QStringLiteral("The Journals Couldn’t Be Exported"), e.message());
        return false;
    }
    return true;
}

void AccountingExportViewModel::showAccountSettings()
{
    // Only asks the action bus to switch to the settings section; nothing here changes the
    // settings.
    if (POSActionBus* bus = m_environment.actionBus())
        bus->setRequestedSection(AppSection::settings);
}
