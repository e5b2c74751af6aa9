/*
 * Checks the cash drawer settings model against a shared test settings store. Stored connection
 * and pin texts are read back as list indices, and the setters write those texts without leaving
 * unsaved changes. The test-drawer action goes through an injected opener, and the model turns the
 * opener's result into a section message.
 */
#include "ViewModels/CashDrawerSettingsModel.h"

#include "ViewModels/SettingsTestStore.h"

#include <gtest/gtest.h>

namespace {

using DrawerTestMessage = CashDrawerSettingsModel::Message;

const QString kDrawerSimulated = QStringLiteral("Simulated drawer \"opened\" — choose Through the receipt printer to open a real drawer.");
const QString kDrawerNoPrinter = QStringLiteral("Choose your receipt printer in Settings > Receipt first — the cash drawer opens through it.");

} // namespace

TEST(CashDrawerSettingsModel, StoredTextsReadAsTheirCases)
{
    SettingsTestStore s;
    CashDrawerSettingsModel m(s.ctx, *s.settings, {});
    EXPECT_TRUE(m.enabled());
    EXPECT_TRUE(m.openOnCashSale());
    struct Case {
        const char* connection;
        const char* pin;
        int connectionIndex;
        int pinIndex;
        bool pinRow;
    };
    // Only exact stored texts count: an empty text, a text in other letter case, or an unknown pin
    // such as "pin9" reads as index 0, and the pin row shows whenever the connection is
    // "receiptPrinter", whatever the pin.
    const Case cases[] = {
        {"simulated", "pin2", 0, 0, false},   {"receiptPrinter", "pin5", 1, 1, true}, {"", "", 0, 0, false},
        {"ReceiptPrinter", "PIN5", 0, 0, false}, {"receiptPrinter", "pin9", 1, 0, true},
    };
    for (const Case& c : cases) {
        s.settings->setCashDrawerConnectionRaw(QString::fromLatin1(c.connection));
        s.settings->setCashDrawerPinRaw(QString::fromLatin1(c.pin));
        EXPECT_EQ(m.connectionIndex(), c.connectionIndex) << c.connection;
        EXPECT_EQ(m.pinIndex(), c.pinIndex) << c.pin;
        EXPECT_EQ(m.showsPinRow(), c.pinRow) << c.connection;
    }
    // Saving first means the last check sees only the setters' writes; the loop left
    // "receiptPrinter" and "pin9" stored, so both setters do change the store, yet nothing stays
    // pending afterwards.
    s.ctx.save();
    m.setConnectionIndex(0);
    EXPECT_EQ(s.settings->cashDrawerConnectionRaw(), "simulated");
    m.setPinIndex(1);
    EXPECT_EQ(s.settings->cashDrawerPinRaw(), "pin5");
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST(CashDrawerSettingsModel, TestDrawerReportsInTheSection)
{
    SettingsTestStore s;
    std::optional<QString> failure;
    int openings = 0;
    // The opener calls finished at once with whatever failure is set, so each testDrawer call has
    // its message before it returns.
    CashDrawerSettingsModel m(s.ctx, *s.settings, [&](QObject*, const CashDrawerSettingsModel::Finished& finished) {
        ++openings;
        finished(failure);
    });

    m.testDrawer();
    // With the default connection and no failure the message is the simulated text with its flag
    // false; a failure reported by the opener sets the flag true.
    EXPECT_EQ(m.drawerMessage(), (DrawerTestMessage{kDrawerSimulated, false}));

    m.setConnectionIndex(1);
    EXPECT_FALSE(m.drawerMessage()); // a connection change takes the message away
    EXPECT_TRUE(m.showsPinRow());
    failure = kDrawerNoPrinter;
    m.testDrawer();
    EXPECT_EQ(m.drawerMessage(), (DrawerTestMessage{kDrawerNoPrinter, true}));

    failure.reset();
    m.testDrawer();
    EXPECT_EQ(m.drawerMessage(), (DrawerTestMessage{QStringLiteral("Open command sent. The drawer should have popped open."), false}));
    // The pin and the automatic opening leave the message.
    m.setPinIndex(1);
    m.setOpenOnCashSale(false);
    EXPECT_TRUE(m.drawerMessage());
    EXPECT_FALSE(s.settings->cashDrawerOpenOnCashSale());
    // Switching the drawer off takes it away; the pin stays stored when the simulated drawer is chosen.
    m.setEnabled(false);
    EXPECT_FALSE(m.drawerMessage());
    m.setEnabled(true);
    EXPECT_FALSE(m.drawerMessage());
    m.setConnectionIndex(0);
    EXPECT_FALSE(m.showsPinRow());
    EXPECT_EQ(s.settings->cashDrawerPinRaw(), "pin5");
    // Three openings means the opener ran for every test, the simulated one included.
    EXPECT_EQ(openings, 3);
    EXPECT_FALSE(s.ctx.hasChanges());

    // Without a service environment the test does nothing.
    CashDrawerSettingsModel none(s.ctx, *s.settings, {});
    none.testDrawer();
    EXPECT_FALSE(none.drawerMessage());
}
