/*
 * Exercises the audit log view model over audit entries written at set clock times in a
 * CheckoutTestStore. The model is built with the date it treats as today, and reload(ctx) fetches
 * the chosen date range from the context. The action filter and the search text then narrow the
 * loaded rows without another reload. The exports write the rows shown, as CSV and PDF, under the
 * business name.
 */
#include "ViewModels/AuditLogViewModel.h"

#include "Services/CheckoutTestStore.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(AuditLogViewModel, ReadsTheChosenDaysAndFiltersThem)
{
    CheckoutTestStore s;
    const QDate today(2026, 3, 2);
    // The clock is moved before each create, so each entry is stamped at noon of its day. The
    // entries sit 0, 7 and 8 days back, on either side of the default start.
    auto entry = [&](const QDate& day, AuditAction action, const QString& reference) {
        s.clock.set(QDateTime(day, QTime(12, 0), Qt::LocalTime));
        s.ctx.create<AuditEntry>(action, QStringLiteral("Kofi"), QString(), 5.0, reference, QString(), QString());
    };
    entry(today, AuditAction::void_, QStringLiteral("INV-1"));
    entry(today.addDays(-7), AuditAction::refund, QStringLiteral("INV-2"));
    entry(today.addDays(-8), AuditAction::refund, QStringLiteral("INV-3"));
    s.ctx.save();

    AuditLogViewModel vm(today);
    // The default range starts seven days before today, so the entry 7 days back is in and the one
    // 8 days back is out, giving two rows.
    EXPECT_EQ(vm.startDate(), today.addDays(-7));
    vm.reload(s.ctx);
    // Read by period: the log as a whole is never read into memory.
    EXPECT_FALSE(s.ctx.isLoaded(AuditEntry::entityDescriptor()));
    EXPECT_EQ(vm.rows().size(), 2u);
    EXPECT_EQ(vm.countText(), QStringLiteral("2 entries"));
    EXPECT_EQ(vm.title(), QStringLiteral("Audit Log"));
    // Setting the action changes the count and the title at once, with no reload: the filter works
    // on rows already read.
    vm.setAction(AuditAction::void_);
    EXPECT_EQ(vm.countText(), QStringLiteral("1 entry"));
    EXPECT_EQ(vm.title(), QStringLiteral("Audit Log — Void"));
    vm.setAction(std::nullopt);
    // An end date earlier than the start leaves the reload with no rows.
    vm.setEndDate(today.addDays(-9));
    vm.reload(s.ctx);
    EXPECT_EQ(vm.countText(), QStringLiteral("0 entries"));
    vm.setStartDate(today.addDays(-30));
    vm.setEndDate(today);
    vm.reload(s.ctx);
    // Search ignores case: "inv-3" finds "INV-3". Column 5 is Reference, going by the export's
    // header order.
    vm.setSearchText(QStringLiteral("inv-3"));
    ASSERT_EQ(vm.rows().size(), 1u);
    EXPECT_EQ(vm.rows()[0][5], QStringLiteral("INV-3"));
}

TEST(AuditLogViewModel, ExportsTheRowsShownUnderAHeading)
{
    CheckoutTestStore s;
    s.settings->setBusinessName(QStringLiteral("Ama's Shop"));
    s.ctx.create<AuditEntry>(AuditAction::noSale, QStringLiteral("Kofi"), QStringLiteral("Ama"), std::nullopt, QString(), QStringLiteral("Change"),
                             QString());
    s.ctx.save();
    AuditLogViewModel vm(QDate(2026, 3, 2));
    vm.reload(s.ctx);
    const QString path = s.dir.path(QStringLiteral("audit.csv"));
    // The CSV opens with the business name, then the header row. The missing amount and the empty
    // reference come out as empty fields.
    vm.exportCSV(s.env, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ama's Shop"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Time,Action,Cashier,Approved By,Amount,Reference,Reason,Details")));
    EXPECT_TRUE(text.contains(QStringLiteral("No Sale (drawer opened),Kofi,Ama,,,Change,")));
    const QString pdf = s.dir.path(QStringLiteral("audit.pdf"));
    vm.exportPDF(s.env, pdf);
    EXPECT_GT(QFile(pdf).size(), 0);
}
