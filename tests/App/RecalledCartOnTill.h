#pragma once

// A running application's till as a cashier leaves it after taking a held sale back: two sales
// held ("Hold #1", one bag of sugar; "Hold #2", rice and oil for ₵104.49), then Held Sales, and
// Recall on "Hold #2". Driven by clicks and keys on the window, as the cashier does it; shared by
// the tests in this process and the child process that is ended from outside.

#include "App/CustomerInPlace.h"
#include "App/DravikApp.h"
#include "Models/HeldSale.h"
#include "Models/Product.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "support/ShownWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

namespace RecalledCartOnTill {

inline const QString heldLabel = QStringLiteral("Hold #2");
inline const QString otherLabel = QStringLiteral("Hold #1");
inline const QString heldAmount = QStringLiteral("₵104.49");

// Lets the screens see what changed, as the next turns of the event loop would.
inline void settle(DravikApp& app)
{
    app.environment().modelContext().flushChangeNotifications();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The shown widget of that name in any of the application's windows (its sheets too).
template <class T = QWidget> QPointer<T> shown(const QString& name) { return shownWidget<T>(name); }

// A click on the shown button of that name; false when there is none.
inline bool click(DravikApp& app, const QString& name, QWidget* within = nullptr)
{
    QPointer<QAbstractButton> button;
    if (within) {
        for (QAbstractButton* b : within->findChildren<QAbstractButton*>(name))
            if (b->isVisible())
                button = b;
    } else {
        button = shown<QAbstractButton>(name);
    }
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    settle(app);
    return true;
}

// A scanned code: typed into the scan field, then Return.
inline bool scan(DravikApp& app, const QString& code)
{
    const QPointer<QLineEdit> field = shown<QLineEdit>(QStringLiteral("posSearchField"));
    if (!field)
        return false;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, code);
    QTest::keyClick(field, Qt::Key_Return);
    settle(app);
    return true;
}

// The row of the held-sales sheet on show with that label; none when it is not listed.
inline QWidget* heldRow(const QString& label)
{
    const QPointer<QWidget> sheet = shown(QStringLiteral("heldSalesSheet"));
    if (!sheet)
        return nullptr;
    for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("heldSaleRow")))
        if (row->isVisible())
            if (auto* text = row->findChild<QLabel*>(QStringLiteral("heldSaleLabel")); text && text->text() == label)
                return row;
    return nullptr;
}

// Held Sales opened, and the row's button clicked (Recall or Cancel).
inline bool clickInHeldSales(DravikApp& app, const QString& label, const QString& button)
{
    if (!shown(QStringLiteral("heldSalesSheet")) && !click(app, QStringLiteral("heldSalesButton")))
        return false;
    const QPointer<QWidget> row = heldRow(label);
    return row && click(app, button, row);
}

// The store filled, the till open and the administrator signed in at the till; then the two
// sales held and "Hold #2" recalled. False when a step found nothing to click.
inline bool ringUpRecalledCart(DravikApp& app)
{
    ModelContext& ctx = app.environment().modelContext();
    const auto product = [&ctx](const char* sku, const char* barcode, const char* name, double price) {
        ctx.create<Product>(QString::fromLatin1(sku), QString::fromLatin1(barcode), QString::fromUtf8(name), nullptr, price / 2, price, 0.0,
                            40.0, 5.0, QString(), true, ProductType::inventory, SellingUnit::each);
    };
    product("RICE-5", "6001001", "Jasmine Rice 5kg", 89.50);
    product("OIL-1", "6001002", "Sunflower Oil 1L", 14.99);
    product("SUGAR-1", "6001003", "Sugar 1kg", 12.00);
    User* admin = ctx.create<User>(QStringLiteral("Ama"), QStringLiteral("ama"), QStringLiteral("h"), QStringLiteral("s"), UserRole::admin);
    TillShift* shift = ctx.create<TillShift>(admin, 200.0);
    ctx.save();
    app.session().setCurrentTillShift(shift);
    if (!showSectionSignedIn(app, AppSection::pos))
        return false;
    settle(app);
    if (!scan(app, QStringLiteral("6001003")) || !click(app, QStringLiteral("holdButton")))
        return false;
    if (!scan(app, QStringLiteral("6001001")) || !scan(app, QStringLiteral("6001002")) || !click(app, QStringLiteral("holdButton")))
        return false;
    return clickInHeldSales(app, heldLabel, QStringLiteral("recallHeldSaleButton"));
}

} // namespace RecalledCartOnTill
