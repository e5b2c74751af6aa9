/*
 * Runs a table of screens through a shop left open just before midnight. It checks that each
 * screen that opens on today moves to the new day when its day-watch timer fires, and that a day
 * the person picked stays put. FollowsTheDay builds the store and the clock. todayScreens says,
 * for each screen, how to open it, how to read its day and contents, and what text to expect
 * before midnight, after midnight and after choosing another day. openAtNight must show and settle
 * a view before passMidnight moves the clock and fires that view's timer.
 */
#include "Components/ReportTable.h"
#include "Components/StatCard.h"
#include "Models/AuditEntry.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/Cart.h"
#include "ViewModels/AppointmentBookViewModel.h"
#include "ViewModels/AppointmentTestStore.h"
#include "ViewModels/StaffViewModel.h"
#include "Views/Appointments/AppointmentsView.h"
#include "Views/Audit/AuditLogView.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/Reports/AccountingExportSheet.h"
#include "Views/Reports/ReportsView.h"
#include "Views/Sales/SalesHistoryView.h"
#include "Views/Staff/StaffView.h"
#include "support/ScreenTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A shop whose records fall on 1 and 2 March 2026 and just after midnight on the 3rd — a sale of
// a service by Efua, an audit entry and a booking on each — with Kofi owing ₵40.00 on account
// since 31 January, and the administrator signed in.
struct FollowsTheDay : AppointmentTestStore, ScreenTest {
    // Initialised before the constructor body runs, so recordAt can use this member. The 0.1 is
    // consistent with the staff screen's ₵3.00 commission on ₵30.00.
    StaffMember* efua = member(QStringLiteral("Efua"), 0.1);
    // Priced so that count braids total 10 × count: ₵10, ₵20 and ₵30 over the three recorded days.
    Product* braids = service(QStringLiteral("Braids"), 10);

    FollowsTheDay()
    {
        session.setCurrentUser(admin);
        // Twenty-nine days before the first record's noon. By calendar date the on-account charge
        // is then 30 days old on the evening the screens open and 31 after midnight, which moves
        // it between receivable age columns and out of the 30-day sales history.
        clock.set(march(1, 12, 0).addDays(-29));
        // A sale of 40 settled wholly on account gives the ₵40.00 owed that the dashboard's Owed
        // to You card and the receivable report show.
        auto* onAccount = ctx.create<Sale>(QStringLiteral("ACC-0131"), cashier, customer(QStringLiteral("Kofi")), shift);
        onAccount->setTotal(40);
        ctx.create<Payment>(PaymentMethodType::onAccount, 40.0, 40.0, 0.0, QString())->setSale(onAccount);
        ctx.save();
        // One record set per day with counts 1, 2 and 3. The third lands 30 seconds after
        // midnight, so it already exists when the screens open but belongs to the new day, which
        // proves that screens filter by day.
        recordAt(march(1, 12, 0), 1);
        recordAt(march(2, 10, 0), 2);
        recordAt(march(3, 0, 0, 30), 3);
        // Left open half a minute before midnight.
        clock.set(march(2, 23, 59, 30));
    }

    // A sale of `count` braids by Efua, an audit entry and a booking of Efua's at `at`.
    void recordAt(const QDateTime& at, int count)
    {
        // Set first so the sale, the audit entry and the booking all carry this moment.
        clock.set(at);
        Cart cart;
        cart.addOrIncrement(braids, count);
        // lines[0] is the braids line just added to the empty cart. Crediting it to the staff
        // member feeds that member's month figures on the staff screen.
        cart.setStaff(cart.lines[0].id, efua);
        sell(cart);
        // One no-sale audit entry per recorded day gives the audit log one row for each day.
        ctx.create<AuditEntry>(AuditAction::noSale, cashier->name(), QString(), std::nullopt, QString(), QString(),
                               QStringLiteral("Drawer %1").arg(count));
        ctx.save();
        // Nine hours after the record, so the bookings fall at 21:00, 19:00 and 09:00 on their
        // days, which are the times the appointment book rows expect.
        booking(at.addSecs(9 * 3600), 30, braids, efua);
    }
    void settle() { ScreenTest::settle(ctx); }
};

