/*
 * Runs one case per kind of record whose reads the test store is told to fail, and checks that the
 * code reading it falls back to an empty result and logs exactly one line. Each case builds a
 * fresh CheckoutTestStore and turns on failReadsOf for the case's descriptor. It then starts
 * LogCapture and calls the reader. The expected line is the case's template with %1 filled by the
 * store's own error text, which names the record kind that failed.
 */
#include "Models/AuditEntry.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Sale.h"
#include "Services/ApprovalService.h"
#include "Services/CheckoutTestStore.h"
#include "Services/LoyaltyService.h"
#include "Services/TillService.h"
#include "ViewModels/AuditLogViewModel.h"
#include "ViewModels/SalesHistoryViewModel.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

// A read that falls back to showing less says so in its layer's log, with the store's message:
// the failure is never lost, and the value the screen goes on with is none, not a guess.
TEST(FallingBackReads, EachFallbackIsWrittenToItsLayersLog)
{
    // One row of the table: a label for SCOPED_TRACE, the descriptor whose reads fail, the read to
    // run, and the log line it must write with %1 left open for the store's message.
    struct Case {
        const char* what;
        const EntityDescriptor& failing;
        std::function<bool(CheckoutTestStore&)> fallsBack;  // true when nothing was read
        QString line;
    };
    // A fixed day handed to the two view models that take one, captured by value in their lambdas.
    const QDate today(2026, 3, 2);
    const std::vector<Case> cases{
        {"points history", LoyaltyEntry::entityDescriptor(),
         [](CheckoutTestStore& s) { return LoyaltyService(s.ctx).history(*s.customer(QStringLiteral("Kofi"), 10)).empty(); },
         QStringLiteral("dravik.services: The points history of Kofi could not be read: %1")},
        {"administrators who may approve", User::entityDescriptor(),
         [](CheckoutTestStore& s) { return s.env.approvalService().adminsWithPin().empty(); },
         QStringLiteral("dravik.services: The administrators with a PIN could not be read: %1")},
        {"the open till shift", TillShift::entityDescriptor(),
         [](CheckoutTestStore& s) { return s.env.tillService().currentOpenShift() == nullptr; },
         QStringLiteral("dravik.services: The open till shift could not be read: %1")},
        {"sales history", Sale::entityDescriptor(),
         [today](CheckoutTestStore& s) {
             SalesHistoryViewModel vm(today, s.session);
             vm.reload(s.ctx);
             return vm.visibleSales().empty();
         },
         QStringLiteral("dravik.viewmodels: The sales of the chosen days could not be read: %1")},
        {"audit log", AuditEntry::entityDescriptor(),
         [today](CheckoutTestStore& s) {
             AuditLogViewModel vm(today);
             vm.reload(s.ctx);
             return vm.rows().empty();
         },
         QStringLiteral("dravik.viewmodels: The audit log could not be read: %1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store for each case keeps one case's failing reads from reaching the next.
        CheckoutTestStore s;
        s.ctx.failReadsOf(&c.failing);
        // The capture starts after the store is set up, so the lines compared are the ones written
        // while the read runs.
        LogCapture log;
        EXPECT_TRUE(c.fallsBack(s));
        const QString storeError = QStringLiteral("The store could not read %1 records: a test made the read fail.").arg(c.failing.name);
        // Exactly one line is expected: a read that logged twice, or logged under the other
        // layer's prefix, fails here.
        EXPECT_EQ(log.lines(), QStringList{c.line.arg(storeError)});
    }
}
