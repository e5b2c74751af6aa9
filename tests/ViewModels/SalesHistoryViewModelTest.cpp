/*
 * Tests the sales history view model and the static sale detail helpers over a checkout store. The
 * fixture's sellAt moves the store clock to a moment and checks out one tea through the sales
 * service, so each sale carries that time and its own invoice number. The view model is built with
 * a given day as today and with the session. reload reads the chosen period from the context;
 * refilter and setSearchText narrow what is visible, and the selection is held apart from the
 * visible list. The row and detail helpers are checked by editing a sale in memory and then
 * rolling the context back.
 */
#include "ViewModels/SalesHistoryViewModel.h"

#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/CheckoutTestStore.h"
#include "Utilities/Palette.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/SaleDetailModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Each test gets a fresh store. tea is created in SetUp once that store exists, and every sale
// below sells one of it.
struct SalesHistoryModel : ::testing::Test {
    CheckoutTestStore s;
    Product* tea = nullptr;

    void SetUp() override
    {
        tea = s.product(QStringLiteral("Tea"), 5, 1000);
    }
    // A sale by the cashier at a local time.
    Sale* sellAt(const QDateTime& when, User* cashier = nullptr, Customer* customer = nullptr)
    {
        // The clock is moved first, so the sale made next is stamped with the given moment.
        s.clock.set(when);
        Cart cart;
        cart.addOrIncrement(tea, 1);
        cart.setCustomer(customer);
        // The cash tendered equals the cart's total, so the payment covers the sale exactly.
        const double total = cart.calculation(false).total;
        // When no cashier is given, the store's own cashier rings up the sale.
        return s.sales().checkout(cart, {CheckoutTestStore::cash(total, total)}, cashier ? cashier : s.cashier, s.shift, s.settings);
    }
    // Every moment is a local time in 2026.
    static QDateTime at(int month, int day, int hour, int minute, int second = 0, int ms = 0)
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second, ms));
    }
    // Sales are compared by invoice number, so a failing check prints readable lists instead of
    // pointers.
    static QStringList numbers(const std::vector<Sale*>& sales)
    {
        QStringList out;
        for (const Sale* sale : sales)
            out << sale->invoiceNumber();
        return out;
    }
};

TEST_F(SalesHistoryModel, ThePeriodIsWholeDaysHalfOpenAndNewestFirst)
{
    // Sales sit on both edges of the period. Midnight on 1 March and the last millisecond of 10
    // March are in; the millisecond before 1 March and midnight on 11 March are out.
    Sale* fromStart = sellAt(at(3, 1, 0, 0));
    Sale* beforeFrom = sellAt(at(2, 28, 23, 59, 59, 999));
    Sale* lastMoment = sellAt(at(3, 10, 23, 59, 59, 999));
    Sale* nextDay = sellAt(at(3, 11, 0, 0));
    // Built with 10 March as today, the period ends on that day.
    SalesHistoryViewModel vm(QDate(2026, 3, 10), s.session);
    // 10 March less 30 days: 10 days back gives 28 February, and 20 more gives 8 February, since
    // February 2026 has 28 days.
    EXPECT_EQ(vm.startDate(), QDate(2026, 2, 8));  // 30 days back
    vm.setStartDate(QDate(2026, 3, 1));
    vm.reload(s.ctx);
    // Both sales inside the period are listed, the later one first.
    EXPECT_EQ(vm.visibleSales(), (std::vector<Sale*>{lastMoment, fromStart}));
    EXPECT_FALSE(s.ctx.isLoaded(Sale::entityDescriptor()));  // read by period, not whole
    (void)beforeFrom;
    (void)nextDay;

    // 11 March is after the end date of 10 March.
    vm.setStartDate(QDate(2026, 3, 11));
    vm.reload(s.ctx);
    EXPECT_EQ(vm.visibleSales(), (std::vector<Sale*>{}));  // From after To lists nothing
}

