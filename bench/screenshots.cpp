// Screenshots of every built screen at 1280×800, for looking at them as a shop owner would.
//
//   QT_QPA_PLATFORM=offscreen ./build/screenshots [folder]      (default /tmp/merovant-shots)
//
// Runs the application on a new store in a temporary folder, fills it with a small catalogue,
// walks through first-run setup, sign-in, every section of the sidebar and the sheets and
// messages of the products and inventory screens, and writes one PNG per view. Ends with one
// line of figures like every program here.

#include "App/AppIcon.h"
#include "App/DravikApp.h"
#include "Components/AppStyle.h"
#include "Components/NewCategorySheet.h"
#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/Customer.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/AppSection.h"
#include "Services/InventoryServicing.h"
#include "Services/MarketRegistry.h"
#include "Services/SessionStore.h"
#include "Services/TaxSetup.h"
#include "Utilities/Brand.h"
#include "Utilities/Rounding.h"
#include "ViewModels/LoginViewModel.h"
#include "ViewModels/ProductEditorViewModel.h"
#include "Views/Inventory/StockAdjustmentSheet.h"
#include "Views/Login/LoginView.h"
#include "Views/Navigation/RootView.h"
#include "Views/POS/ReceiptView.h"
#include "Views/POS/SendReceiptSheet.h"
#include "Views/Products/ProductEditorView.h"
#include "Views/Products/ProductsView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>

