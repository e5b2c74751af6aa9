/*
 * Tests the configurable cash drawer against fake printer-directory and print-transport objects,
 * with a fixed clock so every opening time is known. DrawerFixture gives the drawer a settings
 * getter that returns null when hasSettings is false, and it lists two printers by queue and
 * display name. It also turns any DravikError from an opening into its message. The tests check
 * the simulated drawer and printer kick paths, the pin byte sent, and the wording of each refusal.
 * They also check that settings are read at every opening, and that prepareOpening checks at once
 * while the returned job does the lookup and sending later.
 */
#include "Models/AppSettings.h"
#include "Services/CashDrawerError.h"
#include "Services/CashDrawerSettings.h"
#include "Services/ConfigurableCashDrawer.h"
#include "Services/ReceiptHardwareError.h"
#include "Services/SimulatedCashDrawerService.h"
#include "support/FakeOutsideEffects.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct DrawerFixture {
    // Openings are stamped with this clock's time; advanceSeconds moves it between openings.
    FixedClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>();
    bool hasSettings = true;
    FakePrinterDirectory directory;
    FakeRawPrintTransport transport;
    // The lambda reads hasSettings and settings on each call, so changing either after
    // construction changes what the next opening sees; it captures this, so the fixture must stay
    // where it was built.
    ConfigurableCashDrawer drawer{[this] { return hasSettings ? settings.get() : nullptr; }, directory, transport};

    DrawerFixture()
    {
        // Each entry pairs a queue name with the name people see; the drawer must be given the
        // queue.
        directory.printers = {{QStringLiteral("Thermal"), QStringLiteral("Thermal receipt printer (80mm)")},
                              {QStringLiteral("Office"), QStringLiteral("Office Laser")}};
    }
    void throughPrinter(const QString& queue = QStringLiteral("Thermal"))
    {
        // Routes the drawer through the receipt printer; an empty queue stands for no printer
        // chosen.
        settings->setCashDrawerConnectionRaw(QStringLiteral("receiptPrinter"));
        settings->setReceiptPrinterQueue(queue);
    }
    // The message of the opening's failure; empty when it opened.
    QString openMessage()
    {
        // Only a DravikError is turned into text; any other exception leaves the test as it is.
        try {
            drawer.openDrawer();
            return QString();
        } catch (const DravikError& e) {
            return e.message();
        }
    }
};

const QString kDrawerNotConfigured = QStringLiteral("No cash drawer is configured. Check Settings.");

} // namespace

TEST(CashDrawer, AFreshStoreOpensTheSimulatedDrawer)
{
    DrawerFixture f;
    EXPECT_FALSE(f.drawer.lastOpenedAt().has_value());
    EXPECT_EQ(f.openMessage(), QString());
    // A fresh AppSettings opens the simulated drawer: it is stamped now, no printers are asked for
    // and no job is sent.
    EXPECT_EQ(f.drawer.lastOpenedAt(), Clock::now());
    EXPECT_EQ(f.directory.calls, 0);
    EXPECT_TRUE(f.transport.jobs.empty());

    // The simulated service on its own also stamps the clock's time.
    SimulatedCashDrawerService simulated;
    simulated.openDrawer();
    EXPECT_EQ(simulated.lastOpenedAt(), Clock::now());
}

TEST(CashDrawer, KicksThroughTheReceiptPrinterQueueWithThePinByte)
{
    struct Case {
        const char* pin;
        char m;
    };
    // pin2 sends 0 and pin5 sends 1 as the third byte of the kick; the bytes around it stay the
    // same.
    for (const Case& c : {Case{"pin2", 0}, Case{"pin5", 1}}) {
        DrawerFixture f;
        f.throughPrinter();
        f.settings->setCashDrawerPinRaw(QString::fromLatin1(c.pin));
        EXPECT_EQ(f.openMessage(), QString());
        ASSERT_EQ(f.transport.jobs.size(), 1u);
        EXPECT_EQ(f.transport.jobs[0].queue, QStringLiteral("Thermal"));
        EXPECT_EQ(f.transport.jobs[0].bytes, QByteArray("\x1b\x70", 2) + QByteArray(1, c.m) + QByteArray("\x19\xfa", 2));
        EXPECT_EQ(f.drawer.lastOpenedAt(), Clock::now());
    }
}