TEST_F(SalesHistoryModel, TheToDayFollowsTheClockPastMidnightUnlessChosen)
{
    SalesHistoryViewModel vm(QDate(2026, 3, 10), s.session);
    QSignalSpy period(&vm, &SalesHistoryViewModel::periodChanged);
    vm.reload(s.ctx);
    Sale* afterMidnight = sellAt(at(3, 11, 0, 5));
    // Telling the view model that the day turned over moves an end date nobody chose, and emits
    // periodChanged exactly once.
    vm.dayChanged(QDate(2026, 3, 10), QDate(2026, 3, 11));
    EXPECT_EQ(vm.endDate(), QDate(2026, 3, 11));
    EXPECT_EQ(period.count(), 1);
    // The new end date takes effect on the next reload, which then finds the sale made after
    // midnight.
    vm.reload(s.ctx);
    EXPECT_EQ(vm.visibleSales(), (std::vector<Sale*>{afterMidnight}));

    vm.setEndDate(QDate(2026, 3, 5));  // a day the user chose stays
    vm.dayChanged(QDate(2026, 3, 11), QDate(2026, 3, 12));
    EXPECT_EQ(vm.endDate(), QDate(2026, 3, 5));
}

TEST_F(SalesHistoryModel, CashiersSeeTheirOwnAndTheSearchMatchesAnyCase)
{
    // The customer's name is lower case, so the search cases can check matching across case.
    Customer* esi = s.customer(QStringLiteral("esi owusu"));
    Sale* mine = sellAt(at(3, 9, 10, 0), s.cashier, esi);
    Sale* admins = sellAt(at(3, 9, 11, 0), s.admin);
    Sale* orphan = sellAt(at(3, 9, 12, 0), s.admin);
    // Clearing the cashier leaves a sale that belongs to no cashier.
    orphan->setCashier(nullptr);
    s.ctx.save();
    SalesHistoryViewModel vm(QDate(2026, 3, 10), s.session);
    vm.reload(s.ctx);
    // The session starts with the store's cashier, who sees only the sale they rang up.
    EXPECT_EQ(vm.visibleSales(), (std::vector<Sale*>{mine}));
    s.session.setCurrentUser(s.admin);
    vm.refilter();
    // After the switch to the administrator, refilter shows all three sales, newest first.
    EXPECT_EQ(vm.visibleSales(), (std::vector<Sale*>{orphan, admins, mine}));
    // A sale without a cashier shows "—" where the cashier's name would be.
    EXPECT_TRUE(SalesHistoryViewModel::rowText(*orphan).subtitle.startsWith(QStringLiteral("— · ")));

    struct Case {
        QString search;
        std::vector<Sale*> expected;
    };
    // The last four characters of the invoice number must match as part of it.
    const QString tail = mine->invoiceNumber().right(4);
    const std::vector<Case> cases{
        {QStringLiteral("ESI"), {mine}},                        // customer, other case
        {QStringLiteral("AMA M"), {admins}},                    // cashier, with its space
        {mine->invoiceNumber().toLower(), {mine}},              // invoice
        {tail, {mine}},                                         // part of an invoice
        {QStringLiteral(" "), {admins, mine}},                  // names holding a space
        {QString(), {orphan, admins, mine}},
    };
    // Each search replaces the one before, and the empty search at the end shows every sale again.
    for (const Case& c : cases) {
        vm.setSearchText(c.search);
        EXPECT_EQ(numbers(vm.visibleSales()), numbers(c.expected)) << c.search.toStdString();
    }
}

TEST_F(SalesHistoryModel, TheSelectedSaleStaysWhenAFilterHidesItsRow)
{
    Sale* sale = sellAt(at(3, 9, 10, 0));
    SalesHistoryViewModel vm(QDate(2026, 3, 10), s.session);
    vm.reload(s.ctx);
    // The selection survives its row being hidden, by a search and then by a later start date, and
    // keeps the same sale and ID until clearSelection.
    vm.select(sale);
    vm.setSearchText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(vm.visibleSales().empty());
    EXPECT_EQ(vm.selectedSale(), sale);
    vm.setSearchText(QString());
    vm.setStartDate(QDate(2026, 3, 10));
    vm.reload(s.ctx);
    EXPECT_TRUE(vm.visibleSales().empty());
    EXPECT_EQ(vm.selectedSale(), sale);
    EXPECT_EQ(vm.selectedSaleID(), sale->id());
    vm.clearSelection();
    EXPECT_EQ(vm.selectedSale(), nullptr);
}

