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
//   app_end_child <registry ini> <support folder> recalled   a held sale taken back into the till's cart
//   app_end_child <registry ini> <support folder> print <lp> lpstat never answers
//   app_end_child <registry ini> <support folder> backup <documents folder>
//                 Back Up Now runs and its first file write waits (it says "backing up") until a
//                 line "go" comes; "quit" chooses Quit, "switch" switches to the store "Second";
//                 each says "asked" once done
//   app_end_child <registry ini> <support folder> export|import|backup-now|close-till <file or folder>
//                 as an administrator would do it, answered by a stand-in for the person who
//                 says on standard output what was shown ("shown: …", "said: …")
// Prints "ready" on standard output once the screen is as described.

#include "App/AppMain.h"
#include "App/CustomerInPlace.h"
#include "App/DravikApp.h"
#include "App/RecalledCartOnTill.h"
#include "App/WindowDestroyedNotice.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/LpPrintClient.h"
#include "Services/MarketRegistry.h"
#include "Services/PrinterDirectory.h"
#include "Services/SystemPrinterDirectory.h"
#include "Services/PlatformServices.h"
#include "Utilities/FileIO.h"
#include "ViewModels/ProductsScreenModel.h"
#include "ViewModels/StoresSettingsModel.h"
#include "Components/MessageLabel.h"
#include "Views/Products/ProductEditorView.h"
#include "Views/Products/ProductsView.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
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

// The backup's file operations, whose first write away from the window's thread waits for the
// test's word: the backup is under way for as long as the test needs.
class HeldFileIO : public FileIO {
public:
    int openForWriting(const QString& path, bool exclusive, int& fd) override
    {
        if (QThread::currentThread() != qApp->thread() && !m_held) {
            m_held = true;
            say("backing up");
            m_go.acquire();
        }
        return FileIO::openForWriting(path, exclusive, fd);
    }
    void go() { m_go.release(); }

private:
    bool m_held = false;
    QSemaphore m_go;
};

HeldFileIO& heldFileIO()
{
    static HeldFileIO io;
    return io;
}

// Stands in for the person: the file to use is chosen, every message and alert is said on
// standard output and answered with its safe choice.
class PersonStandIn : public FileDialogs, public MessagePresenter, public AlertPresenter {
public:
    explicit PersonStandIn(QString file) : m_file(std::move(file)) {}
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return m_file; }
    std::optional<QString> chooseFileToSave(const QString&, const QString&, const QStringList&) override { return m_file; }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    void showMessage(const QString& title, const QString& message) override { shown(title, message); }
    bool confirm(const QString& title, const QString& message, const QString&, bool) override
    {
        shown(title, message);
        return false;
    }
    int showAlert(const Alert& alert) override
    {
        shown(alert.title, alert.text);
        return alert.defaultButton;
    }

private:
    static void shown(const QString& title, const QString& text)
    {
        say(QStringLiteral("shown: %1 | %2").arg(title, text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
    }
    QString m_file;
};

// What the window's messages say now, one line each.
void sayMessagesShown(const DravikApp& app)
{
    for (const MessageLabel* label : app.window().findChildren<MessageLabel*>())
        if (label->isVisible() && !label->message().isEmpty())
            say(QStringLiteral("said: %1").arg(label->message()).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
}

// As the person chooses it in the menus.
void triggerAction(const DravikApp& app, const QString& name)
{
    auto* action = app.window().findChild<QAction*>(name);
    if (action && action->isEnabled())
        action->trigger();
    else
        say("no action");
}

void clickButton(const DravikApp& app, const QString& name)
{
    if (auto* button = app.window().findChild<QPushButton*>(name))
        button->click();
    else
        say("no button");
}

// What the test asks on standard input, as the window system or the person would do it; one
// line after the other.
void followInput(DravikApp& app)
{
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, &app, [&app, input, pending] {
        char chunk[256] = {};
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input->setEnabled(false);
            return;
        }
        pending->append(chunk, qsizetype(n));
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QByteArray line = pending->left(end);
            pending->remove(0, end + 1);
            if (line == "close") {
                app.window().windowHandle()->close();
            } else if (line == "destroy") {
                tellWindowDestroyed(app.window());
            } else if (line == "go") {
                heldFileIO().go();
            } else if (line == "quit") {
                triggerAction(app, QStringLiteral("quitAction"));
                say("asked");
            } else if (line == "switch") {
                for (const MarketInfo& market : app.environment().marketRegistry().allMarkets())
                    if (market.name == QLatin1String("Second"))
                        StoresSettingsModel::switchStore(app.environment(), market);
                say("asked");
            } else if (line == "messages") {
                sayMessagesShown(app);
                say("end of messages");
            }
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
    std::unique_ptr<PersonStandIn> person;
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
        } else if (what == QLatin1String("recalled")) {
            if (!RecalledCartOnTill::ringUpRecalledCart(app))
                return say("no till");
        } else if (what == QLatin1String("refused")) {
            if (!typeACodeInUse(app))
                return say("no product editor");
        } else if (what == QLatin1String("print") && args.size() == 5) {
            client = std::make_unique<LpPrintClient>(args[4]);
            PrinterLookups::list(app.environment().deviceJobRunner(), &app.window(), SystemPrinterDirectory(*client).lookup(),
                                 [](const std::vector<InstalledPrinter>&, const std::optional<QString>&) { say("answered"); });
        } else if (what == QLatin1String("backup") && args.size() == 5) {
            AppEnvironment& environment = app.environment();
            environment.setDocumentsFolder(args[4]);
            environment.setFileIO(&heldFileIO());
            environment.marketRegistry().createMarket(QStringLiteral("Second"));
            if (!showSectionSignedIn(app, AppSection::dashboard))
                return say("no navigation");
            triggerAction(app, QStringLiteral("backUpNowAction"));
        } else if (args.size() == 5 && QStringList{QStringLiteral("export"), QStringLiteral("import"), QStringLiteral("backup-now"),
                                                   QStringLiteral("close-till")}.contains(what)) {
            AppEnvironment& environment = app.environment();
            person = std::make_unique<PersonStandIn>(args[4]);
            environment.setFileDialogs(person.get());
            environment.setMessagePresenter(person.get());
            environment.setAlertPresenter(person.get());
            environment.setDocumentsFolder(args[4]);
            if (what == QLatin1String("backup-now")) {
                if (!showSectionSignedIn(app, AppSection::dashboard))
                    return say("no navigation");
                triggerAction(app, QStringLiteral("backUpNowAction"));
            } else if (what == QLatin1String("close-till")) {
                if (!showSectionSignedIn(app, AppSection::till))
                    return say("no navigation");
                auto* counted = app.window().findChild<QLineEdit*>(QStringLiteral("countedCashField"));
                if (!counted)
                    return say("no till");
                QTest::keyClicks(counted, QStringLiteral("50.00"));
                clickButton(app, QStringLiteral("closeTillButton"));
            } else {
                if (!showSectionSignedIn(app, AppSection::products))
                    return say("no navigation");
                clickButton(app, what == QLatin1String("export") ? QStringLiteral("exportButton") : QStringLiteral("importButton"));
            }
        } else {
            return say("unknown");
        }
        say("ready");
    });
}
