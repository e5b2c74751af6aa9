/*
 * Checks the application's in-place editors by trying every way a person can leave a record while
 * one field holds a value it refuses, and expects the person to stay put with the text, its
 * message and the keyboard in that field and the store unchanged. Each case starts from a fresh
 * temporary store filled by fillRefusalStore and opened by openRecordOf on the screen and record
 * that pathOf gives for the field's Screen. refusingFields lists each field with what to type in
 * each locale, the expected message and a correction with how the store should then read it. The
 * first test types the refused text, walks kWaysOut through leaveBy, then corrects the field and
 * leaves to the Dashboard. The second test takes, through endFromOutsideOf, another field of the
 * same record, ends the application from outside and checks what was saved and what was logged.
 */
#include "App/DravikApp.h"
#include "App/ShellHarness.h"
#include "App/WindowClicks.h"

#include "Components/ListPane.h"
#include "Components/MessageLabel.h"
#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Staff.h"
#include "Models/Supplier.h"
#include "Models/Tax.h"
#include "Services/BackupProgress.h"
#include "Services/MarketRegistry.h"
#include "Services/PurchaseOrderService.h"
#include "Utilities/LocaleSwitch.h"
#include "Views/PurchaseOrders/PurchaseOrderLineRow.h"
#include "support/LogCapture.h"
#include "support/StoreReadBack.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <type_traits>

