// Every sheet and dialog of the application, opened over the application's own window as a person
// opens it, at the window sizes a shop uses (the default 1280×800 and the smallest, 1100×720): it
// stands centred over the window's content and inside it with its buttons in view, and as each of
// its modes, messages and optional lines is shown in turn, no button or field moves.
#include "App/AppWindowShell.h"
#include "App/DesktopPlatformServices.h"
#include "App/PrinterChoiceDialog.h"
#include "Components/MessageLabel.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/Staff.h"
#include "Models/Supplier.h"
#include "Models/TillShift.h"
#include "Services/AuthService.h"
#include "Services/PurchaseOrderService.h"
#include "Services/SalesService.h"
#include "Services/TaskRunner.h"
#include "Utilities/Clock.h"
#include "ViewModels/CustomersViewModel.h"
#include "ViewModels/InventoryViewModel.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/ProductsScreenModel.h"
#include "ViewModels/PurchaseOrdersViewModel.h"
#include "ViewModels/SalesHistoryViewModel.h"
#include "Views/Customers/CustomersView.h"
#include "Views/Inventory/InventoryView.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/POS/POSWorkspaceView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/Products/ProductEditorView.h"
#include "Views/Products/ProductsView.h"
#include "Views/PurchaseOrders/PurchaseOrderDetailView.h"
#include "Views/PurchaseOrders/PurchaseOrdersView.h"
#include "Views/Sales/SalesHistoryView.h"
#include "support/FakeBackupPlatform.h"
#include "support/FakeOutsideEffects.h"
#include "support/HeldTaskRunner.h"
#include "support/LayoutCheck.h"
#include "support/ScreenTestSupport.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>

// The application signed in as an administrator over a store with what each sheet shows: a till
// open with a sale in it, a sale from a till closed since, customers with points and with a debt,
// a booked stylist, a draft and a sent purchase order, a cashier and an administrator's PIN.
struct SheetWalkShell : AppWindowShell {
    // These fakes are handed to the application's environment in the constructor. Alerts, receipt
    // printing and message hand-over therefore go to them instead of to the desktop.
    FakeBackupPlatform alerts;
    // The task runner is installed only by the import-progress case. Work queued there waits, so
    // the progress dialog is still open when it is inspected.
    HeldTaskRunner heldTasks;
    // The receipt case's steps set and then reset printFailsWith, so one receipt sheet shows first
    // its error label and then its status label.
    FakeReceiptPrinter receiptPrinter;
    FakeMessageHandOver handOver;
    // These are set by fill from the records it creates, and read by the cases' open functions and
    // steps.
    User* admin = nullptr;
    User* cashier = nullptr;
    // loyal has 640 points and an email address. owing allows credit up to 2000 and is left with a
    // debt by fill's on-account sale.
    Customer* loyal = nullptr;
    Customer* owing = nullptr;
    Product* rice = nullptr;
    Product* looseSugar = nullptr;
    // sale is the cash sale with loyal as its customer. The receipt, send-receipt and void cases
    // open it, and the refund approval case types its invoice number.
    Sale* sale = nullptr;
    PurchaseOrder* draft = nullptr;
    PurchaseOrder* sent = nullptr;
    // The print dialog's question to the printing system, answered when a step says so.
    PrinterLookups::Listed printerAnswer;

    // The fakes are registered before fill and before the window is shown. Everything fill creates
    // and everything shown afterwards then uses them. showSignedIn comes last, so the window opens
    // at the parameter's size with the administrator signed in.
    explicit SheetWalkShell(QSize size)
    {
        AppEnvironment& env = app->environment();
        env.setAlertPresenter(&alerts);
        env.setReceiptPrinter(&receiptPrinter);
        env.setMessageHandOver(&handOver);
        fill(env);
        showSignedIn(admin, size);
    }
    // The application goes before the fakes it uses.
    ~SheetWalkShell() { app.reset(); }

