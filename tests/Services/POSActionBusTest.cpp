/*
 * Checks POSActionBus, which holds the point-of-sale workspace flags, a requested section and the
 * callbacks for sale and backup commands. Flag and section setters emit their change signal only
 * when the value differs. Installing a callback signals every time, even when it is the same one.
 * The static run calls a callback only when one is installed.
 */
#include "Services/POSActionBus.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(POSActionBus, StartsEmptyAndFlagsSignalOnlyOnARealChange)
{
    POSActionBus bus;
    EXPECT_FALSE(bus.newSale());
    EXPECT_FALSE(bus.backUpNow());
    EXPECT_FALSE(bus.isPOSWorkspaceActive());
    EXPECT_FALSE(bus.showNewMarketSheet());
    EXPECT_FALSE(bus.requestedSection().has_value());

    QSignalSpy active(&bus, &POSActionBus::isPOSWorkspaceActiveChanged);
    QSignalSpy sheet(&bus, &POSActionBus::showNewMarketSheetChanged);
    QSignalSpy section(&bus, &POSActionBus::requestedSectionChanged);

    // Setting each value to what it already holds emits nothing.
    bus.setIsPOSWorkspaceActive(false);
    bus.setShowNewMarketSheet(false);
    bus.setRequestedSection(std::nullopt);
    EXPECT_EQ(active.count() + sheet.count() + section.count(), 0);

    bus.setIsPOSWorkspaceActive(true);
    bus.setIsPOSWorkspaceActive(true);
    bus.setShowNewMarketSheet(true);
    bus.setShowNewMarketSheet(true);
    bus.setRequestedSection(AppSection::settings);
    bus.setRequestedSection(AppSection::settings);
    bus.setRequestedSection(AppSection::reports);
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(sheet.count(), 1);
    // The section signals twice: once from none to settings, once from settings to reports. The
    // repeated settings is silent.
    EXPECT_EQ(section.count(), 2);
}

TEST(POSActionBus, InstallingACallbackAlwaysSignalsAndRunIgnoresMissingOnes)
{
    POSActionBus bus;
    QSignalSpy sale(&bus, &POSActionBus::saleCallbacksChanged);
    QSignalSpy backup(&bus, &POSActionBus::backupCallbacksChanged);
    int runs = 0;
    auto count = [&] { ++runs; };

    using Setter = void (POSActionBus::*)(POSActionBus::Callback);
    using Getter = const POSActionBus::Callback& (POSActionBus::*)() const;
    const std::pair<Setter, Getter> saleCommands[] = {
        {&POSActionBus::setNewSale, &POSActionBus::newSale},           {&POSActionBus::setFindProduct, &POSActionBus::findProduct},
        {&POSActionBus::setCompleteSale, &POSActionBus::completeSale}, {&POSActionBus::setHoldSale, &POSActionBus::holdSale},
        {&POSActionBus::setPrintReceipt, &POSActionBus::printReceipt}, {&POSActionBus::setRecallSale, &POSActionBus::recallSale},
    };
    for (auto [set, get] : saleCommands) {
        // run on an uninstalled callback does nothing and does not throw. The count stays
        // unchanged.
        POSActionBus::run((bus.*get)());  // not installed: nothing happens
        (bus.*set)(count);
        (bus.*set)(count);
        POSActionBus::run((bus.*get)());
    }
    // Each of the six commands is installed twice, and each install signals, giving 12. Each is
    // run once after being installed, giving 6 runs.
    EXPECT_EQ(sale.count(), 12);
    EXPECT_EQ(runs, 6);

    bus.setBackUpNow(count);
    bus.setRestoreFromBackup(count);
    POSActionBus::run(bus.backUpNow());
    POSActionBus::run(bus.restoreFromBackup());
    // Both backup commands share backupCallbacksChanged and leave the sale signal alone. Two more
    // runs bring the count to 8.
    EXPECT_EQ(backup.count(), 2);
    EXPECT_EQ(runs, 8);

    // Leaving the workspace keeps its handlers installed.
    bus.setIsPOSWorkspaceActive(true);
    bus.setIsPOSWorkspaceActive(false);
    EXPECT_TRUE(bus.newSale());
}
