#pragma once

// The till's screen tests start from here: a checkout store with an open till whose outside
// effects (messages, cash drawer, printers, receipt printer) are fakes, the action bus and the
// till's view model, all wired into the store's environment.

#include "Components/ScanBurstDetector.h"
#include "Services/CheckoutTestStore.h"
#include "Services/POSActionBus.h"
#include "ViewModels/POSViewModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/ScreenTestSupport.h"

#include <memory>

struct TillFakes {
    CheckoutTestStore s;
    FakeMessagePresenter presenter;
    FakeCashDrawer drawer;
    FakePrinterDirectory printers;
    FakeReceiptPrinter receiptPrinter;
    POSActionBus bus;
    POSViewModel vm{s.session};

    TillFakes()
    {
        s.env.setMessagePresenter(&presenter);
        s.env.setCashDrawer(&drawer);
        s.env.setPrinterDirectory(&printers);
        s.env.setReceiptPrinter(&receiptPrinter);
        s.env.setActionBus(&bus);
    }

    void settle() { ScreenTest::settle(s.ctx); }

    // A test's keys come all at once, as fast as a scanner's; timed by this clock they come 150 ms
    // apart, as a person types, and the till's sheets take them as typed there.
    static ScanBurstDetector::Clock keysByHand()
    {
        auto now = std::make_shared<qint64>(0);
        return [now] { return *now += 150; };
    }
};