namespace {

using FTD = FollowsTheDay;

// Formats a from/to pair of date editors as ISO dates joined by an en dash, the form used by the
// table's expected strings.
QString followedDates(const QWidget& root, const char* from, const char* to)
{
    return FTD::find<QDateEdit>(&root, from)->date().toString(Qt::ISODate) + QStringLiteral(" – ") +
           FTD::find<QDateEdit>(&root, to)->date().toString(Qt::ISODate);
}

// Reads column 0 of each row of the view's model, top to bottom, in the given role. The
// appointment book passes its times role instead of the display text.
QStringList followedRows(const QAbstractItemView* list, int role = Qt::DisplayRole)
{
    QStringList out;
    const QAbstractItemModel* model = list->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data(role).toString();
    return out;
}

// Joins columns firstColumn through lastColumn of each report row with " | ". Both ends of the
// column range are included.
QStringList followedReportRows(const QWidget& root, int firstColumn, int lastColumn)
{
    auto* table = FTD::find<ReportTable>(&root, "reportTable");
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = firstColumn; c <= lastColumn; ++c)
            cells << table->cellText(r, c);
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

// Picks a report by its visible title, then lets queued events run so the switch is applied before
// the caller reads or changes the view.
void followedReport(QWidget& view, const QString& title)
{
    auto* picker = FTD::find<QComboBox>(&view, "reportPicker");
    picker->setCurrentIndex(picker->findText(title));
    QCoreApplication::processEvents();
}

// A screen that opens on today (or a period ending today): what names its day, what it shows of
// that day's records, and how a person moves it to another day.
struct TodayScreen {
    // Passed to SCOPED_TRACE, so a failure names the screen that failed.
    const char* name;
    // Builds the screen against the fixture. openAtNight shows and settles the screen afterwards.
    std::function<std::unique_ptr<QWidget>(FTD&)> open;
    // Text naming the screen's day or period. It is empty for the staff screen, which shows no
    // date.
    std::function<QString(const QWidget&)> day;
    std::function<QStringList(const QWidget&)> shown;
    // Expected day text and contents before midnight (the Before fields) and after the timer fires
    // (the After fields).
    QString dayBefore;
    QStringList shownBefore;
    QString dayAfter;
    QStringList shownAfter;
    // None where the screen offers no other day.
    std::function<void(QWidget&)> chooseAnotherDay;
    // Expected day text and contents once chooseAnotherDay has run. The second test expects the
    // same values again after midnight.
    QString chosenDay;
    QStringList chosenShown;
};

std::vector<TodayScreen> todayScreens()
{
    // Build readers and setters bound to one editor's object name, so each table row can name its
    // own date field.
    const auto dateEdit = [](const char* name) { return [name](const QWidget& v) { return FTD::find<QDateEdit>(&v, name)->date().toString(Qt::ISODate); }; };
    const auto setDate = [](const char* name, QDate day) { return [name, day](QWidget& v) { FTD::find<QDateEdit>(&v, name)->setDate(day); }; };
    // Entries follow TodayScreen's field order. A trailing {}, {}, {} leaves chooseAnotherDay
    // empty, so the second test skips that screen.
    return {
        {"dashboard",
         [](FTD& f) { return std::make_unique<DashboardView>(&f.env, &f.session); },
         [](const QWidget& v) { return FTD::text(&v, "dashboardTitle"); },
         [](const QWidget& v) {
             // The visible stat cards come first, then the payment labels, all in one list so one
             // comparison covers both.
             QStringList out;
             for (StatCard* card : v.findChildren<StatCard*>())
                 if (card->isVisible())
                     out << card->title() + QStringLiteral(": ") + card->value();
             // The day's takings by method, or that there are none.
             for (const char* name : {"paymentTotalText", "noPaymentsLabel"})
                 for (QLabel* label : v.findChildren<QLabel*>(QString::fromLatin1(name)))
                     if (label->isVisible())
                         out << label->text();
             return out;
         },
         "Today, 2 Mar 2026",
         {"Net Sales: ₵20.00", "Transactions: 1", "Average Basket: ₵20.00", "Gross Profit: ₵10.00", "Tax Collected: ₵0.00", "Owed to You: ₵40.00", "₵20.00"},
         "Today, 3 Mar 2026",
         {"Net Sales: ₵30.00", "Transactions: 1", "Average Basket: ₵30.00", "Gross Profit: ₵15.00", "Tax Collected: ₵0.00", "Owed to You: ₵40.00", "₵30.00"},
         {}, {}, {}},
        {"sales history",
         [](FTD& f) { return std::make_unique<SalesHistoryView>(&f.env, f.session); },
         [](const QWidget& v) { return followedDates(v, "historyFromDate", "historyToDate"); },
         [](const QWidget& v) { return followedRows(FTD::find<QAbstractItemView>(&v, "salesHistoryList")); },
         // The last 30 days move whole: 31 January's sale leaves the list as the new day's comes.
         "2026-01-31 – 2026-03-02", {"INV-20260302-0002", "INV-20260301-0001", "ACC-0131"},
         "2026-02-01 – 2026-03-03", {"INV-20260303-0003", "INV-20260302-0002", "INV-20260301-0001"},
         setDate("historyToDate", QDate(2026, 3, 1)), "2026-01-31 – 2026-03-01", {"INV-20260301-0001", "ACC-0131"}},
        {"audit log",
         [](FTD& f) { return std::make_unique<AuditLogView>(&f.env); },
         [](const QWidget& v) { return followedDates(v, "auditFromDate", "auditToDate"); },
         [](const QWidget& v) {
             // The count label comes first, then the timestamp column. The eight-day window slides
             // by a day and takes in the entry from just after midnight, so the count goes from 2
             // to 3.
             QStringList out = {FTD::text(&v, "auditCountLabel")};
             return out + followedRows(FTD::find<QAbstractItemView>(&v, "auditTable"));
         },
         "2026-02-23 – 2026-03-02", {"2 entries", "2026-03-02 10:00", "2026-03-01 12:00"},
         "2026-02-24 – 2026-03-03", {"3 entries", "2026-03-03 00:00", "2026-03-02 10:00", "2026-03-01 12:00"},
         setDate("auditToDate", QDate(2026, 3, 1)), "2026-02-23 – 2026-03-01", {"1 entry", "2026-03-01 12:00"}},
        {"End of Day Summary",
         [](FTD& f) { return std::make_unique<ReportsView>(&f.env, &f.session); },
         [dateEdit](const QWidget& v) { return dateEdit("reportDayPicker")(v) + QStringLiteral(" ") + FTD::text(&v, "reportDetailLine").section(QStringLiteral(" · "), 0, 0); },
         [](const QWidget& v) { return followedReportRows(v, 1, 2).mid(0, 2); },
         "2026-03-02 Date: 2 March 2026", {"Transactions | 1", "Gross Sales | ₵20.00"},
         "2026-03-03 Date: 3 March 2026", {"Transactions | 1", "Gross Sales | ₵30.00"},
         setDate("reportDayPicker", QDate(2026, 3, 1)), "2026-03-01 Date: 1 March 2026", {"Transactions | 1", "Gross Sales | ₵10.00"}},
        {"Daily Sales",
         [](FTD& f) {
             auto view = std::make_unique<ReportsView>(&f.env, &f.session);
             // Switching to Daily Sales before returning means the test reads that report's own
             // date pickers.
             followedReport(*view, QStringLiteral("Daily Sales"));
             return std::unique_ptr<QWidget>(std::move(view));
         },
         [](const QWidget& v) { return followedDates(v, "fromDatePicker", "toDatePicker"); },
         [](const QWidget& v) { return followedReportRows(v, 0, 2); },
         // Eight days before and after: it reads no more than its period.
         "2026-02-23 – 2026-03-02",
         {"2026-02-23 | 0 | ₵0.00", "2026-02-24 | 0 | ₵0.00", "2026-02-25 | 0 | ₵0.00", "2026-02-26 | 0 | ₵0.00", "2026-02-27 | 0 | ₵0.00",
          "2026-02-28 | 0 | ₵0.00", "2026-03-01 | 1 | ₵10.00", "2026-03-02 | 1 | ₵20.00"},
         "2026-02-24 – 2026-03-03",
         {"2026-02-24 | 0 | ₵0.00", "2026-02-25 | 0 | ₵0.00", "2026-02-26 | 0 | ₵0.00", "2026-02-27 | 0 | ₵0.00", "2026-02-28 | 0 | ₵0.00",
          "2026-03-01 | 1 | ₵10.00", "2026-03-02 | 1 | ₵20.00", "2026-03-03 | 1 | ₵30.00"},
         setDate("toDatePicker", QDate(2026, 3, 1)), "2026-02-23 – 2026-03-01",
         {"2026-02-23 | 0 | ₵0.00", "2026-02-24 | 0 | ₵0.00", "2026-02-25 | 0 | ₵0.00", "2026-02-26 | 0 | ₵0.00", "2026-02-27 | 0 | ₵0.00",
          "2026-02-28 | 0 | ₵0.00", "2026-03-01 | 1 | ₵10.00"}},
        // As of today even when the person chose a period on another report first.
        {"Accounts Receivable",
         [](FTD& f) {
             auto view = std::make_unique<ReportsView>(&f.env, &f.session);
             followedReport(*view, QStringLiteral("Daily Sales"));
             // Moves the Daily Sales end date before switching reports. The test then proves that
             // Accounts Receivable ignores a period chosen on another report and still reports as
             // of the clock.
             FTD::find<QDateEdit>(view.get(), "toDatePicker")->setDate(QDate(2026, 3, 1));
             followedReport(*view, QStringLiteral("Accounts Receivable"));
             return std::unique_ptr<QWidget>(std::move(view));
         },
         [](const QWidget& v) { return FTD::text(&v, "reportDetailLine").section(QStringLiteral(" · "), 0, 0); },
         // Customer, phone, credit limit, 0–30 days, 31–60 days: the charge turns 31 days old.
         [](const QWidget& v) { return followedReportRows(v, 0, 4); },
         "As of 2 March 2026, 23:59", {"Kofi |  | No limit | ₵40.00 | ₵0.00", "Total |  |  | ₵40.00 | ₵0.00"},
         "As of 3 March 2026, 00:09", {"Kofi |  | No limit | ₵0.00 | ₵40.00", "Total |  |  | ₵0.00 | ₵40.00"},
         {}, {}, {}},
        {"appointment book",
         [](FTD& f) { return std::make_unique<AppointmentsView>(&f.env, [](Appointment&) {}); },
         [dateEdit](const QWidget& v) { return FTD::text(&v, "bookDayTitle") + QStringLiteral(" ") + dateEdit("bookDayPicker")(v); },
         [](const QWidget& v) { return followedRows(FTD::find<QAbstractItemView>(&v, "appointmentList"), AppointmentBookViewModel::TimesRole); },
         "Monday, 2 March 2026-03-02", {"19:00–19:30"},
         "Tuesday, 3 March 2026-03-03", {"09:00–09:30"},
         [](QWidget& v) { QTest::mouseClick(FTD::find<QPushButton>(&v, "previousDayButton"), Qt::LeftButton); }, "Sunday, 1 March 2026-03-01",
         {"21:00–21:30"}},
        {"staff",
         [](FTD& f) {
             auto view = std::make_unique<StaffView>(&f.env);
             // Selects the staff member so the month panel shows that member's figures. This
             // screen has no day of its own, so its day reader returns an empty string.
             view->viewModel().select(f.efua->id());
             return std::unique_ptr<QWidget>(std::move(view));
         },
         [](const QWidget&) { return QString(); },
         [](const QWidget& v) {
             // Month-to-date figures: 1 + 2 services worth ₵30.00 before midnight, and 1 + 2 + 3
             // worth ₵60.00 after, with commission at a tenth of revenue.
             return QStringList{FTD::text(&v, "staffMonthServices"), FTD::text(&v, "staffMonthRevenue"), FTD::text(&v, "staffMonthCommission")};
         },
         // This month through today: the services, the revenue and the commission.
         "", {"3", "₵30.00", "₵3.00"},
         "", {"6", "₵60.00", "₵6.00"},
         {}, {}, {}},
        {"accounting export",
         [](FTD& f) { return std::make_unique<AccountingExportSheet>(f.env); },
         [](const QWidget& v) { return followedDates(v, "startDate", "endDate"); },
         [](const QWidget& v) {
             // Keeps the status line and, for each journal's Total row, columns 1 and 3, which the
             // expected strings pair as the journal reference and amount. Rows whose first cell is
             // empty are skipped by the null check.
             auto* table = FTD::find<QTableWidget>(&v, "previewTable");
             QStringList out = {FTD::text(&v, "statusText")};
             for (int r = 0; r < table->rowCount(); ++r)
                 if (table->item(r, 0) && table->item(r, 0)->text() == QLatin1String("Total"))
                     out << table->item(r, 1)->text() + QStringLiteral(" ") + table->item(r, 3)->text();
             return out;
         },
         "2026-02-24 – 2026-03-02", {"2 journals, every one balanced (debits = credits).", "POS-20260301 ₵10.00", "POS-20260302 ₵20.00"},
         "2026-02-25 – 2026-03-03",
         {"3 journals, every one balanced (debits = credits).", "POS-20260301 ₵10.00", "POS-20260302 ₵20.00", "POS-20260303 ₵30.00"},
         setDate("endDate", QDate(2026, 3, 1)), "2026-02-24 – 2026-03-01", {"1 journal, every one balanced (debits = credits).", "POS-20260301 ₵10.00"}},
    };
}

// What a person reads, one line after another.
std::string followedText(const QStringList& lines) { return lines.join(QStringLiteral("\n")).toStdString(); }

// Midnight by the application's clock: nine minutes past, when the screen's day watch has come.
void passMidnight(FTD& f, QWidget& view)
{
    // Looked up by object name, so a screen without a dayWatchTimer child fails the assertion
    // below.
    auto* timer = view.findChild<QTimer*>(QStringLiteral("dayWatchTimer"));
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    // The screen was opened 30 seconds before midnight, so its timer must be due within those 30
    // seconds and not already overdue.
    EXPECT_LE(timer->remainingTime(), 30 * 1000) << "due at midnight";
    EXPECT_GT(timer->remainingTime(), 0);
    // Nine minutes past midnight rather than exactly midnight. The receivable title reads this as
    // 00:09.
    f.clock.set(FTD::march(3, 0, 9));
    // Emits timeout directly instead of waiting for the timer, so the test never sleeps. settle
    // then delivers whatever the screen queued in response.
    QMetaObject::invokeMethod(timer, "timeout");
    f.settle();
}

// The screen opened at the shop's evening, shown as a person sees it.
std::unique_ptr<QWidget> openAtNight(const TodayScreen& screen, FTD& f)
{
    // Showing the view is needed because the readers keep only visible cards and labels. Settling
    // lets the first read see the loaded records.
    std::unique_ptr<QWidget> view = screen.open(f);
    FTD::show(*view);
    f.settle();
    return view;
}

void expectShown(const TodayScreen& screen, const QWidget& view, const QString& day, const QStringList& shown)
{
    // Comparing std::string values and newline-joined text makes gtest print readable text on a
    // mismatch.
    EXPECT_EQ(screen.day(view).toStdString(), day.toStdString());
    EXPECT_EQ(followedText(screen.shown(view)), followedText(shown));
}

} // namespace