namespace {

// The store every case starts from: records on each screen that edits in place, two of each
// where a list offers another one.
struct RefusalStore {
    // The account signed in for every case; openRecordOf makes it the session's user, and after
    // each way out the first test checks it still is.
    User* admin = nullptr;
    // The store's file path, kept so each read-back opens its own StoreReadBack on what was saved
    // rather than looking at the application's own context.
    QString path;
};

// Saves the plain records first, then makes the purchase orders through the service, then makes
// sure settings exist, so storedSettings and storedSetting have an AppSettings record to
// dereference.
RefusalStore fillRefusalStore(DravikApp& app)
{
    ModelContext& ctx = app.environment().modelContext();
    RefusalStore s;
    s.admin = addAccount(ctx, QStringLiteral("Ama"), QStringLiteral("ama"), UserRole::admin);
    s.path = app.store().path;
    // The Claw Hammer's SKU HW-001 and barcode 600222 are what the SKU and barcode cases type into
    // Nails, so each is refused as already taken by the hammer.
    ctx.create<Product>(QStringLiteral("HW-001"), QStringLiteral("600222"), QStringLiteral("Claw Hammer"), nullptr, 2.0, 4.0, 0.0, 10.0, 5.0,
                        QString(), true, ProductType::inventory, SellingUnit::each);
    // Nails has no SKU or barcode; it is the record opened on the products path and the only
    // product put on an order line.
    Product* nails = ctx.create<Product>(QString(), QString(), QStringLiteral("Nails"), nullptr, 0.5, 1.0, 0.0, 10.0, 5.0, QString(), true,
                                         ProductType::inventory, SellingUnit::each);
    // The record of the service path, whose commission field the "a service's commission" case
    // edits; Nails is that path's other row.
    ctx.create<Product>(QString(), QString(), QStringLiteral("Haircut"), nullptr, 0.0, 30.0, 0.0, 0.0, 0.0, QString(), true,
                        ProductType::service, SellingUnit::each);
    // Kofi is the customer record that is opened; the credit limit case must leave 250 stored
    // after the refusal and store 1000 once it is corrected.
    Customer* kofi = ctx.create<Customer>(QStringLiteral("Kofi Mensah"), QString(), QString(), QString(), qint64(0));
    kofi->setAllowCredit(true);
    kofi->setCreditLimit(250);
    ctx.create<Customer>(QStringLiteral("Abena Owusu"), QString(), QString(), QString(), qint64(0));
    // Esi starts at a rate of 0.1; the staff commission case types 12 and expects 0.12 stored
    // after the correction.
    ctx.create<StaffMember>(QStringLiteral("Esi Boateng"), QString(), 0.1, true);
    ctx.create<StaffMember>(QStringLiteral("Yaw Darko"), QString(), 0.05, true);
    ctx.create<Supplier>(QStringLiteral("Volta Wholesale"), QString(), QString(), QString(), QString(), true);
    ctx.create<Supplier>(QStringLiteral("Accra Traders"), QString(), QString(), QString(), QString(), true);
    ctx.save();
    PurchaseOrderService& orders = app.environment().purchaseOrderService();
    // The first order gets the one Nails line, 8 units at 0.5, that lineField finds; the second
    // order stays empty and serves as the other row.
    PurchaseOrder* first = orders.createOrder(s.admin);
    orders.addLine(*first, *nails, 8, 0.5, true);
    orders.createOrder(s.admin);
    // Without this, storedSettings and storedSetting would dereference a missing record.
    app.environment().loadOrCreateSettings();
    return s;
}

QAbstractItemView* shownList(DravikApp& app)
{
    // Null when no screen is shown or the screen has no ListPane; row clicks and the highlight
    // checks go through this view.
    auto* pane = shownScreen(app) ? shownScreen(app)->findChild<ListPane*>() : nullptr;
    return pane ? pane->view() : nullptr;
}

template <class T> T* shownChild(DravikApp& app, const QString& name)
{
    // Searches only within the shown screen, so a widget of the same name on another screen is not
    // returned.
    return shownScreen(app) ? shownScreen(app)->findChild<T*>(name) : nullptr;
}

// The message of the name on the shown screen: the one on show, else the first (each line of an
// order has one).
MessageLabel* shownMessage(DravikApp& app, const QString& name)
{
    // Several widgets can share a name, one on each order line.
    const QList<MessageLabel*> found = shownScreen(app) ? shownScreen(app)->findChildren<MessageLabel*>(name) : QList<MessageLabel*>();
    for (MessageLabel* m : found)
        if (m->isVisible())
            return m;
    // Falling back to a hidden one lets the caller's visibility check fail on the message itself
    // instead of on a missing label.
    return found.isEmpty() ? nullptr : found.front();
}

// A screen that edits records in place, as a person reaches one of them.
struct InPlaceScreenPath {
    QString title;    // the sidebar's entry
    QString section;  // the screen's section
    QString record;   // the row chosen, and the one the list keeps highlighted; none on the settings
    QString another;  // another row
    // Object name of the screen's New button, used by the newRecord way out; empty on the
    // settings, where that way is skipped.
    QString newButton;
    // What the store holds of every record the screen edits, read through a fresh context.
    std::function<QString(StoreReadBack&)> stored;
};

// Each product as name, SKU and barcode followed by its numbers, sorted and joined, so the fetch
// order never changes the text.
QString storedProducts(StoreReadBack& back)
{
    QStringList out;
    for (const Product* p : back.context().fetch<Product>())
        out << QStringLiteral("%1 %2/%3/%4/%5/%6/%7").arg(p->name(), p->sku(), p->barcode()).arg(p->costPrice()).arg(p->sellingPrice())
                   .arg(p->reorderLevel()).arg(p->commissionRate() ? QString::number(*p->commissionRate()) : QStringLiteral("-"));
    out.sort();
    return out.join(QLatin1Char('|'));
}

// Every order line as product, quantity and cost, plus the number of orders, so an order added by
// the New way out shows as a change.
QString storedOrders(StoreReadBack& back)
{
    QStringList out;
    for (const PurchaseOrderLine* l : back.context().fetch<PurchaseOrderLine>())
        out << QStringLiteral("%1 %2 at %3").arg(l->productName()).arg(l->quantityOrdered()).arg(l->unitCost());
    // The count becomes one more entry of the sorted list.
    out << QString::number(back.count<PurchaseOrder>()) + QStringLiteral(" orders");
    out.sort();
    return out.join(QLatin1Char('|'));
}

// Each stored record of the type as text, and how many there are.
template <class T> QString storedRecords(StoreReadBack& back, const std::function<QString(const T&)>& text)
{
    QStringList out;
    for (const T* r : back.context().fetch<T>())
        out << text(*r);
    out << QString::number(back.count<T>()) + QStringLiteral(" records");
    out.sort();
    return out.join(QLatin1Char('|'));
}

QString storedCustomers(StoreReadBack& back)
{
    return storedRecords<Customer>(back, [](const Customer& c) {
        // Kofi starts as "Kofi Mensah <> credit 250": no email, credit allowed, limit 250.
        return QStringLiteral("%1 <%2> %3 %4").arg(c.name(), c.email(), c.allowCredit() ? QStringLiteral("credit") : QStringLiteral("cash")).arg(c.creditLimit());
    });
}

QString storedStaff(StoreReadBack& back)
{
    // Esi starts as "Esi Boateng 0.1".
    return storedRecords<StaffMember>(back, [](const StaffMember& m) { return QStringLiteral("%1 %2").arg(m.name()).arg(m.commissionRate()); });
}

QString storedSuppliers(StoreReadBack& back)
{
    return storedRecords<Supplier>(back, [](const Supplier& s) { return QStringLiteral("%1 <%2>").arg(s.name(), s.email()); });
}

// Six settings in a fixed order, then each tax as name=rate; a change to any setting or tax
// changes the text.
QString storedSettings(StoreReadBack& back)
{
    const AppSettings* s = back.context().first<AppSettings>();
    QStringList out;
    out << QString::number(s->lowStockDefaultThreshold()) << QString::number(s->loyaltySpendPerPoint())
        << QString::number(s->loyaltyRedeemPoints()) << QString::number(s->loyaltyRedeemValue()) << QString::number(s->loyaltyMinimumRedeem())
        << QString::number(s->discountLimit());
    std::vector<Tax*> taxes = back.context().fetch<Tax>();
    // Sorted with taxOrderBefore so the same taxes give the same text whatever order the fetch
    // returns them in.
    std::sort(taxes.begin(), taxes.end(), [](const Tax* a, const Tax* b) { return taxOrderBefore(a, b); });
    for (const Tax* t : taxes)
        out << t->name() + QLatin1Char('=') + QString::number(t->rate());
    return out.join(QLatin1Char('|'));
}

// The position of each enumerator is its index into pathOf's table, so the two must stay in the
// same order; products and service both open the Products screen, each on its own record.
enum class Screen { products, service, orders, customers, staff, suppliers, settings };

const InPlaceScreenPath& pathOf(Screen screen)
{
    static const InPlaceScreenPath paths[] = {
        {QStringLiteral("Products"), QStringLiteral("products"), QStringLiteral("Nails"), QStringLiteral("Claw Hammer"),
         QStringLiteral("newProductButton"), &storedProducts},
        {QStringLiteral("Products"), QStringLiteral("products"), QStringLiteral("Haircut"), QStringLiteral("Nails"),
         QStringLiteral("newProductButton"), &storedProducts},
        {QStringLiteral("Purchase Orders"), QStringLiteral("purchaseOrders"), QStringLiteral("PO-0001"), QStringLiteral("PO-0002"),
         QStringLiteral("newPurchaseOrderButton"), &storedOrders},
        {QStringLiteral("Customers"), QStringLiteral("customers"), QStringLiteral("Kofi Mensah"), QStringLiteral("Abena Owusu"),
         QStringLiteral("newCustomerButton"), &storedCustomers},
        {QStringLiteral("Staff"), QStringLiteral("staff"), QStringLiteral("Esi Boateng"), QStringLiteral("Yaw Darko"),
         QStringLiteral("newStaffMemberButton"), &storedStaff},
        {QStringLiteral("Suppliers"), QStringLiteral("suppliers"), QStringLiteral("Volta Wholesale"), QStringLiteral("Accra Traders"),
         QStringLiteral("newSupplierButton"), &storedSuppliers},
        {QStringLiteral("Settings"), QStringLiteral("settings"), QString(), QString(), QString(), &storedSettings},
    };
    // For example, Screen::orders is the third enumerator and picks the third entry, PO-0001 on
    // Purchase Orders.
    return paths[int(screen)];
}

QString thousands(bool german)
{
    // The example amount follows the decimal mark: 1000.00 in English, 1000,00 in German.
    return german ? QStringLiteral("Type the amount without thousands separators, like 1000,00.")
                  : QStringLiteral("Type the amount without thousands separators, like 1000.00.");
}

// A field of an in-place editor that refuses what was typed, in English and in German.
struct RefusingField {
    // Key that endFromOutsideOf looks up, so both lists must spell it alike; it also labels the
    // trace.
    const char* name;
    Screen screen;
    // The field on the shown screen.
    std::function<QLineEdit*(DravikApp&)> field;
    // Per locale because the refused form depends on it: "1,000" groups thousands in English and
    // "1.000" does in German, so both get the thousands message.
    std::function<QString(bool german)> typed;
    std::function<QString(bool german)> message;
    // The message right under the field, and the screen's (or section's) own message, which
    // leaves the refusal to it; none where the screen's line at the top names what keeps the
    // record open (the products).
    QString messageLabel;
    QString band;
    // Typed over the refused text: a value the field takes, and what the store then holds.
    QString correction;
    // Can differ from the correction where the field takes a percentage, e.g. 12 typed into a
    // commission or tax rate is stored as 0.12.
    QString corrected;
    // Reads just this field's stored value, for the record the case edits.
    std::function<QString(StoreReadBack&)> storedValue;
    // Typed at the end of what the field shows (a name saved at every keystroke), not over it.
    bool appends = false;
};

std::function<QLineEdit*(DravikApp&)> named(const char* objectName)
{
    // The lookup runs each time the function is called, so it finds the field on whatever screen
    // is shown at that moment, or null.
    return [name = QString::fromLatin1(objectName)](DravikApp& app) { return shownChild<QLineEdit>(app, name); };
}

// The first line's field of the order shown.
std::function<QLineEdit*(DravikApp&)> lineField(const char* objectName)
{
    return [name = QString::fromLatin1(objectName)](DravikApp& app) -> QLineEdit* {
        // findChild returns the first PurchaseOrderLineRow it meets; on PO-0001 that is its single
        // Nails line.
        auto* row = shownScreen(app) ? shownScreen(app)->findChild<PurchaseOrderLineRow*>() : nullptr;
        return row ? row->findChild<QLineEdit*>(name) : nullptr;
    };
}

std::function<QString(bool)> always(const QString& text)
{
    // The same text in both locales.
    return [text](bool) { return text; };
}

std::function<QString(bool)> byLocale(const QString& english, const QString& german)
{
    // Chooses the German text when the pass is German.
    return [english, german](bool isGerman) { return isGerman ? german : english; };
}

template <class T> std::function<QString(StoreReadBack&)> storedOf(const QString& name, std::function<QString(const T&)> value)
{
    // Finds the record by name and applies value to it; order lines are matched by productName,
    // and if constexpr keeps the name() branch out of that instantiation.
    return [name, value](StoreReadBack& back) {
        for (const T* r : back.context().fetch<T>()) {
            if constexpr (std::is_same_v<T, PurchaseOrderLine>) {
                if (r->productName() == name)
                    return value(*r);
            } else if (r->name() == name) {
                return value(*r);
            }
        }
        // No match gives "(none)", which no case expects, so a missing record fails the
        // comparison.
        return QStringLiteral("(none)");
    };
}

std::function<QString(StoreReadBack&)> firstTax(std::function<QString(const Tax&)> value)
{
    return [value](StoreReadBack& back) {
        std::vector<Tax*> taxes = back.context().fetch<Tax>();
        std::sort(taxes.begin(), taxes.end(), [](const Tax* a, const Tax* b) { return taxOrderBefore(a, b); });
        // The first tax in taxOrderBefore order is the one both tax cases read back; "(none)" when
        // there is no tax.
        return taxes.empty() ? QStringLiteral("(none)") : value(*taxes.front());
    };
}

std::function<QString(StoreReadBack&)> storedSetting(std::function<double(const AppSettings&)> value)
{
    // QString::number prints whole values without decimals, e.g. 8.0 as "8", so they compare with
    // the corrections as typed.
    return [value](StoreReadBack& back) { return QString::number(value(*back.context().first<AppSettings>())); };
}

std::vector<RefusingField> refusingFields()
{
    // Every products case except the service reads Nails, the record the products path opens.
    const auto nails = [](std::function<QString(const Product&)> value) { return storedOf<Product>(QStringLiteral("Nails"), std::move(value)); };
    // Shared by the service and staff commission cases in English; their German pass types 1.000
    // and expects the thousands message.
    const QString enterPercent = QStringLiteral("Enter the commission as a percentage, e.g. 10.");
    // Shared by the customer and supplier email cases, whose typed values end at the "@".
    const QString enterEmail = QStringLiteral("Enter an email address like name@example.com.");
    // Worked example, selling price: English types "1,000" and expects the thousands message,
    // German types "-3" and expects the negative-price message; the correction 3 is stored as "3".
    // The products entries name no band, and only the tax name appends.
    return {
        {"cost price", Screen::products, named("costPriceEdit"), byLocale(QStringLiteral("1,000"), QStringLiteral("1.000")), &thousands,
         QStringLiteral("costPriceMessage"), QString(), QStringLiteral("12"), QStringLiteral("12"), nails([](const Product& p) { return QString::number(p.costPrice()); })},
        {"selling price", Screen::products, named("sellingPriceEdit"), byLocale(QStringLiteral("1,000"), QStringLiteral("-3")),
         byLocale(thousands(false), QStringLiteral("The selling price can't be negative.")), QStringLiteral("sellingPriceMessage"), QString(), QStringLiteral("3"), QStringLiteral("3"),
         nails([](const Product& p) { return QString::number(p.sellingPrice()); })},
        {"reorder level", Screen::products, named("reorderLevelField"), byLocale(QStringLiteral("a dozen"), QStringLiteral("1.000")),
         byLocale(QStringLiteral("Enter the reorder level as a number, like 5."), thousands(true)), QStringLiteral("reorderLevelMessage"), QString(),
         QStringLiteral("12"), QStringLiteral("12"), nails([](const Product& p) { return QString::number(p.reorderLevel()); })},
        {"SKU", Screen::products, named("productSkuField"), always(QStringLiteral("HW-001")),
         always(QStringLiteral("The SKU HW-001 already belongs to \u201CClaw Hammer\u201D.")), QStringLiteral("productSkuMessage"), QString(),
         QStringLiteral("HW-002"), QStringLiteral("HW-002"), nails([](const Product& p) { return p.sku(); })},
        {"barcode", Screen::products, named("productBarcodeField"), always(QStringLiteral("600222")),
         always(QStringLiteral("The barcode 600222 already belongs to \u201CClaw Hammer\u201D.")), QStringLiteral("productBarcodeMessage"), QString(),
         QStringLiteral("600333"), QStringLiteral("600333"), nails([](const Product& p) { return p.barcode(); })},
        {"a service's commission", Screen::service, named("commissionField"), byLocale(QStringLiteral("ten"), QStringLiteral("1.000")),
         byLocale(enterPercent, thousands(true)), QStringLiteral("commissionMessage"), QString(), QStringLiteral("12"), QStringLiteral("0.12"),
         storedOf<Product>(QStringLiteral("Haircut"), [](const Product& p) { return QString::number(p.commissionRate().value_or(-1)); })},
        {"an order line's Ordered", Screen::orders, lineField("lineQuantityField"), byLocale(QStringLiteral("1,000"), QStringLiteral("1.000")),
         &thousands, QStringLiteral("orderLineMessage"), QStringLiteral("orderErrorLabel"), QStringLiteral("10"), QStringLiteral("10"),
         storedOf<PurchaseOrderLine>(QStringLiteral("Nails"), [](const PurchaseOrderLine& l) { return QString::number(l.quantityOrdered()); })},
        {"an order line's Unit Cost", Screen::orders, lineField("lineCostField"), byLocale(QStringLiteral("4.50x"), QStringLiteral("2.000,50")),
         byLocale(QStringLiteral("Enter what each unit of Nails costs (0 or more)."), thousands(true)), QStringLiteral("orderLineMessage"), QStringLiteral("orderErrorLabel"),
         QStringLiteral("2"), QStringLiteral("2"), storedOf<PurchaseOrderLine>(QStringLiteral("Nails"), [](const PurchaseOrderLine& l) { return QString::number(l.unitCost()); })},
        {"a customer's Credit Limit", Screen::customers, named("creditLimitField"), byLocale(QStringLiteral("1,000"), QStringLiteral("1.000")),
         &thousands, QStringLiteral("creditLimitMessage"), QStringLiteral("customerErrorLabel"), QStringLiteral("1000"), QStringLiteral("1000"),
         storedOf<Customer>(QStringLiteral("Kofi Mensah"), [](const Customer& c) { return QString::number(c.creditLimit()); })},
        {"a customer's Email", Screen::customers, named("customerEmailField"), always(QStringLiteral("kofi@")), always(enterEmail),
         QStringLiteral("customerEmailMessage"), QStringLiteral("customerErrorLabel"), QStringLiteral("kofi@example.com"), QStringLiteral("kofi@example.com"),
         storedOf<Customer>(QStringLiteral("Kofi Mensah"), [](const Customer& c) { return c.email(); })},
        {"a staff member's commission", Screen::staff, named("staffCommissionField"), byLocale(QStringLiteral("ten"), QStringLiteral("1.000")),
         byLocale(enterPercent, thousands(true)), QStringLiteral("staffCommissionMessage"), QStringLiteral("staffErrorLabel"), QStringLiteral("12"), QStringLiteral("0.12"),
         storedOf<StaffMember>(QStringLiteral("Esi Boateng"), [](const StaffMember& m) { return QString::number(m.commissionRate()); })},
        {"a supplier's Email", Screen::suppliers, named("supplierEmailField"), always(QStringLiteral("sales@")), always(enterEmail),
         QStringLiteral("supplierEmailMessage"), QStringLiteral("supplierErrorLabel"), QStringLiteral("sales@volta.example"), QStringLiteral("sales@volta.example"),
         storedOf<Supplier>(QStringLiteral("Volta Wholesale"), [](const Supplier& s) { return s.email(); })},
        {"the default reorder threshold", Screen::settings, named("reorderThresholdField"), byLocale(QStringLiteral("-4"), QStringLiteral("1.000")),
         byLocale(QStringLiteral("The default reorder threshold must be a number from 0 to 1,000,000."), thousands(true)),
         QStringLiteral("reorderThresholdMessage"), QStringLiteral("productsMessage"), QStringLiteral("8"), QStringLiteral("8"), storedSetting([](const AppSettings& s) { return s.lowStockDefaultThreshold(); })},
        {"the spend per point", Screen::settings, named("spendPerPointField"), byLocale(QStringLiteral("1,000"), QStringLiteral("1.000")), &thousands,
         QStringLiteral("spendPerPointMessage"), QStringLiteral("loyaltyMessage"), QStringLiteral("20"), QStringLiteral("20"), storedSetting([](const AppSettings& s) { return s.loyaltySpendPerPoint(); })},
        {"the points of a redemption", Screen::settings, named("redeemPointsField"), byLocale(QStringLiteral("2.5"), QStringLiteral("2,5")),
         always(QStringLiteral("The points of a redemption must be a whole number from 1 to 1,000,000.")), QStringLiteral("redemptionValueMessage"), QStringLiteral("loyaltyMessage"),
         QStringLiteral("200"), QStringLiteral("200"), storedSetting([](const AppSettings& s) { return double(s.loyaltyRedeemPoints()); })},
        {"the redemption value", Screen::settings, named("redeemValueField"), always(QStringLiteral("abc")),
         always(QStringLiteral("The redemption value must be an amount from 0 to 1,000,000.")), QStringLiteral("redemptionValueMessage"), QStringLiteral("loyaltyMessage"),
         QStringLiteral("6"), QStringLiteral("6"), storedSetting([](const AppSettings& s) { return s.loyaltyRedeemValue(); })},
        {"the minimum points to redeem", Screen::settings, named("minimumRedeemField"), always(QStringLiteral("-1")),
         always(QStringLiteral("The minimum points to redeem must be a whole number from 0 to 1,000,000.")), QStringLiteral("minimumRedeemMessage"), QStringLiteral("loyaltyMessage"),
         QStringLiteral("50"), QStringLiteral("50"), storedSetting([](const AppSettings& s) { return double(s.loyaltyMinimumRedeem()); })},
        {"the discount limit", Screen::settings, named("discountLimitField"), byLocale(QStringLiteral("1,000"), QStringLiteral("1.000")), &thousands,
         QStringLiteral("discountLimitMessage"), QStringLiteral("approvalsMessage"), QStringLiteral("15"), QStringLiteral("15"), storedSetting([](const AppSettings& s) { return s.discountLimit(); })},
        {"a tax rate", Screen::settings, named("taxRateField"), byLocale(QStringLiteral("1,000"), QStringLiteral("1.000")), &thousands,
         QStringLiteral("taxRowMessage"), QStringLiteral("taxesMessage"), QStringLiteral("12"), QStringLiteral("0.12"), firstTax([](const Tax& t) { return QString::number(t.rate()); })},
        {"a tax name", Screen::settings, named("taxNameField"), always(QStringLiteral("|1")),
         always(QStringLiteral("A tax name can't contain \"|\" or a line break.")), QStringLiteral("taxRowMessage"), QStringLiteral("taxesMessage"),
         QStringLiteral("Levy"), QStringLiteral("Levy"), firstTax([](const Tax& t) { return t.name(); }), true},
    };
}

// Each way a person can try to leave the record, the screen or the application.
enum class Way { anotherRecord, newRecord, anotherSection, closing, ctrlQ, switchingStore, signingOut, backingUp };

// needsList marks ways that pick a row or use the list's New button; they are skipped on the
// settings, which opens no record.
struct WayOut {
    Way way;
    const char* name;
    bool needsList;
};

// The first test tries them in this order on one application, so each must leave things as they
// were for the next.
const WayOut kWaysOut[] = {
    {Way::anotherRecord, "another record", true},  {Way::newRecord, "New", true},
    {Way::anotherSection, "another section", false}, {Way::closing, "closing the window", false},
    {Way::ctrlQ, "Ctrl+Q", false},                  {Way::switchingStore, "switching store", false},
    {Way::signingOut, "signing out", false},         {Way::backingUp, "Back Up Now", false},
};

// Performs one way out and returns at once; the caller processes events and checks what happened.
// otherStore is used only when switching store.
void leaveBy(DravikApp& app, const InPlaceScreenPath& path, const MarketInfo& otherStore, Way way)
{
    QMainWindow& window = app.window();
    switch (way) {
    case Way::anotherRecord: clickListRow(shownList(app), path.another); return;
    case Way::newRecord: QTest::mouseClick(shownChild<QPushButton>(app, path.newButton), Qt::LeftButton); return;
    case Way::anotherSection: clickSidebarEntry(window, QStringLiteral("Dashboard")); return;
    // close() returns false when the close is refused, so a window that shuts fails here as well
    // as on the visibility check after.
    case Way::closing: EXPECT_FALSE(window.close()); return;
    // Sent to whichever widget has focus; for this way the caller leaves the keyboard in the
    // refused field.
    case Way::ctrlQ: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier); return;
    case Way::switchingStore:
        // The action's object name carries the store's id, so this asks to switch to the "Branch"
        // store made for that purpose.
        window.findChild<QAction*>(QStringLiteral("switchStore_") + MarketInfo::idText(otherStore.id))->trigger();
        return;
    case Way::signingOut: QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("signOutButton")), Qt::LeftButton); return;
    case Way::backingUp: window.findChild<QAction*>(QStringLiteral("backUpNowAction"))->trigger(); return;
    }
}