    // fill builds the whole store for every case: approval settings, two users, three inventory
    // products and one service, a stylist, two customers, an open till shift, two completed sales,
    // a held sale, a booking, a draft and a sent purchase order, and the administrator's PIN.
    void fill(AppEnvironment& env)
    {
        ModelContext& ctx = env.modelContext();
        AppSettings* settings = env.loadOrCreateSettings();
        // A cashier's refunds and redeemed points wait for an administrator.
        settings->setApproveRefunds(true);
        settings->setApproveRedeemPoints(true);
        admin = ctx.create<User>(QStringLiteral("Ama Mensah"), QStringLiteral("ama"), QStringLiteral("h"), QStringLiteral("s"), UserRole::admin);
        cashier = ctx.create<User>(QStringLiteral("Kofi Boateng"), QStringLiteral("kofi"), QStringLiteral("h"), QStringLiteral("s"), UserRole::cashier);
        // The product helper always sets the cost at half the price; the rice at 120, for example,
        // costs 60.
        const auto product = [&](const QString& sku, const QString& name, double price, SellingUnit unit) {
            return ctx.create<Product>(sku, QString(), name, nullptr, price / 2, price, 0.0, 40.0, 5.0, QString(), true, ProductType::inventory, unit);
        };
        rice = product(QStringLiteral("SKU-RICE"), QStringLiteral("Royal Aroma Jasmine Rice 5kg"), 120, SellingUnit::each);
        Product* cola = product(QStringLiteral("SKU-COLA"), QStringLiteral("Coca-Cola 500ml"), 7.5, SellingUnit::each);
        looseSugar = product(QStringLiteral("SKU-SUGAR"), QStringLiteral("Loose Brown Sugar"), 14, SellingUnit::kg);
        // The haircut is a service product that asks for staff. It is used only for the booking
        // that the new-appointment case clashes with.
        auto* haircut = ctx.create<Product>(QStringLiteral("SVC-1"), QString(), QStringLiteral("Haircut and Beard Trim"), nullptr, 0.0, 40.0, 0.0,
                                            0.0, 0.0, QString(), true, ProductType::service, SellingUnit::each);
        haircut->setAskForStaff(true);
        auto* esi = ctx.create<StaffMember>(QStringLiteral("Esi Owusu"), QString(), 0.1, true);
        loyal = ctx.create<Customer>(QStringLiteral("Abena Owusu-Ansah"), QStringLiteral("0201234567"), QStringLiteral("abena@example.com"),
                                     QString(), qint64(640));
        owing = ctx.create<Customer>(QStringLiteral("Kwame Asante"), QStringLiteral("0244000000"), QString(), QString(), qint64(0));
        owing->setAllowCredit(true);
        owing->setCreditLimit(2000);
        // The shift is saved and then made current before the checkouts, which are charged to it.
        // Later, the void and receive-payment steps set the current shift to null.
        TillShift* shift = ctx.create<TillShift>(admin, 200.0);
        ctx.save();
        app->session().setSettings(settings);
        app->session().setCurrentTillShift(shift);
        Cart cart;
        cart.addOrIncrement(rice, 1);
        cart.addOrIncrement(cola, 4);
        cart.setCustomer(loyal);
        // The rice at 120 plus four colas at 7.5 comes to 150, which is tendered in cash exactly.
        sale = env.salesService().checkout(cart, {{PaymentMethodType::cash, 150, 150, QString()}}, admin, shift, settings);
        Cart onAccount;
        onAccount.addOrIncrement(cola, 3);
        onAccount.setCustomer(owing);
        // Three colas at 7.5 make 22.5, charged on account with nothing tendered. This gives owing
        // the debt the receive-payment case works on.
        env.salesService().checkout(onAccount, {{PaymentMethodType::onAccount, 22.5, 0, QString()}}, admin, shift, settings);
        Cart held;
        held.addOrIncrement(rice, 2);
        // The held sale gives the held-sales sheet a row to list.
        env.salesService().hold(held, admin, QStringLiteral("Collecting after work"));
        // Esi is booked at the time a new appointment proposes.
        auto* booked = ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), qint64(30));
        booked->setServiceID(haircut->id());
        booked->setServiceName(haircut->name());
        booked->setStaffID(esi->id());
        booked->setStaffName(esi->name());
        booked->setCustomerName(owing->name());
        // A draft order with its supplier and lines, and one sent and awaiting its delivery.
        auto* supplier = ctx.create<Supplier>(QStringLiteral("Accra Wholesale & Sons"), QString(), QStringLiteral("orders@accrawholesale.com"),
                                              QString(), QString(), true);
        PurchaseOrderService& orders = env.purchaseOrderService();
        // The draft stays a draft for the email-order case. The sent order is marked sent so that
        // it can be received, and its 25.5 line of sugar is the second line whose arrived quantity
        // the receive-delivery case edits.
        draft = orders.createOrder(admin);
        orders.setSupplier(supplier, *draft);
        orders.addLine(*draft, *rice, 10, 60, true);
        orders.addLine(*draft, *cola, 48, 3.5, true);
        sent = orders.createOrder(admin);
        orders.setSupplier(supplier, *sent);
        orders.addLine(*sent, *rice, 10, 60, true);
        orders.addLine(*sent, *looseSugar, 25.5, 7, true);
        orders.markSent(*sent);
        // A second save is made, after the orders and their lines have been added.
        ctx.save();
        // The approval sheets check against this PIN, and the walk's approval steps deliberately
        // type a different one.
        env.authService().setPin(QStringLiteral("1234"), *admin);
    }

    QMainWindow& window() const { return app->window(); }
    template <class T = QWidget> T* find(const char* name) const { return window().findChild<T*>(QString::fromLatin1(name)); }

    // The screen is returned as a plain widget; callers cast it to the view type they expect and
    // get null if it is another type.
    QWidget* open(AppSection section)
    {
        navigation()->select(section);
        settle();
        return navigation()->currentScreen();
    }

    // Clicks a button of the window (or of a sheet in it) by its name, then lets the screens settle.
    void click(QWidget* root, const char* button)
    {
        // A missing root or button makes the click do nothing. The step then fails on the part it
        // expected to be shown, not here.
        auto* b = root ? root->findChild<QAbstractButton*>(QString::fromLatin1(button)) : nullptr;
        if (!b)
            return;
        b->click();
        settle();
    }
    // The sheet of that name now open over the window.
    QWidget* sheet(const char* name) const
    {
        // Sheets are searched among top-level widgets because they open as windows of their own.
        // Only visible ones count, and the first match is returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QString::fromLatin1(name))
                return w;
        return nullptr;
    }
    // The dialog of that kind now open over the window.
    template <class T> T* sheetOf() const
    {
        // This finds dialogs by type when their object name is not set by the application, as for
        // the colour dialog.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // The sheet a button of a section's screen opens for the record chosen in its list.
    template <class Screen> QWidget* sheetFor(AppSection section, const QUuid& id, const char* button, const char* name)
    {
        // The screen is held in a QPointer because selecting and settling turn the event loop; a
        // screen replaced meanwhile reads as null instead of dangling.
        const QPointer<Screen> screen = qobject_cast<Screen*>(open(section));
        if (!screen)
            return nullptr;
        // The record is selected through the view model rather than by clicking the list, so the
        // button acts on exactly that record.
        screen->viewModel().select(id);
        settle();
        click(screen, button);
        return sheet(name);
    }
    // The sheet a button of the rice's editor opens.
    QWidget* fromProductEditor(const char* button, const char* name)
    {
        const QPointer<ProductsView> products = qobject_cast<ProductsView*>(open(AppSection::products));
        if (!products)
            return nullptr;
        // The rice is selected through the screen model, so the editor's buttons act on it.
        products->screenModel().setSelectedProductID(rice->id());
        settle();
        click(products, button);
        return sheet(name);
    }

    // The print dialog over the window; the printers come once the printing system answers.
    QWidget* printDialog(const QString& job)
    {
        // The lookup callback only stores the function that answers the dialog's question. The
        // dialog waits with no printers listed until a step calls printerAnswer.
        const QPointer<PrinterChoiceDialog> dialog =
            new PrinterChoiceDialog(job, {}, [this](QObject*, PrinterLookups::Listed listed) { printerAnswer = std::move(listed); }, &window());
        // The dialog deletes itself when it closes; the QPointer it is returned through then reads
        // as null.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        settle();
        return dialog;
    }

    // Rice and cola in the cart (and a customer on the sale), then Pay.
    QWidget* payment(Customer* customer = nullptr)
    {
        // The cart has one rice and 1.5 of loose sugar, sold by kilogram. It is put straight into
        // the view model, which skips the quantity sheet that adding sugar on its own would bring
        // up.
        open(AppSection::pos);
        Cart cart;
        cart.addOrIncrement(rice, 1);
        cart.addOrIncrement(looseSugar, 1.5);
        cart.setCustomer(customer);
        navigation()->posViewModel().setCart(cart);
        settle();
        // The Pay button is searched for under the whole window, so whichever part of the
        // point-of-sale screen holds it is found.
        click(&window(), "payButton");
        return sheet("paymentSheetHost");
    }
};