TEST(CashDrawer, RefusalsInOrderLeaveTheLastOpeningAlone)
{
    struct Case {
        const char* what;
        std::function<void(DrawerFixture&)> set;
        QString message;
        bool asksForPrinters;
    };
    // asksForPrinters marks the cases that are refused only after the printer directory has been
    // asked; the rest fail on settings alone.
    const QString notFound = QStringLiteral("The receipt printer \"Thermal receipt printer (80mm)\" isn't connected to this computer. "
                                            "Check it's switched on and plugged in, or choose it again in Settings > Receipt.");
    const std::vector<Case> cases{
        {"no settings record", [](DrawerFixture& f) { f.hasSettings = false; }, kDrawerNotConfigured, false},
        {"switched off, even through the printer",
         [](DrawerFixture& f) {
             f.throughPrinter();
             // Switching the drawer off wins even when a printer queue is set.
             f.settings->setCashDrawerEnabled(false);
         },
         kDrawerNotConfigured, false},
        {"no printer chosen", [](DrawerFixture& f) { f.throughPrinter(QString()); },
         QStringLiteral("Choose your receipt printer in Settings > Receipt first — the cash drawer opens through it."), false},
        // The queue is what counts, not the name people see.
        {"display name instead of queue", [](DrawerFixture& f) { f.throughPrinter(QStringLiteral("Thermal receipt printer (80mm)")); },
         notFound, true},
        {"transport refuses",
         [](DrawerFixture& f) {
             f.throughPrinter();
             f.transport.failWith = QStringLiteral("lp: Unable to connect");
         },
         QStringLiteral("The printer didn't accept the command: lp: Unable to connect"), true},
        // Unknown settings open nothing rather than report an opening that never happened.
        {"unknown connection", [](DrawerFixture& f) { f.settings->setCashDrawerConnectionRaw(QStringLiteral("ReceiptPrinter")); },
         kDrawerNotConfigured, false},
        {"empty connection", [](DrawerFixture& f) { f.settings->setCashDrawerConnectionRaw(QString()); }, kDrawerNotConfigured, false},
        // Found out before the printing system is asked.
        {"unknown pin",
         [](DrawerFixture& f) {
             f.throughPrinter();
             // PIN5 differs from pin5 only in case and is still refused.
             f.settings->setCashDrawerPinRaw(QStringLiteral("PIN5"));
         },
         kDrawerNotConfigured, false},
        {"empty pin",
         [](DrawerFixture& f) {
             f.throughPrinter();
             f.settings->setCashDrawerPinRaw(QString());
         },
         kDrawerNotConfigured, false},
        {"the printing system does not answer",
         [](DrawerFixture& f) {
             f.throughPrinter();
             // The directory's own message is passed through unchanged.
             f.directory.failWith = QStringLiteral("The printing system didn't answer within 15 seconds.");
         },
         QStringLiteral("The printing system didn't answer within 15 seconds."), true},
        // The kick waits in a paused queue: the drawer did not open.
        {"queue paused",
         [](DrawerFixture& f) {
             f.throughPrinter();
             // This is the one refusal that still records a job, which the jobs check below allows
             // for.
             f.transport.pausedAs = QStringLiteral("Thermal receipt printer (80mm)");
         },
         QStringLiteral("The printer Thermal receipt printer (80mm) is paused, so the drawer's open command is waiting in its queue."), true},
    };
    for (const Case& c : cases) {
        DrawerFixture f;
        c.set(f);
        EXPECT_EQ(f.openMessage(), c.message) << c.what;
        // Every refusal leaves lastOpenedAt empty.
        EXPECT_FALSE(f.drawer.lastOpenedAt().has_value()) << c.what;
        EXPECT_EQ(f.directory.calls > 0, c.asksForPrinters) << c.what;
        EXPECT_EQ(f.transport.jobs.size(), f.transport.pausedAs ? 1u : 0u) << c.what;
    }
}