// Signed in as the administrator, on the screen and record the field belongs to.
QMainWindow& openRecordOf(DravikApp& app, const RefusalStore& store, const InPlaceScreenPath& path)
{
    QMainWindow& window = app.window();
    showActive(window);
    // The session's user is set directly, with no sign-in screen.
    app.session().setCurrentUser(store.admin);
    clickSidebarEntry(window, path.title);
    // Lets the section change settle before its list is searched for the record.
    QCoreApplication::processEvents();
    // The settings path has no record; the screen itself is what is edited.
    if (!path.record.isEmpty())
        clickListRow(shownList(app), path.record);
    QCoreApplication::processEvents();
    return window;
}

// A fresh store and application for each field and locale: types the refused text, tries every way
// out on that one application and checks after each that nothing moved and nothing was stored,
// then corrects the field and leaves.
void expectEveryWayOutRefusedUntilCorrected(const RefusingField& f, bool german)
{
    const InPlaceScreenPath& path = pathOf(f.screen);
    TempStoreDir dir;
    auto registry = makeRegistry(dir);
    DravikApp app(registry);
    const RefusalStore store = fillRefusalStore(app);
    // Gives the switching-store way another store to go to.
    const MarketInfo otherStore = registry->createMarket(QStringLiteral("Branch"));
    // Read once setup is done, so each way out is compared with the store in use before it.
    const auto activeStore = registry->activeMarketID();
    QMainWindow& window = openRecordOf(app, store, path);
    // Held as a QPointer so a field destroyed by a rebuilt screen shows as null instead of
    // dangling.
    const QPointer<QLineEdit> field = f.field(app);
    ASSERT_NE(field, nullptr);
    // Each call opens its own StoreReadBack and reads what is saved at that moment.
    const auto stored = [&] {
        StoreReadBack back(store.path);
        return path.stored(back);
    };
    const QString storedBefore = stored();
    // For an appending field, the expected text is the shown value followed by what is typed, e.g.
    // a tax's name then "|1"; otherwise selectAll makes the keys replace it, so it is just what is
    // typed.
    const QString typed = (f.appends ? field->text() : QString()) + f.typed(german);
    field->setFocus();
    if (f.appends)
        field->end(false);
    else
        field->selectAll();
    QTest::keyClicks(field, f.typed(german));
    // Guarded: the navigation and its sidebar are made again when the store or the person changes.
    const QPointer<QListWidget> sidebar = window.findChild<QListWidget*>(QStringLiteral("sectionList"));
    ASSERT_NE(sidebar, nullptr);

    for (const WayOut& out : kWaysOut) {
        // Skips another record and New on the settings.
        if (out.needsList && path.record.isEmpty())
            continue;
        SCOPED_TRACE(out.name);
        ASSERT_NE(sidebar, nullptr) << "the navigation was made afresh";
        // The keyboard is elsewhere, as after a click; Ctrl+Q is pressed in the field.
        if (out.way != Way::ctrlQ)
            sidebar->setFocus();
        // One attempt at leaving; events are then processed so any switch it triggered would have
        // happened before the checks.
        leaveBy(app, path, otherStore, out.way);
        QCoreApplication::processEvents();

        // Together these four checks show the window did not close, nobody signed out, the store
        // did not switch and no backup started.
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(app.session().currentUser(), store.admin);
        EXPECT_EQ(registry->activeMarketID(), activeStore);
        EXPECT_FALSE(app.environment().backupProgress().isRunning());
        EXPECT_EQ(shownSection(app), path.section);
        // ASSERT, because the checks below dereference the field.
        ASSERT_FALSE(field.isNull()) << "the screen was not made afresh";
        // Looking the field up again by name finds the same widget, so no second editor was made.
        EXPECT_EQ(f.field(app), field.data());
        EXPECT_EQ(field->text(), typed) << "what was typed stays to be corrected";
        auto* message = shownMessage(app, f.messageLabel);
        ASSERT_NE(message, nullptr);
        // Compared in the pass's locale, e.g. the German cost price expects thousands(true).
        EXPECT_EQ(message->message(), f.message(german));
        EXPECT_TRUE(message->isVisible());
        // A band is named only where the screen has one; it must stay hidden so the refusal is
        // told once, under the field.
        if (!f.band.isEmpty()) {
            auto* band = shownMessage(app, f.band);
            ASSERT_NE(band, nullptr);
            EXPECT_FALSE(band->isVisible()) << "said again in " << f.band.toStdString() << ": " << band->message().toStdString();
        }
        // Every way out except Ctrl+Q moved the keyboard to the sidebar first, so this shows the
        // screen gave it back to the field.
        EXPECT_EQ(QApplication::focusWidget(), field.data()) << "the refused field has the keyboard";
        // The sidebar shows the section on show, and the list the record.
        ASSERT_NE(sidebar, nullptr) << "the navigation was made afresh";
        // Exactly one selected sidebar entry, the screen's own, so the navigation did not move on
        // its own.
        ASSERT_NE(sidebar->currentItem(), nullptr);
        EXPECT_EQ(sidebar->currentItem()->text(), path.title);
        ASSERT_EQ(sidebar->selectedItems().size(), 1);
        EXPECT_EQ(sidebar->selectedItems().front()->text(), path.title);
        if (!path.record.isEmpty()) {
            // shownList is dereferenced here, which is reached only on paths with a record.
            const QModelIndexList highlighted = shownList(app)->selectionModel()->selectedIndexes();
            ASSERT_EQ(highlighted.size(), 1);
            // startsWith, as a row's text may begin with the record's name and carry more after
            // it.
            EXPECT_TRUE(highlighted.front().data().toString().startsWith(path.record));
        }
        // Compares the whole screen's stored text, so no other record was changed either.
        EXPECT_EQ(stored(), storedBefore) << "a refused value changes nothing stored";
    }

    // Corrected, the person moves on and the store holds the correction.
    field->setFocus();
    // selectAll even for appending fields, so the correction replaces the whole text, e.g. the tax
    // name becomes just "Levy".
    field->selectAll();
    QTest::keyClicks(field, f.correction);
    // Leaving to the Dashboard now has to succeed, which shows the corrected value is taken.
    clickSidebarEntry(window, QStringLiteral("Dashboard"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownSection(app), QStringLiteral("dashboard"));
    EXPECT_EQ(sidebar->currentItem()->text(), QStringLiteral("Dashboard"));
    // Read after leaving, since the correction is expected in the store once the person has moved
    // on.
    StoreReadBack back(store.path);
    EXPECT_EQ(f.storedValue(back), f.corrected);
}

} // namespace