namespace {

// What a step of the walk showed: empty when it showed what it was for, else what went wrong.
using Shown = std::string;
// Guarded: a sheet may close and delete itself while a step turns the event loop.
using Step = std::function<Shown(SheetWalkShell&, const QPointer<QWidget>& sheet)>;

// A step's label is printed with any failure, next to the case's name.
struct WalkStep {
    std::string what;
    Step step;
};

// open returns the sheet, or null when it did not appear. The walk's steps run in order on that
// same sheet, and each starts from the state the previous one left.
struct SheetCase {
    std::string name;
    std::function<QWidget*(SheetWalkShell&)> open;
    std::vector<WalkStep> walk;
};

// A null sheet gives a null part, so steps can chain lookups without checking each level.
template <class T = QWidget> T* part(const QWidget* sheet, const char* name) { return sheet ? sheet->findChild<T*>(QString::fromLatin1(name)) : nullptr; }

Shown shows(const QWidget* w, const char* what)
{
    if (!w)
        return std::string("no ") + what;
    return w->isVisible() ? Shown() : std::string(what) + " is not shown";
}

// Any text in the label counts as the message; what it says is not checked.
Shown showsMessage(const QWidget* sheet, const char* name)
{
    const auto* label = part<MessageLabel>(sheet, name);
    if (!label)
        return std::string("no ") + name;
    return label->hasMessage() ? Shown() : std::string("no message in ") + name;
}

// A missing field makes this do nothing.
void typeInto(QWidget* sheet, const char* name, const QString& text)
{
    if (auto* field = part<QLineEdit>(sheet, name))
        ScreenTest::retype(field, text);
}

// The button of that name whose title reads so (a sheet's modes share one name).
void clickTitled(SheetWalkShell& s, QWidget* sheet, const char* name, const QString& title)
{
    // A null sheet is skipped. Every button of that name whose shown text equals the title is
    // clicked, and the event loop settles even when none matched.
    if (!sheet)
        return;
    for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (LayoutCheck::shownText(b->text()) == title)
            b->click();
    s.settle();
}

// setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice. It is
// emitted by hand so that the sheet reacts as if a person had picked the item. An index of -1,
// from a failed findText, clears the picker's choice.
void chooseIn(SheetWalkShell& s, QComboBox* picker, int index)
{
    if (!picker)
        return;
    picker->setCurrentIndex(index);
    emit picker->activated(index);
    s.settle();
}

// The window's content below its menus: where a sheet hangs.
QRect windowRoom(const QMainWindow& window)
{
    // The central widget's rectangle in screen coordinates leaves out the menu bar, so a sheet is
    // measured against the area below it.
    const QWidget* content = window.centralWidget();
    return {content->mapToGlobal(QPoint(0, 0)), content->size()};
}

// Whether the sheet stands centred over the room and wholly inside it; empty when it does.
std::string placementProblem(const QWidget* sheet, const QRect& room)
{
    // The frame geometry includes the window's decorations, so the whole visible sheet must fit
    // inside the room.
    const QRect frame = sheet->frameGeometry();
    QStringList problems;
    if (!room.contains(frame))
        problems << QStringLiteral("the sheet ") + LayoutCheck::rectText(frame) + QStringLiteral(" is not inside the window's ") + LayoutCheck::rectText(room);
    // One pixel is allowed either way. For example, a 601-pixel sheet over a 1280-pixel room
    // cannot have its integer centre sit exactly on the room's.
    const QPoint off = frame.center() - room.center();
    if (std::abs(off.x()) > 1 || std::abs(off.y()) > 1)
        problems << QStringLiteral("the sheet's centre is %1,%2 px off the window's").arg(off.x()).arg(off.y());
    // Both problems are reported together, separated by "; ". The result is empty only when the
    // sheet is inside the room and centred.
    return problems.join(QStringLiteral("; ")).toStdString();
}

// Every button outside the parts that scroll, whole and in view.
std::string hiddenButtons(const QWidget* sheet)
{
    QStringList problems;
    // Hidden buttons are skipped, and so are buttons that belong to another window even though
    // they are children of the sheet.
    for (const QAbstractButton* b : sheet->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->window() != sheet)
            continue;
        bool scrolls = false;
        // Any scroll area between the button and the sheet exempts the button, since scrolling may
        // legitimately move it out of view.
        for (const QWidget* a = b->parentWidget(); a && a != sheet; a = a->parentWidget())
            scrolls = scrolls || qobject_cast<const QAbstractScrollArea*>(a);
        if (scrolls)
            continue;
        if (const QString cut = LayoutCheck::whatIsCutInOne(b, false); !cut.isEmpty())
            problems << cut;
    }
    return problems.join(QStringLiteral("; ")).toStdString();
}