// Each screen that opens on today, left open across midnight with nothing saved meanwhile, shows
// the new day: its title or dates and the new day's records, counted and listed.
TEST(FollowsTheDayTable, LeftOpenAcrossMidnightAScreenShowsTheNewDay)
{
    for (const TodayScreen& screen : todayScreens()) {
        SCOPED_TRACE(screen.name);
        // A fresh fixture for each screen, so one screen's clock move and timer cannot affect the
        // next.
        FTD f;
        std::unique_ptr<QWidget> view = openAtNight(screen, f);
        expectShown(screen, *view, screen.dayBefore, screen.shownBefore);

        passMidnight(f, *view);
        expectShown(screen, *view, screen.dayAfter, screen.shownAfter);
        // Rolling over should only reread the store. A screen that wrote to the store would leave
        // changes pending here.
        EXPECT_FALSE(f.ctx.hasChanges());
    }
}

// A day or period the person chose stays as chosen across midnight.
TEST(FollowsTheDayTable, ADayThePersonChoseStaysAcrossMidnight)
{
    for (const TodayScreen& screen : todayScreens()) {
        // Screens that offer no other day are skipped.
        if (!screen.chooseAnotherDay)
            continue;
        SCOPED_TRACE(screen.name);
        FTD f;
        std::unique_ptr<QWidget> view = openAtNight(screen, f);
        // The same expected text is checked before and after midnight, which proves the timer left
        // the person's choice alone.
        screen.chooseAnotherDay(*view);
        f.settle();
        expectShown(screen, *view, screen.chosenDay, screen.chosenShown);

        passMidnight(f, *view);
        expectShown(screen, *view, screen.chosenDay, screen.chosenShown);
    }
}
