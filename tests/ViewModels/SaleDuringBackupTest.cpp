#include "Models/Product.h"
#include "Models/Sale.h"
#include "Services/BackupTestStore.h"
#include "Services/CheckoutTestStore.h"
#include "Services/StoreBackupService.h"
#include "Utilities/Clock.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/FaultyFileIO.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

// A sale completed while a backup copies the store: the backup's snapshot holds the file, so the
// sale's save waits for it up to the busy time-out and then gives up. The cashier reads why,
// nothing of the sale is in the store or in memory, and the cart is still there to try again.
TEST(SaleDuringBackup, TheCashierIsToldTheStoreIsBusyAndNothingOfTheSaleIsSaved)
{
    CheckoutTestStore s;
    FakeCashDrawer drawer;
    FakePrinterDirectory printers;
    FakeReceiptPrinter receiptPrinter;
    s.env.setCashDrawer(&drawer);
    s.env.setPrinterDirectory(&printers);
    s.env.setReceiptPrinter(&receiptPrinter);
    POSViewModel vm{s.session};
    POSWorkspaceModel workspace{vm, s.session, &s.env};
    Product* rice = s.product(QStringLiteral("Rice"), 10);
    vm.addToCart(rice);
    vm.addToCart(rice);
    const Cart cart = vm.cart();
    const std::vector<PaymentInput> payment{CheckoutTestStore::card(20)};
    const auto storeBefore = dumpStoreTables(s.dir.path());
    // Not the five seconds the till waits.
    ASSERT_EQ(sqlite3_busy_timeout(s.container->database(), 20), SQLITE_OK);

    PrivateTempPath temp;
    QTemporaryDir backups;
    FaultyFileIO io;
    // The snapshot's first write: SQLite is copying the store into it, holding the store to read.
    std::optional<bool> completedMeanwhile;
    std::map<QString, std::vector<QStringList>> storeMeanwhile;
    io.beforeOperation = [&](qint64, FaultyFileIO::Op op) {
        if (completedMeanwhile || op != FaultyFileIO::Op::write)
            return;
        completedMeanwhile = workspace.completeSale(payment);
        storeMeanwhile = dumpStoreTables(s.dir.path());
    };
    StoreBackupService::Source source;
    source.context = &s.ctx;
    source.storeFile = s.dir.path();
    source.storeName = QStringLiteral("Shop");
    const QString backup = StoreBackupService::createBackup(source, backups.path(), Clock::now(), io);
    EXPECT_FALSE(backup.isEmpty());

    ASSERT_TRUE(completedMeanwhile.has_value());
    EXPECT_FALSE(*completedMeanwhile);
    ASSERT_TRUE(vm.errorMessage().has_value());
    EXPECT_EQ(*vm.errorMessage(), QStringLiteral("The store is busy with a backup, so nothing was saved. Try again in a moment."));
    EXPECT_EQ(vm.cart(), cart);
    EXPECT_EQ(vm.lastCompletedSale(), nullptr);
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
    EXPECT_FALSE(s.ctx.hasChanges());
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 100);
    EXPECT_EQ(storeMeanwhile, storeBefore);
    EXPECT_EQ(dumpStoreTables(s.dir.path()), storeBefore);

    // The backup done, the same sale goes through.
    EXPECT_TRUE(workspace.completeSale(payment));
    EXPECT_EQ(s.ctx.count<Sale>(), 1);
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 98);
}
