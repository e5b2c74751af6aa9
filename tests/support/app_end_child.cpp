// The application as `main` runs it, on a registry and data folder of the test's, with its window
// off screen: a customer is typed into in place (or a print waits on a printing system that never
// answers), then the child says "ready" and the process id of the stand-in clients' folder, and
// runs until it is ended from outside: a signal, or a line on its standard input ("close": the
// window is closed as a window manager closes it; "destroy": the window system says the window
// was destroyed).
//
//   app_end_child <registry ini> <support folder> phone      the phone number typed in place
//   app_end_child <registry ini> <support folder> email      the phone number, then an e-mail address the field refuses
//   app_end_child <registry ini> <support folder> refused    a product code another product has
//   app_end_child <registry ini> <support folder> print <lp> lpstat never answers
// Prints "ready" on standard output once the screen is as described.

#include "App/AppMain.h"
#include "App/CustomerInPlace.h"
#include "App/DravikApp.h"
#include "App/WindowDestroyedNotice.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/LpPrintClient.h"
#include "Services/MarketRegistry.h"
#include "Services/PrinterDirectory.h"
#include "Services/SystemPrinterDirectory.h"
#include "Views/Products/ProductEditorView.h"
#include "Views/Products/ProductsView.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Shows the customer "Kofi", made for it.
CustomersView* showCustomer(DravikApp& app)
{
    ModelContext& ctx = app.environment().modelContext();
    Customer* kofi = ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    ctx.save();
    return showCustomerInPlace(app, kofi->id());
}

// Shows the product "Nails" with the code of "Claw Hammer" typed into it.
bool typeACodeInUse(DravikApp& app)
{
    ModelContext& ctx = app.environment().modelContext();
    ctx.create<Product>(QStringLiteral("HW-001"), QString(), QStringLiteral("Claw Hammer"), nullptr, 2.0, 4.0, 0.0, 10.0, 5.0, QString(), true,
                        ProductType::inventory, SellingUnit::each);
    ctx.create<Product>(QString(), QString(), QStringLiteral("Nails"), nullptr, 0.5, 1.0, 0.0, 10.0, 5.0, QString(), true, ProductType::inventory,
                        SellingUnit::each);
    ctx.save();
    if (!showSectionSignedIn(app, AppSection::products))
        return false;
    auto* view = app.window().findChild<ProductsView*>();
    if (!view)
        return false;
    QListView* list = view->list();
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        const QModelIndex index = list->model()->index(i, 0);
        if (index.data().toString() == QLatin1String("Nails"))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    if (!view->editor())
        return false;
    auto* sku = view->editor()->findChild<QLineEdit*>(QStringLiteral("productSkuField"));
    sku->setFocus();
    QTest::keyClicks(sku, QStringLiteral("HW-001"));
    return true;
}

// What the test asks on standard input, as the window system would do it.
void followInput(DravikApp& app)
{
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(input, &QSocketNotifier::activated, &app, [&app, input] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            input->setEnabled(false);
            return;
        }
        if (std::strncmp(line, "close", 5) == 0) {
            app.window().windowHandle()->close();
        } else if (std::strncmp(line, "destroy", 7) == 0) {
            tellWindowDestroyed(app.window());
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() < 4)
        return 2;
    const QString what = args[3];
    auto registry = std::make_shared<MarketRegistry>(args[1], args[2]);
    std::unique_ptr<LpPrintClient> client;
    return AppMain::run(registry, [&](DravikApp& app) {
        followInput(app);
        if (what == QLatin1String("phone")) {
            CustomersView* view = showCustomer(app);
            if (!view)
                return say("no customer screen");
            QTest::keyClicks(view->findChild<QLineEdit*>(QStringLiteral("customerPhoneField")), QStringLiteral("0244 555 123"));
        } else if (what == QLatin1String("email")) {
            CustomersView* view = showCustomer(app);
            if (!view)
                return say("no customer screen");
            QTest::keyClicks(view->findChild<QLineEdit*>(QStringLiteral("customerPhoneField")), QStringLiteral("0244 555 123"));
            auto* email = view->findChild<QLineEdit*>(QStringLiteral("customerEmailField"));
            email->setFocus();
            QTest::keyClicks(email, QStringLiteral("kofi@@example"));
        } else if (what == QLatin1String("refused")) {
            if (!typeACodeInUse(app))
                return say("no product editor");
        } else if (what == QLatin1String("print") && args.size() == 5) {
            client = std::make_unique<LpPrintClient>(args[4]);
            PrinterLookups::list(app.environment().deviceJobRunner(), &app.window(), SystemPrinterDirectory(*client).lookup(),
                                 [](const std::vector<InstalledPrinter>&, const std::optional<QString>&) { say("answered"); });
        } else {
            return say("unknown");
        }
        say("ready");
    });
}