// Every field of every in-place editor that refuses what was typed keeps the person on the record
// by every way out, with the text, its message and the keyboard in that field and nothing stored,
// until the value is corrected.
TEST(RefusedEntry, EveryRefusedFieldKeepsThePersonOnTheRecordByEveryWayOutUntilItIsCorrected)
{
    // Runs every field once in English and once under a LocaleSwitch, which the optional holds
    // only for the German pass and destroys at the end of that iteration.
    for (const bool german : {false, true}) {
        std::optional<LocaleSwitch> locale;
        if (german)
            locale.emplace();
        // refusingFields() is built afresh for each pass.
        for (const RefusingField& f : refusingFields()) {
            SCOPED_TRACE(std::string(f.name) + (german ? ", de_DE" : ", en"));
            expectEveryWayOutRefusedUntilCorrected(f, german);
        }
    }
}

namespace {

// Typed into an in-place editor beside a refused value: a field of the same record that reads.
struct TypedThatReads {
    // Looked up on the shown screen like the refused field.
    std::function<QLineEdit*(DravikApp&)> field;
    // Typed over the field's whole text.
    QString typed;
    // Reads this field back for the same record.
    std::function<QString(StoreReadBack&)> stored;
    // What the read-back must give, e.g. "0.12" where 12 is typed into a tax rate.
    QString expected;
};

// What an end from outside does with a refusing field: the value typed into another field of its
// record is saved, and the log names the record and the field as the screen does.
struct EndFromOutside {
    TypedThatReads reads;
    // How the log names the record, e.g. product “Nails”.
    QString record;
    // The field's label as the log gives it, e.g. Cost Price.
    QString field;
};

// Looks up the case by RefusingField::name; an unknown name records a failure and returns an empty
// case, whose empty reads.field the caller's ASSERT_TRUE stops on.
EndFromOutside endFromOutsideOf(const RefusingField& f)
{
    const auto nails = [](std::function<QString(const Product&)> value) { return storedOf<Product>(QStringLiteral("Nails"), std::move(value)); };
    // The other field for most product cases: barcode 600999 typed into Nails, which has none.
    const TypedThatReads nailsBarcode{named("productBarcodeField"), QStringLiteral("600999"), nails([](const Product& p) { return p.barcode(); }),
                                      QStringLiteral("600999")};
    const TypedThatReads kofiPhone{named("customerPhoneField"), QStringLiteral("0244 555 123"),
                                   storedOf<Customer>(QStringLiteral("Kofi Mensah"), [](const Customer& c) { return c.phone(); }),
                                   QStringLiteral("0244 555 123")};
    const TypedThatReads threshold{named("reorderThresholdField"), QStringLiteral("8"),
                                   storedSetting([](const AppSettings& s) { return s.lowStockDefaultThreshold(); }), QStringLiteral("8")};
    const TypedThatReads spend{named("spendPerPointField"), QStringLiteral("20"),
                               storedSetting([](const AppSettings& s) { return s.loyaltySpendPerPoint(); }), QStringLiteral("20")};
    // Both order-line cases type into the other field of the same line, and the log names the
    // order and the line.
    const QString nailsLine = QStringLiteral("purchase order PO-0001, line \u201CNails\u201D");
    const QString settings = QStringLiteral("Settings");
    // Where the SKU is the value that reads, the record label carries it, e.g. the barcode case
    // types NL-01 and expects product “Nails” (SKU NL-01). The tax-rate case names the tax by the
    // name typed, Levy; the tax-name case names it by its stored name.
    const std::map<std::string, EndFromOutside> cases{
        {"cost price", {nailsBarcode, QStringLiteral("product \u201CNails\u201D"), QStringLiteral("Cost Price")}},
        {"selling price", {nailsBarcode, QStringLiteral("product \u201CNails\u201D"), QStringLiteral("Selling Price")}},
        {"reorder level", {nailsBarcode, QStringLiteral("product \u201CNails\u201D"), QStringLiteral("Reorder Level")}},
        {"SKU", {nailsBarcode, QStringLiteral("product \u201CNails\u201D"), QStringLiteral("SKU")}},
        {"barcode",
         {{named("productSkuField"), QStringLiteral("NL-01"), nails([](const Product& p) { return p.sku(); }), QStringLiteral("NL-01")},
          QStringLiteral("product \u201CNails\u201D (SKU NL-01)"), QStringLiteral("Barcode")}},
        {"a service's commission",
         {{named("productSkuField"), QStringLiteral("SV-01"),
           storedOf<Product>(QStringLiteral("Haircut"), [](const Product& p) { return p.sku(); }), QStringLiteral("SV-01")},
          QStringLiteral("service \u201CHaircut\u201D (SKU SV-01)"), QStringLiteral("Commission for This Service")}},
        {"an order line's Ordered",
         {{lineField("lineCostField"), QStringLiteral("0.75"),
           storedOf<PurchaseOrderLine>(QStringLiteral("Nails"), [](const PurchaseOrderLine& l) { return QString::number(l.unitCost()); }),
           QStringLiteral("0.75")},
          nailsLine, QStringLiteral("Ordered")}},
        {"an order line's Unit Cost",
         {{lineField("lineQuantityField"), QStringLiteral("12"),
           storedOf<PurchaseOrderLine>(QStringLiteral("Nails"), [](const PurchaseOrderLine& l) { return QString::number(l.quantityOrdered()); }),
           QStringLiteral("12")},
          nailsLine, QStringLiteral("Unit Cost")}},
        {"a customer's Credit Limit", {kofiPhone, QStringLiteral("customer \u201CKofi Mensah\u201D"), QStringLiteral("Credit Limit")}},
        {"a customer's Email", {kofiPhone, QStringLiteral("customer \u201CKofi Mensah\u201D"), QStringLiteral("Email")}},
        {"a staff member's commission",
         {{named("staffPhoneField"), QStringLiteral("0244 000 111"),
           storedOf<StaffMember>(QStringLiteral("Esi Boateng"), [](const StaffMember& m) { return m.phone(); }), QStringLiteral("0244 000 111")},
          QStringLiteral("staff member \u201CEsi Boateng\u201D"), QStringLiteral("Commission")}},
        {"a supplier's Email",
         {{named("supplierPhoneField"), QStringLiteral("0302 777 888"),
           storedOf<Supplier>(QStringLiteral("Volta Wholesale"), [](const Supplier& s) { return s.phone(); }), QStringLiteral("0302 777 888")},
          QStringLiteral("supplier \u201CVolta Wholesale\u201D"), QStringLiteral("Email")}},
        {"the default reorder threshold", {spend, settings, QStringLiteral("Default Reorder Threshold")}},
        {"the spend per point", {threshold, settings, QStringLiteral("Earn 1 Point for Every")}},
        {"the points of a redemption",
         {{named("redeemValueField"), QStringLiteral("6"), storedSetting([](const AppSettings& s) { return s.loyaltyRedeemValue(); }),
           QStringLiteral("6")},
          settings, QStringLiteral("Redemption Value (points)")}},
        {"the redemption value",
         {{named("redeemPointsField"), QStringLiteral("200"),
           storedSetting([](const AppSettings& s) { return double(s.loyaltyRedeemPoints()); }), QStringLiteral("200")},
          settings, QStringLiteral("Redemption Value (amount)")}},
        {"the minimum points to redeem", {spend, settings, QStringLiteral("Minimum Points to Redeem")}},
        {"the discount limit", {threshold, settings, QStringLiteral("Discount Limit")}},
        {"a tax rate",
         {{named("taxNameField"), QStringLiteral("Levy"), firstTax([](const Tax& t) { return t.name(); }), QStringLiteral("Levy")},
          QStringLiteral("tax \u201CLevy\u201D"), QStringLiteral("Rate")}},
        {"a tax name",
         {{named("taxRateField"), QStringLiteral("12"), firstTax([](const Tax& t) { return QString::number(t.rate()); }), QStringLiteral("0.12")},
          QStringLiteral("tax \u201CNHIL\u201D"), QStringLiteral("Name")}},
    };
    // The map is keyed by std::string; the const char* name converts for the lookup.
    const auto found = cases.find(f.name);
    if (found == cases.end()) {
        ADD_FAILURE() << "no end from outside for " << f.name;
        return {};
    }
    return found->second;
}

void expectEndFromOutsideSavesWhatReads(const RefusingField& f)
{
    // One fresh application per field, with no German pass: the typed text and the message come
    // from the English side.
    const EndFromOutside end = endFromOutsideOf(f);
    // Stops the case when endFromOutsideOf found no entry.
    ASSERT_TRUE(end.reads.field);
    const InPlaceScreenPath& path = pathOf(f.screen);
    TempStoreDir dir;
    DravikApp app(makeRegistry(dir));
    const RefusalStore store = fillRefusalStore(app);
    QMainWindow& window = openRecordOf(app, store, path);
    // The refused field's stored value, read before anything is typed, is what must remain after
    // the end.
    const auto refusedStored = [&] {
        StoreReadBack back(store.path);
        return f.storedValue(back);
    };
    // Read before typing, so it is the value saved by fillRefusalStore.
    const QString refusedBefore = refusedStored();

    // The value that reads is typed first and the refused one last, so the refused field holds the
    // keyboard when the end comes.
    QLineEdit* reads = end.reads.field(app);
    ASSERT_NE(reads, nullptr);
    reads->setFocus();
    reads->selectAll();
    QTest::keyClicks(reads, end.reads.typed);
    QLineEdit* refused = f.field(app);
    ASSERT_NE(refused, nullptr);
    // The same expected text as in the first test: the shown value plus the suffix for an
    // appending field, else just what is typed.
    const QString typed = (f.appends ? refused->text() : QString()) + f.typed(false);
    refused->setFocus();
    if (f.appends)
        refused->end(false);
    else
        refused->selectAll();
    QTest::keyClicks(refused, f.typed(false));

    // Created before the end so the lines it logs can be searched.
    LogCapture log;
    // The reason given here reappears in the expected log line as "as SIGTERM came".
    app.endFromOutside(QStringLiteral("SIGTERM came"));
    {
        // Read through a context of its own, after the end has run.
        StoreReadBack back(store.path);
        EXPECT_EQ(end.reads.stored(back), end.reads.expected) << "what was typed and reads is saved";
        EXPECT_EQ(f.storedValue(back), refusedBefore) << "what was refused is not";
    }
    // Built from the case: the field's label, the record's label, the full text typed in the field
    // and the English refusal message.
    const QString told = QStringLiteral("What was typed into %1 of %2 (\u201C%3\u201D) was refused and is not saved, as SIGTERM came and nobody can be asked: %4")
                             .arg(end.field, end.record, typed, f.message(false));
    // filter matches substrings; exactly one logged line must contain the sentence, so the refusal
    // is logged once.
    EXPECT_EQ(log.lines().filter(told).size(), 1) << told.toStdString() << "\nnot in:\n" << log.lines().join(QLatin1Char('\n')).toStdString();
    // No logged line may contain this phrase in any case here.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("screen(s) was refused")).isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    // The end from outside closes the window even though a field still refuses its value.
    EXPECT_FALSE(window.isVisible());
    // The request to exit is spent, as it would be by main's return.
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    // exec runs until the exit that the zero-delay timer queues, so it returns at once instead of
    // waiting.
    QApplication::exec();
}

} // namespace

// Ended from outside (a signal, the session's end, the window destroyed), nobody can be asked to
// correct a value a field refused: each in-place editor puts it back and logs the record, the
// field and the text typed, and saves the other fields of the record that read.
TEST(RefusedEntry, EndedFromOutsideEveryEditorSavesTheFieldsThatReadAndLogsTheOneRefused)
{
    // Each field gets its own application and store, so one end does not affect the next case.
    for (const RefusingField& f : refusingFields()) {
        SCOPED_TRACE(f.name);
        expectEndFromOutsideSavesWhatReads(f);
    }
}