TEST_F(SalesHistoryModel, BadgesAndAmounts)
{
    Sale* sale = sellAt(at(3, 9, 10, 0));
    struct Case {
        QString status;
        double total;
        QString badge;
        QColor color;
        bool struck;
        bool negative;
        QString amount;
    };
    // An unknown status reads as completed and gets no badge. A refunded sale with a negative
    // total is flagged negative and shows its minus before the currency sign. Only a voided sale
    // is struck through.
    const std::vector<Case> cases{
        {QStringLiteral("completed"), 5, QString(), QColor(), false, false, QStringLiteral("₵5.00")},
        {QStringLiteral("whatever"), 5, QString(), QColor(), false, false, QStringLiteral("₵5.00")},
        {QStringLiteral("partiallyRefunded"), 5, QStringLiteral("Partially Refunded"), Palette::warning(), false, false, QStringLiteral("₵5.00")},
        {QStringLiteral("refunded"), -12.5, QStringLiteral("Refunded"), Palette::error(), false, true, QStringLiteral("-₵12.50")},
        {QStringLiteral("voided"), 5, QStringLiteral("Voided"), Palette::error(), true, false, QStringLiteral("₵5.00")},
    };
    for (const Case& c : cases) {
        sale->setStatusRaw(c.status);
        sale->setTotal(c.total);
        const auto row = SalesHistoryViewModel::rowText(*sale);
        EXPECT_EQ(row.badge, c.badge) << c.status.toStdString();
        // The badge colour is checked only where a badge shows.
        if (!c.badge.isEmpty()) {
            EXPECT_EQ(row.badgeColor, c.color) << c.status.toStdString();
        }
        EXPECT_EQ(row.struckThrough, c.struck) << c.status.toStdString();
        EXPECT_EQ(row.negative, c.negative) << c.status.toStdString();
        EXPECT_EQ(row.amount, c.amount) << c.status.toStdString();
    }
    // The rollback undoes the in-memory status and total edits.
    s.ctx.rollback();
}