// A fresh list is built on every call. Each case's open and steps receive the shell made for that
// case.
std::vector<SheetCase> sheetCases()
{
    using S = SheetWalkShell;
    // Every payment case first clicks through all five modes, ending on Cash. The case's own steps
    // then start in cash mode after each mode has been shown once. Mode steps return empty because
    // only movement is checked for them.
    const auto paymentModes = [](std::vector<WalkStep> more) {
        std::vector<WalkStep> steps;
        for (const char* mode : {"Card", "Mobile Money", "On Account", "Split", "Cash"})
            steps.push_back({std::string("mode ") + mode, [mode](S& s, const QPointer<QWidget>& sheet) {
                                 clickTitled(s, sheet, "paymentModeButton", QString::fromLatin1(mode));
                                 return Shown();
                             }});
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    // Clicking Complete Sale must leave a message in the error label, which means the sale was
    // refused and the sheet stays open for the steps after it.
    const auto completeSale = [](S& s, const QPointer<QWidget>& sheet) {
        s.click(sheet, "completeSaleButton");
        return showsMessage(sheet, "paymentErrorLabel");
    };
    return {
        {"payment", [](S& s) { return s.payment(); },
         paymentModes({
             {"Complete Sale's message", completeSale},
             {"the thousands message",
              [](S& s, const QPointer<QWidget>& sheet) {
                  // An amount written with a thousands separator is expected to be refused with a
                  // message.
                  typeInto(sheet, "cashTenderedField", QStringLiteral("1,000"));
                  s.click(sheet, "completeSaleButton");
                  return showsMessage(sheet, "paymentErrorLabel");
              }},
             {"On Account's problem with no customer",
              [](S& s, const QPointer<QWidget>& sheet) {
                  // This case has no customer on the sale, so On Account must show its problem
                  // label.
                  clickTitled(s, sheet, "paymentModeButton", QStringLiteral("On Account"));
                  return shows(part(sheet, "onAccountProblemLabel"), "the problem");
              }},
             {"mode Split again",
              [](S& s, const QPointer<QWidget>& sheet) {
                  clickTitled(s, sheet, "paymentModeButton", QStringLiteral("Split"));
                  if (!sheet)
                      return Shown("the sheet has gone");
                  // Exactly two split rows are expected once Split is chosen again.
                  return sheet->findChildren<QLineEdit*>(QStringLiteral("splitAmountField")).size() == 2 ? Shown() : Shown("not two split rows");
              }},
             {"split: the cash row's amount",
              [](S&, const QPointer<QWidget>& sheet) {
                  // A missing row gives null here, and typeInto then finds no field and does
                  // nothing.
                  typeInto(sheet->findChildren<QWidget*>(QStringLiteral("splitRow")).value(0), "splitAmountField", QStringLiteral("100"));
                  return Shown();
              }},
             {"split: the cash row's change",
              [](S&, const QPointer<QWidget>& sheet) {
                  QWidget* cashRow = sheet->findChildren<QWidget*>(QStringLiteral("splitRow")).value(0);
                  typeInto(cashRow, "splitTenderedField", QStringLiteral("150"));
                  // The change row is checked only when a first split row exists.
                  return cashRow ? shows(part(cashRow, "splitChangeDueRow"), "the change due") : Shown("no cash row");
              }},
             {"split: a card row made cash",
              [](S& s, const QPointer<QWidget>& sheet) {
                  QList<QComboBox*> methods = sheet->findChildren<QComboBox*>(QStringLiteral("splitMethodPicker"));
                  if (methods.size() < 2)
                      return Shown("fewer than two split rows");
                  // Index 0 of the second row's method picker is chosen. The step then expects
                  // that row to show a tendered field.
                  chooseIn(s, methods[1], 0);
                  // Choosing a method settles the event loop, so the sheet may have closed by now.
                  if (!sheet)
                      return Shown("the sheet has gone");
                  return shows(sheet->findChildren<QLineEdit*>(QStringLiteral("splitTenderedField")).value(1), "the second row's tendered");
              }},
             {"split: Complete Sale's message", completeSale},
         })},
        {"payment with points", [](S& s) { return s.payment(s.loyal); },
         paymentModes({
             {"points used",
              [](S& s, const QPointer<QWidget>& sheet) {
                  // This runs as the signed-in administrator, unlike the approval case below,
                  // which switches to the cashier before using points.
                  s.click(sheet, "usePointsButton");
                  s.click(sheet, "redeemPointsButton");
                  s.settle();
                  return shows(part(sheet, "redeemingLabel"), "the points redeemed");
              }},
             {"points removed",
              [](S& s, const QPointer<QWidget>& sheet) {
                  // Removing the points must bring the offer to use them back.
                  s.click(sheet, "removePointsButton");
                  return shows(part(sheet, "askLabel"), "the offer of points");
              }},
         })},
        {"payment on account", [](S& s) { return s.payment(s.owing); },
         paymentModes({{"On Account's figures",
                        [](S& s, const QPointer<QWidget>& sheet) {
                            // owing allows credit, so On Account shows the figure the customer
                            // will owe instead of a problem.
                            clickTitled(s, sheet, "paymentModeButton", QStringLiteral("On Account"));
                            return shows(part(sheet, "willOweValue"), "what the customer will owe");
                        }}})},
        {"approval over the payment sheet",
         [](S& s) {
             // The cashier redeems points with approval of redemptions switched on in fill. The
             // case expects an approval sheet over the payment sheet.
             s.app->session().setCurrentUser(s.cashier);
             const QPointer<QWidget> payment = s.payment(s.loyal);
             // Both returns must have the type QWidget*. A lambda's return type is deduced from
             // its returns, and a bare nullptr would not match the other one.
             if (!payment)
                 return static_cast<QWidget*>(nullptr);
             s.click(payment, "usePointsButton");
             s.click(payment, "redeemPointsButton");
             return s.sheet("approvalSheet");
         },
         {{"a wrong PIN", [](S& s, const QPointer<QWidget>& sheet) {
               QTest::keyClicks(part(sheet, "adminPinField"), QStringLiteral("9999"));
               s.click(sheet, "approveButton");
               return showsMessage(sheet, "approvalErrorLabel");
           }}}},
        {"quantity",
         [](S& s) {
             // Adding the sugar, sold by kilogram, is expected to open the quantity sheet instead
             // of adding it straight away.
             s.open(AppSection::pos);
             s.navigation()->posViewModel().addToCart(s.looseSugar);
             s.settle();
             return s.sheet("quantityEntrySheet");
         },
         {{"a word", [](S&, const QPointer<QWidget>& sheet) {
               // These steps type a word, then a number with a thousands separator, then a valid
               // weight. Only the first two must show a message.
               typeInto(sheet, "quantityField", QStringLiteral("x"));
               return showsMessage(sheet, "quantityMessage");
           }},
          {"thousands", [](S&, const QPointer<QWidget>& sheet) {
               typeInto(sheet, "quantityField", QStringLiteral("1,000"));
               return showsMessage(sheet, "quantityMessage");
           }},
          {"a weight", [](S&, const QPointer<QWidget>& sheet) {
               typeInto(sheet, "quantityField", QStringLiteral("1.5"));
               return Shown();
           }}}},
        {"held sales",
         [](S& s) {
             s.open(AppSection::pos);
             s.click(&s.window(), "heldSalesButton");
             return s.sheet("heldSalesSheet");
         },
         {}},
        {"receipt",
         [](S& s) { return s.sheetFor<SalesHistoryView>(AppSection::salesHistory, s.sale->id(), "reprintReceiptButton", "receiptView"); },
         {{"a refused print",
           [](S& s, const QPointer<QWidget>& sheet) {
               // The first print fails with this text and must show the error label. The next step
               // clears the failure, so the same sheet must then show the status label without
               // anything moving.
               s.receiptPrinter.printFailsWith = QStringLiteral("lp: Unable to connect to the printer at the front counter.");
               s.click(sheet, "printButton");
               return showsMessage(sheet, "receiptErrorLabel");
           }},
          {"a print sent", [](S& s, const QPointer<QWidget>& sheet) {
               s.receiptPrinter.printFailsWith.reset();
               s.click(sheet, "printButton");
               return shows(part(sheet, "receiptStatusLabel"), "what the print came to");
           }}}},
        {"send receipt",
         [](S& s) {
             // If the receipt does not open, no email click happens, and the null from sheet makes
             // the test report that the case did not open.
             if (QWidget* receipt = s.sheetFor<SalesHistoryView>(AppSection::salesHistory, s.sale->id(), "reprintReceiptButton", "receiptView"))
                 s.click(receipt, "emailButton");
             return s.sheet("sendReceiptSheet");
         },
         {{"a new address to keep", [](S&, const QPointer<QWidget>& sheet) {
               // An address that differs from the customer's must bring up the offer to keep it;
               // it does not have to be complete.
               typeInto(sheet, "recipientField", QStringLiteral("abena.owusu@"));
               return shows(part(sheet, "saveToCustomerToggle"), "the offer to keep the address");
           }},
          {"the address's message", [](S& s, const QPointer<QWidget>& sheet) {
               s.click(sheet, "sendButton");
               return showsMessage(sheet, "sendErrorLabel");
           }},
          {"no address", [](S&, const QPointer<QWidget>& sheet) {
               // Clearing the field last checks that the sheet keeps its layout when the address
               // goes away.
               typeInto(sheet, "recipientField", QString());
               return Shown();
           }}}},
        {"void sale",
         [](S& s) { return s.sheetFor<SalesHistoryView>(AppSection::salesHistory, s.sale->id(), "voidSaleButton", "voidSaleSheet"); },
         {{"the refusal once the till has closed", [](S& s, const QPointer<QWidget>& sheet) {
               // The reason is typed first, and then the till is closed while the sheet is open.
               // The confirm click is therefore refused for the closed till and not for a missing
               // reason.
               typeInto(sheet, "voidReasonField", QStringLiteral("Rung up twice"));
               s.app->session().setCurrentTillShift(nullptr);
               s.click(sheet, "confirmVoidButton");
               return showsMessage(sheet, "voidErrorLabel");
           }}}},
        {"approval",
         [](S& s) {
             // As the cashier, a refund is prepared on the sale found by its invoice number.
             // Approval of refunds is switched on in fill, so processing it is expected to bring
             // up the approval sheet.
             s.app->session().setCurrentUser(s.cashier);
             s.settle();
             const QPointer<QWidget> refunds = s.open(AppSection::refunds);
             auto* receipt = part<QLineEdit>(refunds, "receiptNumberField");
             QTest::keyClicks(receipt, s.sale->invoiceNumber());
             QTest::keyClick(receipt, Qt::Key_Return);
             s.settle();
             typeInto(refunds, "refundReasonField", QStringLiteral("Dented tin"));
             // One step up sets a quantity to refund before processing.
             if (auto* stepper = part<QAbstractSpinBox>(refunds, "refundQuantityStepper"))
                 stepper->stepUp();
             s.settle();
             s.click(refunds, "processRefundButton");
             return s.sheet("approvalSheet");
         },
         {{"a wrong PIN", [](S& s, const QPointer<QWidget>& sheet) {
               QTest::keyClicks(part(sheet, "adminPinField"), QStringLiteral("9999"));
               s.click(sheet, "approveButton");
               return showsMessage(sheet, "approvalErrorLabel");
           }}}},
        {"adjust stock",
         [](S& s) { return s.sheetFor<InventoryView>(AppSection::inventory, s.rice->id(), "adjustStockButton", "stockAdjustmentSheet"); },
         {{"Stock Out", [](S& s, const QPointer<QWidget>& sheet) {
               // The first three steps visit each mode, and Stock In must show the supplier field.
               // The last step returns to Stock Out while an error message is up, so a mode change
               // with a message shown is checked too.
               s.click(sheet, "modeStockOut");
               return Shown();
           }},
          {"Adjust", [](S& s, const QPointer<QWidget>& sheet) {
               s.click(sheet, "modeAdjust");
               return Shown();
           }},
          {"Stock In", [](S& s, const QPointer<QWidget>& sheet) {
               s.click(sheet, "modeStockIn");
               return shows(part(sheet, "supplierField"), "the supplier");
           }},
          {"the cost preview", [](S&, const QPointer<QWidget>& sheet) {
               // A quantity of 12 at a cost of 64.50 must bring up the cost preview.
               typeInto(sheet, "quantityField", QStringLiteral("12"));
               typeInto(sheet, "unitCostField", QStringLiteral("64.50"));
               return shows(part(sheet, "costPreview"), "the cost preview");
           }},
          {"the quantity's message", [](S& s, const QPointer<QWidget>& sheet) {
               typeInto(sheet, "quantityField", QStringLiteral("1,000"));
               s.click(sheet, "applyButton");
               return showsMessage(sheet, "errorMessage");
           }},
          {"Stock Out with the message", [](S& s, const QPointer<QWidget>& sheet) {
               s.click(sheet, "modeStockOut");
               return Shown();
           }}}},
        {"adjust points",
         [](S& s) { return s.sheetFor<CustomersView>(AppSection::customers, s.loyal->id(), "adjustPointsButton", "adjustPointsSheet"); },
         {{"the new balance", [](S&, const QPointer<QWidget>& sheet) {
               // Fifty points typed must show the new balance. Saving with no reason given must
               // show the error.
               typeInto(sheet, "pointsField", QStringLiteral("50"));
               return shows(part(sheet, "newBalancePreview"), "the new balance");
           }},
          {"the reason's message", [](S& s, const QPointer<QWidget>& sheet) {
               s.click(sheet, "saveAdjustmentButton");
               return showsMessage(sheet, "adjustPointsError");
           }},
          {"Remove", [](S& s, const QPointer<QWidget>& sheet) {
               s.click(sheet, "removePointsButton");
               return Shown();
           }}}},
        {"receive payment",
         [](S& s) { return s.sheetFor<CustomersView>(AppSection::customers, s.owing->id(), "receivePaymentButton", "receivePaymentSheet"); },
         {{"paid by card", [](S& s, const QPointer<QWidget>& sheet) {
               // The payment method is switched to index 1 and back to 0. The amount then gets a
               // thousands separator. Last, the till is closed with no click at all, and the sheet
               // must show its notice from the session change alone.
               chooseIn(s, part<QComboBox>(sheet, "paymentMethodPicker"), 1);
               return Shown();
           }},
          {"paid in cash", [](S& s, const QPointer<QWidget>& sheet) {
               chooseIn(s, part<QComboBox>(sheet, "paymentMethodPicker"), 0);
               return Shown();
           }},
          {"the amount's message", [](S& s, const QPointer<QWidget>& sheet) {
               typeInto(sheet, "paymentAmountField", QStringLiteral("1,000"));
               s.click(sheet, "recordPaymentButton");
               return showsMessage(sheet, "paymentError");
           }},
          {"the till closed", [](S& s, const QPointer<QWidget>& sheet) {
               s.app->session().setCurrentTillShift(nullptr);
               s.settle();
               return shows(part(sheet, "tillNotice"), "the till's notice");
           }}}},
        {"new appointment",
         [](S& s) {
             // New appointment is opened from the appointments screen.
             s.click(s.open(AppSection::appointments), "newAppointmentButton");
             return s.sheet("newAppointmentSheet");
         },
         {{"the service's message", [](S& s, const QPointer<QWidget>& sheet) {
               // Saving with nothing chosen must show the error label.
               s.click(sheet, "saveAppointmentButton");
               return showsMessage(sheet, "appointmentErrorLabel");
           }},
          {"a booked stylist", [](S& s, const QPointer<QWidget>& sheet) {
               auto* staff = part<QComboBox>(sheet, "appointmentStaffPicker");
               // If the stylist is not listed, findText gives -1 and the picker is cleared
               // instead. The clash warning check then fails.
               chooseIn(s, staff, staff ? staff->findText(QStringLiteral("Esi Owusu")) : -1);
               return shows(part(sheet, "appointmentClashWarning"), "the clash");
           }},
          {"a customer", [](S& s, const QPointer<QWidget>& sheet) {
               auto* customer = part<QComboBox>(sheet, "appointmentCustomerPicker");
               chooseIn(s, customer, customer ? customer->findText(QStringLiteral("Kwame Asante")) : -1);
               // The walk-in name field must exist and be hidden once a customer is chosen. Index
               // 0 is taken as the walk-in choice in the next step.
               return part(sheet, "walkInNameField") && !part(sheet, "walkInNameField")->isVisible() ? Shown() : Shown("the walk-in's name is shown");
           }},
          {"a walk-in again", [](S& s, const QPointer<QWidget>& sheet) {
               chooseIn(s, part<QComboBox>(sheet, "appointmentCustomerPicker"), 0);
               return shows(part(sheet, "walkInNameField"), "the walk-in's name");
           }}}},
        {"new category",
         [](S& s) { return s.fromProductEditor("newCategoryButton", "newCategorySheet"); },
         {{"the name's message", [](S& s, const QPointer<QWidget>& sheet) {
               s.click(sheet, "createCategoryButton");
               return showsMessage(sheet, "categoryErrorLabel");
           }}}},
        {"colour",
         [](S& s) {
             // The colour dialog is opened from the new-category sheet and is found by type.
             if (QWidget* category = s.fromProductEditor("newCategoryButton", "newCategorySheet"))
                 s.click(category, "categoryColorButton");
             return static_cast<QWidget*>(s.sheetOf<QColorDialog>());
         },
         {}},
        {"import progress",
         [](S& s) {
             // Reading the file waits its turn, so the progress stays on screen.
             s.app->environment().setTaskRunner(&s.heldTasks);
             auto* products = qobject_cast<ProductsView*>(s.open(AppSection::products));
             // A header and one product row are written into the test's directory. The held task
             // runner keeps the import from reading it, so the progress dialog stays open.
             const QString file = s.dir.path(QStringLiteral("products.csv"));
             QFile csv(file);
             if (csv.open(QIODevice::WriteOnly))
                 csv.write("Name,SKU,Price\nMilo 400g Tin,MILO-400,38.50\n");
             csv.close();
             products->screenModel().importFile(file);
             s.settle();
             return s.sheet("importProgressDialog");
         },
         {}},
        {"new supplier",
         [](S& s) { return s.fromProductEditor("newSupplierButton", "newSupplierSheet"); },
         {{"the name's message", [](S& s, const QPointer<QWidget>& sheet) {
               s.click(sheet, "createSupplierButton");
               return showsMessage(sheet, "supplierErrorLabel");
           }}}},
        {"new store",
         [](S& s) {
             // The new store sheet opens from a menu action, not from a button.
             if (auto* action = s.window().findChild<QAction*>(QStringLiteral("newStoreAction")))
                 action->trigger();
             s.settle();
             return s.sheet("newMarketSheet");
         },
         {{"the store's message", [](S& s, const QPointer<QWidget>& sheet) {
               s.click(sheet, "createStoreButton");
               return showsMessage(sheet, "newMarketError");
           }},
          {"the store made", [](S& s, const QPointer<QWidget>& sheet) {
               // The typed values pair up with the field names by position, and the password is
               // the same in both of its fields. Once the store is made, the Switch & Relaunch
               // button must show.
               const QStringList typed{QStringLiteral("Osu Branch"), QStringLiteral("Efua Mensah"), QStringLiteral("efua"),
                                       QStringLiteral("secret1"), QStringLiteral("secret1")};
               const char* fields[] = {"marketNameField", "adminNameField", "adminUsernameField", "adminPasswordField", "confirmPasswordField"};
               for (int i = 0; i < typed.size(); ++i)
                   typeInto(sheet, fields[i], typed[i]);
               s.click(sheet, "createStoreButton");
               return shows(part(sheet, "switchAndRelaunchButton"), "Switch & Relaunch");
           }}}},
        {"set PIN",
         [](S& s) {
             s.click(s.open(AppSection::settings), "setPinButton");
             return s.sheet("pinSheet");
         },
         {{"the PIN's message", [](S& s, const QPointer<QWidget>& sheet) {
               // A two-digit PIN must be refused with a message.
               typeInto(sheet, "pinSheetField", QStringLiteral("12"));
               s.click(sheet, "sheetSaveButton");
               return showsMessage(sheet, "sheetMessage");
           }}}},
        {"new password",
         [](S& s) {
             s.click(s.open(AppSection::settings), "newPasswordButton");
             return s.sheet("passwordSheet");
         },
         {{"the password's message", [](S& s, const QPointer<QWidget>& sheet) {
               // The two password fields differ, so saving must show a message.
               typeInto(sheet, "passwordSheetField", QStringLiteral("secret1"));
               typeInto(sheet, "passwordSheetConfirmField", QStringLiteral("secret2"));
               s.click(sheet, "sheetSaveButton");
               return showsMessage(sheet, "sheetMessage");
           }}}},
        {"email order",
         [](S& s) { return s.sheetFor<PurchaseOrdersView>(AppSection::purchaseOrders, s.draft->id(), "emailTextButton", "purchaseOrderEmailSheet"); },
         {{"copied", [](S& s, const QPointer<QWidget>& sheet) {
               // Copying the order's email text must show the Copied label.
               s.click(sheet, "copyToClipboardButton");
               return shows(part(sheet, "copiedLabel"), "Copied.");
           }}}},
        {"receive delivery",
         [](S& s) { return s.sheetFor<PurchaseOrdersView>(AppSection::purchaseOrders, s.sent->id(), "receiveDeliveryButton", "receivePurchaseOrderSheet"); },
         {{"nothing arrived", [](S& s, const QPointer<QWidget>& sheet) {
               // After Nothing Arrived, the second line gets 12.5 of its 25.5 and must show its
               // preview. Then the first line gets a thousands separator and must be refused.
               s.click(sheet, "nothingArrivedButton");
               return Shown();
           }},
          {"a line's preview", [](S&, const QPointer<QWidget>& sheet) {
               QLineEdit* arrived = sheet->findChildren<QLineEdit*>(QStringLiteral("arrivedField")).value(1);
               if (!arrived)
                   return Shown("no second line");
               typeInto(arrived->parentWidget(), "arrivedField", QString());
               QTest::keyClicks(arrived, QStringLiteral("12.5"));
               return shows(sheet->findChildren<QLabel*>(QStringLiteral("receivePreview")).value(1), "the second line's preview");
           }},
          {"the message", [](S& s, const QPointer<QWidget>& sheet) {
               QLineEdit* arrived = sheet->findChildren<QLineEdit*>(QStringLiteral("arrivedField")).value(0);
               // Selecting first makes the typed text replace the line's current amount.
               arrived->selectAll();
               QTest::keyClicks(arrived, QStringLiteral("1,000"));
               s.click(sheet, "receiveIntoStockButton");
               return showsMessage(sheet, "receiveErrorLabel");
           }}}},
        {"accounting export",
         [](S& s) {
             s.click(s.open(AppSection::reports), "accountingExportButton");
             return s.sheet("accountingExportSheet");
         },
         {{"another format", [](S& s, const QPointer<QWidget>& sheet) {
               auto* format = part<QComboBox>(sheet, "formatPicker");
               // The last format in the list is chosen, whichever format that is.
               if (format)
                   format->setCurrentIndex(format->count() - 1);
               s.settle();
               return Shown();
           }},
          {"a day with nothing", [](S& s, const QPointer<QWidget>& sheet) {
               // Start and end are set to the same single day. The step expects the preview's
               // placeholder.
               for (const char* name : {"startDate", "endDate"})
                   if (auto* day = part<QDateTimeEdit>(sheet, name))
                       day->setDate(QDate(2025, 1, 6));
               s.settle();
               return shows(part(sheet, "previewPlaceholder"), "the empty preview");
           }}}},
        {"print dialog",
         [](S& s) { return s.printDialog(QStringLiteral("Receipt INV-20260302-0001 for Abena Owusu-Ansah")); },
         {{"the printers listed", [](S& s, const QPointer<QWidget>&) {
               // printerAnswer is empty until the dialog has asked. Answering lists one printer,
               // marked as the default.
               if (s.printerAnswer)
                   s.printerAnswer({{QStringLiteral("front"), QStringLiteral("Front Counter Thermal Printer"), true}}, std::nullopt);
               s.settle();
               return Shown();
           }}}},
        {"print dialog, no printing system",
         [](S& s) { return s.printDialog(QStringLiteral("Purchase order PO-0002")); },
         {{"the printing system's complaint", [](S& s, const QPointer<QWidget>& sheet) {
               // No printers are listed and an error text is given, which the dialog's status
               // label must show.
               if (s.printerAnswer)
                   s.printerAnswer({}, QStringLiteral("The printing system isn't running on this computer."));
               s.settle();
               return shows(part(sheet, "printerChoiceStatus"), "the complaint");
           }}}},
    };
}

} // namespace