namespace {

// Folder the PNGs are written to; set once in main from the first argument before any shot is
// taken.
QString g_folder;
// Counts only the images that were actually written, for the closing line of figures.
int g_shots = 0;

// Three rounds, so that events posted while earlier ones were handled, and the deletions they
// schedule, are handled before anything is looked at.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        // Screens replaced by others go now, as they would in the running application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Settles first, so that layouts and repaints triggered by the last action are in the image; a
// failed save is reported on stderr and not counted.
void shoot(QWidget& widget, const QString& name)
{
    settle();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    if (widget.grab().save(path))
        ++g_shots;
    else
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

// Returns null when no child has that object name; each caller below decides what to do then.
template <class T> T* find(QWidget& root, const char* name) { return root.findChild<T*>(QString::fromLatin1(name)); }

// Selecting everything first makes the typed text replace what the field held, as a person
// overwriting it would; a missing field is quietly skipped.
void typeInto(QLineEdit* edit, const QString& text)
{
    if (!edit)
        return;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Settles even when no button of that name exists, so the next shot still sees a quiet event loop.
void click(QWidget& root, const char* name)
{
    if (auto* b = find<QAbstractButton>(root, name))
        b->click();
    settle();
}

// Every product gets the default tax setup for the store's settings right after it is created,
// before the single save in fillStore.
Product* addProduct(ModelContext& ctx, AppSettings* settings, const QString& sku, const QString& name, Category* category, double cost,
                    double price, double stock, ProductType type, SellingUnit unit, const QString& supplier)
{
    auto* p = ctx.create<Product>(sku, QString(), name, category, cost, price, 0.0, stock, 5.0, supplier, true, type, unit);
    TaxSetup::applyDefault(*p, ctx, settings);
    return p;
}

// A hardware shop's small catalogue.
void fillStore(AppEnvironment& env)
{
    // Creates three categories and seven products, and saves them with one save at the end.
    ModelContext& ctx = env.modelContext();
    AppSettings* settings = env.loadOrCreateSettings();
    auto* tools = ctx.create<Category>(QStringLiteral("Hand Tools"), QStringLiteral("#1E6FD9"), qint64(0));
    auto* fixings = ctx.create<Category>(QStringLiteral("Fixings"), QStringLiteral("#0F8A7E"), qint64(1));
    auto* paint = ctx.create<Category>(QStringLiteral("Paint"), QStringLiteral("#8E44D6"), qint64(2));
    addProduct(ctx, settings, QStringLiteral("HW-001"), QStringLiteral("Claw Hammer 16oz"), tools, 45, 79.5, 14, ProductType::inventory,
               SellingUnit::each, QStringLiteral("Kasapreko Tools"));
    addProduct(ctx, settings, QStringLiteral("HW-002"), QStringLiteral("Screwdriver Set (6 pc)"), tools, 60, 99, 3, ProductType::inventory,
               SellingUnit::each, QStringLiteral("Kasapreko Tools"));
    addProduct(ctx, settings, QStringLiteral("FX-010"), QStringLiteral("Wood Screws 40mm"), fixings, 22, 38, 12.5, ProductType::inventory,
               SellingUnit::kg, QString());
    addProduct(ctx, settings, QString(), QStringLiteral("Masonry Nails"), fixings, 18, 30, 2, ProductType::inventory, SellingUnit::kg,
               QString());
    addProduct(ctx, settings, QStringLiteral("PT-100"), QStringLiteral("Emulsion Paint White 4L"), paint, 120, 185, 9, ProductType::inventory,
               SellingUnit::each, QStringLiteral("Azar Paints"));
    // The service and the non-inventory item have no category and zero stock, so those screens
    // show their own layouts.
    addProduct(ctx, settings, QStringLiteral("SV-1"), QStringLiteral("Key Cutting"), nullptr, 0, 15, 0, ProductType::service, SellingUnit::each,
               QString());
    addProduct(ctx, settings, QStringLiteral("BG-1"), QStringLiteral("Carrier Bag"), nullptr, 0.2, 0.5, 0, ProductType::nonInventory,
               SellingUnit::each, QString());
    ctx.save();
}

QListWidget* sections(QMainWindow& window) { return find<QListWidget>(window, "sectionList"); }

// Selects the first row whose text, in any checked role, contains the given text; the list is left
// as it was when nothing matches.
void selectRow(QListView* list, const QString& text)
{
    if (!list)
        return;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        bool matches = false;
        // The role count runs 0, 1, … up to AccessibleTextRole, then jumps to UserRole and goes on
        // to UserRole + 31, so custom roles a model might use for names are searched as well as
        // the standard ones.
        for (int role = 0; role < Qt::UserRole + 32 && !matches; role = role == Qt::AccessibleTextRole ? Qt::UserRole : role + 1)
            matches = index.data(role).toString().contains(text);
        if (matches) {
            list->setCurrentIndex(index);
            break;
        }
    }
    settle();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The style is set before the main window exists, so every widget is built with it.
    QApplication::setStyle(new AppStyle);
    QGuiApplication::setApplicationDisplayName(Brand::productName());
    QApplication::setWindowIcon(AppIcon::icon());
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/merovant-shots");
    QDir().mkpath(g_folder);

    QTemporaryDir dir;
    // The registry and support files live inside the temporary folder, so the run leaves nothing
    // behind once dir is destroyed at the end of main.
    auto registry = std::make_shared<MarketRegistry>(dir.filePath(QStringLiteral("registry.ini")),
                                                     dir.filePath(QStringLiteral("support")));
    DravikApp dravik(registry);
    QMainWindow& window = dravik.window();
    window.resize(1280, 800);
    window.show();
    settle();
    AppEnvironment& env = dravik.environment();
    SessionStore& session = dravik.session();

    // First run, empty and with a message.
    shoot(window, QStringLiteral("01-first-run"));
    // Pressing create on the empty first-run form gives the message in the next shot.
    click(window, "createAccountButton");
    shoot(window, QStringLiteral("02-first-run-message"));

    // Sign-in.
    env.loadOrCreateSettings()->setBusinessName(QStringLiteral("Kofi's Hardware"));
    // The account is made directly through the auth service instead of the form, with a password
    // and a PIN for the two sign-in modes.
    User* admin = env.authService().createUser(QStringLiteral("Kofi Boateng"), QStringLiteral("kofi"), QStringLiteral("secret1"), UserRole::admin,
                                               QStringLiteral("2468"));
    fillStore(env);
    session.setSettings(env.loadOrCreateSettings());
    // Clearing the user brings the window back to the sign-in screen with the filled store behind
    // it.
    session.setCurrentUser(nullptr);
    settle();
    shoot(window, QStringLiteral("03-sign-in"));
    typeInto(find<QLineEdit>(window, "usernameField"), QStringLiteral("kofi"));
    // A wrong password, submitted, for the error shot.
    typeInto(find<QLineEdit>(window, "passwordField"), QStringLiteral("wrong"));
    if (auto* login = find<LoginView>(window, "loginView"))
        login->submit();
    shoot(window, QStringLiteral("04-sign-in-error"));
    click(window, "pinModeButton");
    if (auto* login = find<LoginView>(window, "loginView")) {
        // Five wrong PINs in a row, for the locked state the next shot is named after.
        for (int i = 0; i < 5; ++i) {
            login->viewModel().setPin(QStringLiteral("1111"));
            login->submit();
        }
    }
    shoot(window, QStringLiteral("05-sign-in-pin-locked"));
    click(window, "passwordModeButton");
    shoot(window, QStringLiteral("06-sign-in-password-while-pin-locked"));

    // Every section of the sidebar.
    session.setCurrentUser(admin);
    settle();
    shoot(window, QStringLiteral("10-navigation"));
    if (QListWidget* list = sections(window)) {
        for (int row = 0; row < list->count(); ++row) {
            // File names come from the row and its title: row 2 with a title such as "Stock &
            // Orders" becomes "stock-&-orders", then "stock--orders", giving
            // 13-section-stock--orders.png.
            list->setCurrentRow(row);
            QString name = list->item(row)->text().toLower();
            name.replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char('&'));
            shoot(window, QStringLiteral("%1-section-%2").arg(11 + row).arg(name));
        }
    }

    // Products: a product open, a refused SKU and price, the new-category sheet, the delete confirmation.
    if (QListWidget* list = sections(window)) {
        // Chooses the row whose title equals the products section's title; if none matches, the
        // last section chosen above stays current.
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == AppSections::title(AppSection::products))
                list->setCurrentRow(row);
    }
    settle();
    if (auto* products = find<ProductsView>(window, "productsView")) {
        selectRow(find<QListView>(*products, "productsList"), QStringLiteral("Claw Hammer"));
        shoot(window, QStringLiteral("30-products-editor"));
        if (ProductEditorView* editor = products->editor()) {
            // HW-002 already belongs to the screwdriver set and the price is negative, so the
            // editor shows both refusals; HW-001 is typed back afterwards to restore the hammer's
            // own SKU.
            typeInto(find<QLineEdit>(*editor, "productSkuField"), QStringLiteral("HW-002"));
            typeInto(find<QLineEdit>(*editor, "sellingPriceEdit"), QStringLiteral("-5"));
            QTest::keyClick(find<QLineEdit>(*editor, "sellingPriceEdit"), Qt::Key_Return);
            shoot(window, QStringLiteral("31-products-editor-refusals"));
            typeInto(find<QLineEdit>(*editor, "productSkuField"), QStringLiteral("HW-001"));
            settle();

            // The confirmation is built here from the editor's own message and shown without exec,
            // so it can be grabbed without blocking the run.
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete this product?"), editor->viewModel().deleteConfirmationMessage(),
                            QMessageBox::NoButton, &window);
            box.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
            box.setDefaultButton(box.addButton(QMessageBox::Cancel));
            box.show();
            shoot(box, QStringLiteral("32-products-delete-confirmation"));
            box.hide();

            NewCategorySheet sheet(env.modelContext(), &window);
            sheet.show();
            // Create is pressed with the name still empty to get the message; typing a name
            // afterwards shows the corrected sheet.
            click(sheet, "createCategoryButton");
            shoot(sheet, QStringLiteral("33-new-category-sheet-message"));
            typeInto(find<QLineEdit>(sheet, "categoryNameField"), QStringLiteral("Plumbing"));
            shoot(sheet, QStringLiteral("34-new-category-sheet-corrected"));
            sheet.hide();
        }
        selectRow(find<QListView>(*products, "productsList"), QStringLiteral("Key Cutting"));
        shoot(window, QStringLiteral("35-products-service"));
        // A search matching nothing, for the empty state, before the field is cleared again.
        typeInto(find<QLineEdit>(*products, "productSearchField"), QStringLiteral("no such thing"));
        shoot(window, QStringLiteral("36-products-empty"));
        typeInto(find<QLineEdit>(*products, "productSearchField"), QString());
    }

    // Inventory: a product's detail and the stock sheet.
    if (QListWidget* list = sections(window)) {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == AppSections::title(AppSection::inventory))
                list->setCurrentRow(row);
    }
    settle();
    if (QWidget* inventory = find<QWidget>(window, "inventoryView")) {
        selectRow(find<QListView>(*inventory, "inventoryList"), QStringLiteral("Wood Screws"));
        shoot(window, QStringLiteral("40-inventory-detail"));
        ModelContext& ctx = env.modelContext();
        // The sheet needs the product itself, so it is looked up by name; fillStore makes only one
        // product with this name.
        Product* screws = nullptr;
        for (Product* p : ctx.fetch<Product>())
            if (p->name().startsWith(QStringLiteral("Wood Screws")))
                screws = p;
        if (screws) {
            StockAdjustmentSheet sheet(*screws, &env, &session, &window);
            sheet.show();
            shoot(sheet, QStringLiteral("41-stock-sheet"));
            // A positive quantity shows the preview; a negative one applied gives the message in
            // the next shot.
            typeInto(find<QLineEdit>(sheet, "quantityField"), QStringLiteral("10"));
            shoot(sheet, QStringLiteral("42-stock-sheet-preview"));
            typeInto(find<QLineEdit>(sheet, "quantityField"), QStringLiteral("-1"));
            click(sheet, "applyButton");
            shoot(sheet, QStringLiteral("43-stock-sheet-message"));
            sheet.hide();
        }
    }

    // The receipt of a sale with a customer, and its send sheet.
    {
        ModelContext& ctx = env.modelContext();
        Customer* customer = ctx.create<Customer>(QStringLiteral("Esi Mensah"), QStringLiteral("024 123 4567"), QString(), QString(), 340);
        Sale* sale = ctx.create<Sale>(QStringLiteral("INV-20250314-0042"), session.currentUser(), customer, nullptr);
        std::vector<Product*> sold = ctx.fetch<Product>();
        double subtotal = 0;
        // Takes at most three products, with quantities 1, 2 and 3, each carrying the same three
        // tax components that add up to 0.2.
        for (std::size_t i = 0; i < sold.size() && i < 3; ++i) {
            SaleItem* item = ctx.create<SaleItem>(sold[i], double(i + 1), sold[i]->sellingPrice(), 0.0, 0.2, 0.0, false);
            item->setTaxComponentsRaw(QStringLiteral("VAT|0.15\nNHIL|0.025\nGETFund Levy|0.025"));
            item->setSale(sale);
            subtotal += item->grossAmount();
        }
        sale->setSubtotal(subtotal);
        // Tax and total are derived at that same 20 % rate, rounded as money.
        sale->setTaxTotal(Rounding::money(subtotal * 0.2));
        sale->setTotal(Rounding::money(subtotal * 1.2));
        // Cash tendered is the total rounded up to the next 10 and change is the difference: a
        // total of 237.4 gives 240 tendered and 2.6 change.
        Payment* cash = ctx.create<Payment>(PaymentMethodType::cash, sale->total(), std::ceil(sale->total() / 10) * 10,
                                            std::ceil(sale->total() / 10) * 10 - sale->total(), QString());
        cash->setSale(sale);
        // Points are one per full 10 of the total, so 237.4 earns 23.
        sale->setPointsEarned(qint64(sale->total() / 10));
        ctx.save();
        // When no receipt is presented, the two receipt shots are skipped.
        if (ReceiptView* receipt = ReceiptView::present(env, *sale, &window)) {
            shoot(*receipt, QStringLiteral("50-receipt"));
            receipt->openSendSheet(ReceiptChannel::sms);
            if (SendReceiptSheet* sheet = receipt->sendSheet())
                shoot(*sheet, QStringLiteral("51-receipt-send-sheet"));
            receipt->close();
        }
    }

    // The single closing line of figures, with the folder and the number of images written.
    std::printf("screenshots folder=%s shots=%d\n", qPrintable(g_folder), g_shots);
    return 0;
}
