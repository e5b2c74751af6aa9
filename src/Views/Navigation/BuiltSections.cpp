/*
 * Fills the factory tables that the navigation uses to build each section's screen, the New Market
 * sheet and three settings panes. Plain screens are registered with SectionScreens::registerScreen
 * and receive the environment, session and action bus. The POS workspace and appointments use
 * registerCartScreen instead, whose factories also get the navigation's POSViewModel. Settings
 * panes go through SettingsView::registerSection and receive the AppSettings being edited and a
 * parent widget. This function builds nothing itself; it only hands over lambdas.
 */
#include "Views/Navigation/BuiltSections.h"

#include "Services/AppEnvironment.h"
#include "Services/POSActionBus.h"
#include "ViewModels/POSViewModel.h"
#include "Views/Appointments/AppointmentsView.h"
#include "Views/Audit/AuditLogView.h"
#include "Views/Customers/CustomersView.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/Inventory/InventoryView.h"
#include "Views/Navigation/RootView.h"
#include "Views/Navigation/SectionScreens.h"
#include "Views/POS/POSWorkspaceView.h"
#include "Views/Products/ProductsView.h"
#include "Views/PurchaseOrders/PurchaseOrdersView.h"
#include "Views/Settings/AccountingSettingsSection.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Staff/StaffView.h"
#include "Views/Stores/BackupSettingsSection.h"
#include "Views/Stores/NewMarketSheet.h"
#include "Views/Stores/StoresSettingsSection.h"
#include "Views/Reports/ReportsView.h"
#include "Views/Sales/RefundView.h"
#include "Views/Sales/SalesHistoryView.h"
#include "Views/Suppliers/SuppliersView.h"
#include "Views/Till/TillManagementView.h"

// One line per built screen, e.g.
//   SectionScreens::registerScreen(AppSection::products, [](AppEnvironment& e, SessionStore& s, POSActionBus& b) {
//       return new ProductsView(e, s, b); });
void registerBuiltSections()
{
    // Each factory adapts the shared arguments to its view's constructor. It passes an address
    // where the view takes a pointer and a reference where it takes one, and leaves unused
    // arguments unnamed.
    SectionScreens::registerScreen(AppSection::inventory, [](AppEnvironment& e, SessionStore& s, POSActionBus&) { return new InventoryView(&e, s); });
    SectionScreens::registerScreen(AppSection::products, [](AppEnvironment& e, SessionStore& s, POSActionBus&) { return new ProductsView(e, &s); });
    SectionScreens::registerScreen(AppSection::purchaseOrders,
                                   [](AppEnvironment& e, SessionStore& s, POSActionBus&) { return new PurchaseOrdersView(&e, s); });
    SectionScreens::registerScreen(AppSection::reports, [](AppEnvironment& e, SessionStore& s, POSActionBus&) { return new ReportsView(&e, &s); });
    SectionScreens::registerScreen(AppSection::dashboard, [](AppEnvironment& e, SessionStore& s, POSActionBus&) { return new DashboardView(&e, &s); });
    SectionScreens::registerScreen(AppSection::suppliers, [](AppEnvironment& e, SessionStore&, POSActionBus&) { return new SuppliersView(&e); });
    // RootView builds the New Market sheet through this factory from the environment and a parent
    // widget; unlike the section factories, it gets no session or bus.
    RootView::setNewMarketSheetFactory([](AppEnvironment& e, QWidget* parent) { return new NewMarketSheet(e, parent); });
    // Settings is the only screen registered through registerScreen that uses the action bus, and
    // it takes the bus as a pointer.
    SectionScreens::registerScreen(AppSection::settings, [](AppEnvironment& e, SessionStore& s, POSActionBus& b) { return new SettingsView(e, s, &b); });
    SectionScreens::registerScreen(AppSection::till, [](AppEnvironment& e, SessionStore& s, POSActionBus&) { return new TillManagementView(&e, s); });
    SectionScreens::registerScreen(AppSection::customers, [](AppEnvironment& e, SessionStore& s, POSActionBus&) { return new CustomersView(&e, &s); });
    SectionScreens::registerCartScreen(AppSection::pos, [](AppEnvironment& e, SessionStore& s, POSActionBus& b, POSViewModel& vm) {
        return new POSWorkspaceView(e, s, b, vm);
    });
    SectionScreens::registerScreen(AppSection::auditLog, [](AppEnvironment& e, SessionStore&, POSActionBus&) { return new AuditLogView(&e); });
    // Ring Up fills the navigation's own cart, then shows the till whatever the outcome: a refusal
    // is the till's message.
    SectionScreens::registerCartScreen(AppSection::appointments, [](AppEnvironment& e, SessionStore&, POSActionBus& b, POSViewModel& pos) {
        // The ring-up callback keeps references to the environment, bus and cart view model given
        // to the factory, so all three must outlive the AppointmentsView.
        return new AppointmentsView(&e, [&e, &b, &pos](Appointment& a) {
            pos.ringUp(a, e);
            b.setRequestedSection(AppSection::pos);
        });
    });
    SectionScreens::registerScreen(AppSection::staff, [](AppEnvironment& e, SessionStore&, POSActionBus&) { return new StaffView(&e); });
    // Settings pane factories also receive an optional bus pointer and the AppSettings being
    // edited. The accounting and backup panes get those settings, while the stores pane gets only
    // the environment and its parent.
    SettingsView::registerSection(SettingsView::Slot::accounting, [](AppEnvironment& e, SessionStore&, POSActionBus*, AppSettings& s, QWidget* p) { return new AccountingSettingsSection(e, s, p); });
    SectionScreens::registerScreen(AppSection::refunds, [](AppEnvironment& e, SessionStore& s, POSActionBus&) { return new RefundView(&e, s); });
    SectionScreens::registerScreen(AppSection::salesHistory,
                                   [](AppEnvironment& e, SessionStore& s, POSActionBus&) { return new SalesHistoryView(&e, s); });
    SettingsView::registerSection(SettingsView::Slot::backup, [](AppEnvironment& e, SessionStore&, POSActionBus*, AppSettings& s, QWidget* p) { return new BackupSettingsSection(e, s, p); });
    SettingsView::registerSection(SettingsView::Slot::stores, [](AppEnvironment& e, SessionStore&, POSActionBus*, AppSettings&, QWidget* p) { return new StoresSettingsSection(e, p); });
}