// The walk is parameterised only on the window's size.
struct SheetWalk : ::testing::TestWithParam<QSize> {};

TEST_P(SheetWalk, EverySheetOpensCentredInTheWindowAndNothingMovesAsItsPartsComeAndGo)
{
    const QSize size = GetParam();
    // Each case gets a fresh shell, so no case sees state left by another. The shell is destroyed
    // at the end of each iteration.
    for (const SheetCase& c : sheetCases()) {
        SheetWalkShell shell(size);
        // A window that is not at the requested size ends the whole test, since every later check
        // would be measured against the wrong room.
        ASSERT_EQ(shell.window().size(), size) << c.name;
        const QPointer<QWidget> sheet = c.open(shell);
        // A sheet that did not open is recorded, and the walk goes on to the next case.
        if (!sheet || !sheet->isVisible()) {
            ADD_FAILURE() << c.name << " did not open";
            continue;
        }
        const QRect room = windowRoom(shell.window());
        EXPECT_EQ(placementProblem(sheet, room), "") << c.name;
        EXPECT_EQ(hiddenButtons(sheet), "") << c.name;
        EXPECT_EQ(LayoutCheck::whatIsCut(sheet, true).toStdString(), "") << c.name;
        // Each step against the sheet as it opened and as it was just before.
        const LayoutCheck::Placement opened = LayoutCheck::placementOf(sheet);
        // before moves forward after each step, so every step is compared with the one just before
        // it.
        LayoutCheck::Placement before = opened;
        for (const WalkStep& step : c.walk) {
            // A sheet deleted before or during a step aborts the whole test, including the cases
            // after it.
            ASSERT_NE(sheet, nullptr) << c.name << ": the sheet has gone before " << step.what;
            EXPECT_EQ(step.step(shell, sheet), "") << c.name << ": " << step.what;
            shell.settle();
            ASSERT_NE(sheet, nullptr) << c.name << ": the sheet has gone with " << step.what;
            const LayoutCheck::Placement now = LayoutCheck::placementOf(sheet);
            // Comparing with the sheet as it opened catches drift that adds up over several steps,
            // each of which moves things too little to fail against the step before.
            EXPECT_EQ(LayoutCheck::movedBetween(opened, now).toStdString(), "") << c.name << ": " << step.what << ", since the sheet opened";
            EXPECT_EQ(LayoutCheck::movedBetween(before, now).toStdString(), "") << c.name << ": " << step.what;
            before = now;
        }
    }
}