TEST_F(SalesHistoryModel, TheDetailOffersAVoidOnlyForACompletedSaleOfTheOpenTill)
{
    Sale* sale = sellAt(at(3, 9, 10, 0));
    const QString offered = QStringLiteral(
        "Cancels a sale rung up by mistake today: stock goes back and the sale stops counting. The sale stays here, marked Voided.");
    EXPECT_TRUE(SaleDetailModel::offersVoid(*sale));
    // voidProblem returns nothing for this sale, so a void is allowed.
    EXPECT_FALSE(SaleDetailModel::voidProblem(*sale, s.session));  // a cashier too
    EXPECT_EQ(SaleDetailModel::voidCaption(*sale, s.session), offered);
    // No discount reads ₵0.00, never "-₵0.00"; the sign follows the cents shown. The discount is
    // the sale's as it was shared: one its figures do not bear out is not shown.
    EXPECT_EQ(SaleDetailModel::discountText(*sale), QStringLiteral("₵0.00"));
    const double total = sale->total();
    // 0.006 rounds to no cents, so the discount still reads ₵0.00.
    sale->setLineDiscountTotal(0.006);
    EXPECT_EQ(SaleDetailModel::discountText(*sale), QStringLiteral("₵0.00"));
    // Lowering the total by a cent gives the discount a cent the figures bear out, so it reads
    // -₵0.01.
    sale->setTotal(total - 0.01);
    EXPECT_EQ(SaleDetailModel::discountText(*sale), QStringLiteral("-₵0.01"));
    // The rollback restores the sale before the refund and till checks.
    s.ctx.rollback();

    sale->items()[0]->setReturnedQuantity(0.5);
    s.session.setCurrentTillShift(nullptr);
    // The refund comes before the till.
    EXPECT_EQ(SaleDetailModel::voidCaption(*sale, s.session),
              QStringLiteral("Part of this sale has already been refunded, so it can't be voided. Use Refunds for the rest."));
    // With nothing returned, the missing open till is what the caption names.
    sale->items()[0]->setReturnedQuantity(0);
    EXPECT_EQ(SaleDetailModel::voidCaption(*sale, s.session),
              QStringLiteral("Only sales from the till that's open now can be voided. Use Refunds for older sales."));

    sale->setStatusRaw(QStringLiteral("voided"));
    EXPECT_FALSE(SaleDetailModel::offersVoid(*sale));
    // With no one recorded as voiding the sale, the by-line shows only the "— · " placeholder.
    EXPECT_EQ(SaleDetailModel::voidedByLine(*sale), QStringLiteral("— · "));
    s.ctx.rollback();

    sale->items()[0]->setSellingUnitRaw(QStringLiteral("kg"));
    sale->items()[0]->setQuantity(0.25);
    sale->items()[0]->setUnitPrice(40);
    // 0.25 kg at ₵40.00 shows the quantity, the unit and the unit price. An unknown unit such as
    // "bushel" drops the unit and keeps the rest.
    EXPECT_EQ(SaleDetailModel::lineCaption(*sale->items()[0]), QStringLiteral("0.25 kg x ₵40.00"));
    sale->items()[0]->setSellingUnitRaw(QStringLiteral("bushel"));
    EXPECT_EQ(SaleDetailModel::lineCaption(*sale->items()[0]), QStringLiteral("0.25 x ₵40.00"));
    sale->payments()[0]->setMethodRaw(QStringLiteral("barter"));
    // An unknown raw method is labelled Cash; a known one gets its display name.
    EXPECT_EQ(SaleDetailModel::paymentLabel(*sale->payments()[0]), QStringLiteral("Cash"));
    sale->payments()[0]->setMethodRaw(QStringLiteral("mobileMoney"));
    EXPECT_EQ(SaleDetailModel::paymentLabel(*sale->payments()[0]), QStringLiteral("Mobile Money"));
    sale->setLineDiscountTotal(1);
    sale->setTotal(sale->total() - 1);
    // A ₵1 line discount, matched by a total ₵1 lower, reads -₵1.00.
    EXPECT_EQ(SaleDetailModel::discountText(*sale), QStringLiteral("-₵1.00"));
    s.ctx.rollback();
}

TEST_F(SalesHistoryModel, TheScreensOwnReadsItsPeriodAndFollowsTheStoreWithRowsChangedInPlace)
{
    Sale* first = sellAt(at(3, 9, 10, 0));
    // With the environment passed in, the view model reads its own period when built, so the list
    // holds the first sale without any reload call.
    SalesHistoryViewModel vm(QDate(2026, 3, 10), s.session, &s.env);
    QAbstractItemModel* rows = vm.listModel();
    ASSERT_EQ(rows->rowCount(), 1);
    QStringList heard;
    // The log tells a reset of the whole list apart from rows inserted in place.
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { heard << QStringLiteral("reset"); });
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int from) { heard << QStringLiteral("insert %1").arg(from); });

    // A sale at the till, saved while the history is open: it joins the top on the next turn.
    Sale* next = sellAt(at(3, 10, 9, 0));
    // Both steps are needed before checking: the flush hands out the save's notifications, and
    // processEvents runs the update they schedule.
    s.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    // Exactly one insertion at row 0, and no reset.
    EXPECT_EQ(heard, QStringList{QStringLiteral("insert 0")});
    EXPECT_EQ(numbers(vm.visibleSales()), numbers({next, first}));
    EXPECT_EQ(rows->index(0, 0).data().toString(), next->invoiceNumber());

    // Another period is read as soon as it is chosen, by period only.
    vm.setStartDate(QDate(2026, 3, 10));
    EXPECT_EQ(numbers(vm.visibleSales()), numbers({next}));
    EXPECT_EQ(rows->rowCount(), 1);
    // The new start date is read straight away, still by period rather than by loading every sale.
    EXPECT_FALSE(s.ctx.isLoaded(Sale::entityDescriptor()));
}