TEST(CashDrawer, SettingsAreReadAtEveryOpening)
{
    DrawerFixture f;
    EXPECT_EQ(f.openMessage(), QString());
    // The first opening, at 09:00, uses the simulated drawer.
    const QDateTime first = *f.drawer.lastOpenedAt();
    f.clock.advanceSeconds(60);
    f.settings->setCashDrawerEnabled(false);
    // Switching the drawer off a minute later gives the not-configured message and keeps the first
    // opening time.
    EXPECT_EQ(f.openMessage(), kDrawerNotConfigured);
    EXPECT_EQ(f.drawer.lastOpenedAt(), first);
    f.settings->setCashDrawerEnabled(true);
    f.throughPrinter();
    EXPECT_EQ(f.openMessage(), QString());
    // Switched back on and routed to the printer, the next opening is stamped a minute after the
    // first and sends one job.
    EXPECT_EQ(f.drawer.lastOpenedAt(), first.addSecs(60));
    EXPECT_EQ(f.transport.jobs.size(), 1u);
}

TEST(CashDrawer, StoredTexts)
{
    // Every pin and connection survives a round trip through its stored text; unknown text such as
    // pin3 gives no value.
    for (DrawerPin p : CashDrawerSettings::allPins())
        EXPECT_EQ(CashDrawerSettings::pin(CashDrawerSettings::rawValue(p)), p);
    for (CashDrawerConnection c : CashDrawerSettings::allConnections())
        EXPECT_EQ(CashDrawerSettings::connection(CashDrawerSettings::rawValue(c)), c);
    EXPECT_EQ(CashDrawerSettings::rawValue(CashDrawerConnection::receiptPrinter), QStringLiteral("receiptPrinter"));
    EXPECT_EQ(CashDrawerSettings::rawValue(DrawerPin::pin5), QStringLiteral("pin5"));
    EXPECT_FALSE(CashDrawerSettings::pin(QStringLiteral("pin3")).has_value());
}

TEST(CashDrawer, TheChecksComeAtOnceAndTheKickLooksThePrinterUpWhereItRuns)
{
    DrawerFixture f;
    f.throughPrinter();
    // The returned DeviceJob is a callable; the printer lookup, the sending and the time stamp
    // happen only when it is called.
    const DeviceJob kick = f.drawer.prepareOpening();
    // Settings checked here; the printing system is not asked, nothing sent, nothing opened yet.
    EXPECT_EQ(f.directory.calls, 0);
    EXPECT_TRUE(f.transport.jobs.empty());
    EXPECT_FALSE(f.drawer.lastOpenedAt().has_value());
    // The kick looks the printer up where it runs, away from the window's thread.
    kick();
    EXPECT_EQ(f.directory.calls, 1);
    ASSERT_EQ(f.transport.jobs.size(), 1u);
    EXPECT_EQ(f.transport.jobs[0].queue, QStringLiteral("Thermal"));
    EXPECT_EQ(f.drawer.lastOpenedAt(), Clock::now());

    // A kick the printer refuses throws when it runs and leaves the last opening as it was.
    DrawerFixture refused;
    refused.throughPrinter();
    refused.transport.failWith = QStringLiteral("lp: Unable to connect");
    const DeviceJob failing = refused.drawer.prepareOpening();
    EXPECT_THROW(failing(), DravikError);
    EXPECT_FALSE(refused.drawer.lastOpenedAt().has_value());

    // A check that fails throws at once, with no kick to run.
    DrawerFixture unset;
    unset.throughPrinter(QString());
    // An empty queue is the no-printer-chosen refusal, raised inside prepareOpening itself.
    EXPECT_THROW((void)unset.drawer.prepareOpening(), DravikError);
}