// The desktop's own dialogs, each of which waits for its answer: inspected while it waits, then
// dismissed.
TEST_P(SheetWalk, TheDesktopsOwnDialogsOpenCentredInTheWindow)
{
    struct ModalCase {
        std::string name;
        std::function<void(DesktopPlatformServices&)> ask;
    };
    // The five desktop dialogs are a message, a question, an alert with two buttons, a folder
    // chooser and a save-file chooser.
    const std::vector<ModalCase> cases = {
        {"message", [](DesktopPlatformServices& d) { d.showMessage(QStringLiteral("Backup"), QStringLiteral("The backup was saved to Documents.")); }},
        {"question",
         [](DesktopPlatformServices& d) {
             d.confirm(QStringLiteral("Delete this appointment?"), QStringLiteral("It's removed from the book."), QStringLiteral("Delete"), true);
         }},
        {"alert",
         [](DesktopPlatformServices& d) {
             Alert alert;
             alert.title = QStringLiteral("Abena Owusu-Ansah has 640 points");
             alert.text = QStringLiteral("Worth ₵32.00 off this sale.");
             alert.buttons = {QStringLiteral("Redeem Points"), QStringLiteral("Complete Without Points")};
             d.showAlert(alert);
         }},
        {"folder", [](DesktopPlatformServices& d) { d.chooseFolder(QStringLiteral("Choose a Backup Folder")); }},
        {"file to save",
         [](DesktopPlatformServices& d) { d.chooseFileToSave(QStringLiteral("Export Products"), QStringLiteral("products.csv"), {QStringLiteral("CSV files (*.csv)")}); }},
    };
    for (const ModalCase& c : cases) {
        // Each dialog is asked over a fresh shell at the parameter's size. The room is measured
        // before the dialog opens.
        SheetWalkShell shell(GetParam());
        std::string seen = "no dialog came";
        const QRect room = windowRoom(shell.window());
        // seen starts as a failure text, so the check fails unless the closer's callback runs with
        // the dialog and finds no problem.
        const ModalCloser closer([&seen, room](QWidget* dialog) { seen = placementProblem(dialog, room) + hiddenButtons(dialog); });
        c.ask(shell.app->platformServices());
        EXPECT_EQ(seen, "") << c.name;
    }
}

// The tests run at two window sizes, named by width and height, for example 1280x800.
INSTANTIATE_TEST_SUITE_P(WindowSizes, SheetWalk, ::testing::Values(QSize(1280, 800), QSize(1100, 720)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });
