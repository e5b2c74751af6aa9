#include "Components/MessageLabel.h"
#include "Models/AuditEntry.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/AccountsService.h"
#include "Services/CheckoutTestStore.h"
#include "Services/TillService.h"
#include "Services/TaxSetup.h"
#include "Utilities/Currency.h"
#include "Utilities/LocaleSwitch.h"
#include "Utilities/Rounding.h"
#include "ViewModels/RefundViewModel.h"
#include "Views/POS/ReceiptView.h"
#include "Views/Sales/RefundLineRow.h"
#include "support/WholeUnitMessages.h"
#include "Views/Sales/RefundView.h"
#include "support/FakeOutsideEffects.h"
#include "support/ReceiptViewTexts.h"
#include "support/ScreenTestSupport.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// A cashier at an open till; receipts print on a fake printer, the drawer is a fake.
struct RefundScreen {
    CheckoutTestStore s;
    FakeReceiptPrinter printer;
    FakeCashDrawer drawer;
    FakeMessagePresenter presenter;

    RefundScreen()
    {
        s.env.setReceiptPrinter(&printer);
        s.env.setCashDrawer(&drawer);
        s.env.setMessagePresenter(&presenter);
        s.settings->setApproveDiscounts(false);
        s.ctx.save();
    }

    template <class T> static T* find(const QWidget& root, const char* name) { return ScreenTest::find<T>(&root, name); }

    static void findSale(RefundView& view, const Sale& sale)
    {
        ScreenTest::retype(find<QLineEdit>(view, "receiptNumberField"), sale.invoiceNumber(), true);
    }
    static void typeInto(QWidget* field, const QString& text)
    {
        field->setFocus();
        if (auto* box = qobject_cast<QAbstractSpinBox*>(field))
            box->selectAll();
        else
            qobject_cast<QLineEdit*>(field)->selectAll();
        QTest::keyClicks(field, text);
    }
    static QString textOf(const QWidget* field)
    {
        if (auto* box = qobject_cast<const QAbstractSpinBox*>(field))
            return box->text();
        return qobject_cast<const QLineEdit*>(field)->text();
    }
};

} // namespace

// Returned one unit at a time on the screen, each refund gives back the amount the screen showed,
// and together they give back exactly what was paid.
TEST(RefundEntry, TheScreenShowsTheAmountItGivesBackAndTheRefundsAddUpToWhatWasPaid)
{
    struct Case {
        const char* what;
        double quantity;
        double price;
        double saleDiscount;
        double lineDiscount;
    };
    const std::vector<Case> cases{{"3 x 3.33, 1.00 off", 3, 3.33, 1.00, 0}, {"7 x 1.43, 0.05 off", 7, 1.43, 0.05, 0},
                                  {"9 x 2.22, 1.01 off", 9, 2.22, 1.01, 0}, {"3 x 10.00, 0.10 off", 3, 10.00, 0.10, 0},
                                  {"3 x 3.33, 0.01 off the line", 3, 3.33, 0, 0.01}};
    for (const Case& c : cases) {
        for (bool taxed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (taxed ? " · default taxes on top" : " · untaxed"));
            RefundScreen t;
            if (taxed)
                TaxSetup::ensure(t.s.ctx, t.s.settings);
            Product* milo = t.s.product(QStringLiteral("Milo"), c.price, 100);
            if (taxed) {
                TaxSetup::applyDefault(*milo, t.s.ctx, t.s.settings);
                t.s.ctx.save();
            }
            Cart cart;
            cart.addOrIncrement(milo, c.quantity);
            cart.saleDiscount = c.saleDiscount;
            if (c.lineDiscount > 0)
                cart.setLineDiscount(cart.lines[0].id, c.lineDiscount);
            Sale* sale = t.s.sell(cart);

            RefundView view(&t.s.env, t.s.session);
            ScreenTest::show(view);
            std::int64_t back = 0;
            for (int unit = 0; unit < int(c.quantity); ++unit) {
                RefundScreen::findSale(view, *sale);
                auto* stepper = RefundScreen::find<QDoubleSpinBox>(view, "refundQuantityStepper");
                ASSERT_NE(stepper, nullptr);
                stepper->setFocus();
                QTest::keyClick(stepper, Qt::Key_Up);
                const QString shown = RefundScreen::find<QLabel>(view, "refundAmountLabel")->text();
                QTest::mouseClick(RefundScreen::find<QPushButton>(view, "processRefundButton"), Qt::LeftButton);
                ScreenTest::settle(t.s.ctx);
                Sale* refund = view.viewModel().completedRefund();
                ASSERT_NE(refund, nullptr);
                EXPECT_EQ(Currency::format(-refund->total()).toStdString(), shown.toStdString()) << "unit " << unit + 1;
                back -= Rounding::cents(refund->total());
                if (ReceiptView* receipt = view.receiptSheet())
                    receipt->close();
            }
            EXPECT_EQ(back, Rounding::cents(sale->total()));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Weighed and taxed lines refunded on the screen, whole or in parts: each refund gives back what the
// screen showed, each line what its receipt line says, and the sale exactly what was paid.
TEST(RefundEntry, AWeighedLineComesBackAsItsReceiptLineWholeOrInParts)
{
    struct Step {
        bool rice;  // the rice's weight typed, else the milk's stepper raised by one
        QString typed;
        QString shown;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        double price = 7.77;  // a kilogram of what is weighed, 0.333 kg of it unless said
        double weight = 0.333;
        QString total = QStringLiteral("₵15.10");
    };
    const std::vector<Case> cases{
        {"whole lines", {{true, QStringLiteral("0.333"), QStringLiteral("₵3.10")}, {false, QString(), QStringLiteral("₵12.00")}}},
        {"the rice in thirds",
         {{true, QStringLiteral("0.111"), QStringLiteral("₵1.03")},
          {true, QStringLiteral("0.111"), QStringLiteral("₵1.04")},
          {false, QString(), QStringLiteral("₵12.00")},
          {true, QStringLiteral("0.111"), QStringLiteral("₵1.03")}}},
        // Half of a 10.50 line is 5.25 each time, not 5.26 and then 5.24.
        {"0.700 kg at 12.50 in halves",
         {{true, QStringLiteral("0.350"), QStringLiteral("₵5.25")}, {true, QStringLiteral("0.350"), QStringLiteral("₵5.25")},
          {false, QString(), QStringLiteral("₵12.00")}},
         12.50, 0.700, QStringLiteral("₵22.50")},
        {"0.500 kg at 12.50 in halves",
         {{true, QStringLiteral("0.250"), QStringLiteral("₵3.75")}, {false, QString(), QStringLiteral("₵12.00")},
          {true, QStringLiteral("0.250"), QStringLiteral("₵3.75")}},
         12.50, 0.500, QStringLiteral("₵19.50")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefundScreen t;
        Product* rice = t.s.product(QStringLiteral("Rice (loose)"), c.price, 100, 0.2, ProductType::inventory, SellingUnit::kg);
        Product* milk = t.s.product(QStringLiteral("Milk"), 10.00, 100, 0.2);
        Cart cart;
        cart.addOrIncrement(rice, c.weight);
        cart.addOrIncrement(milk, 1);
        Sale* sale = t.s.sell(cart);
        ASSERT_EQ(Currency::format(sale->total()), c.total);

        RefundView view(&t.s.env, t.s.session);
        ScreenTest::show(view);
        std::int64_t back = 0;
        for (const Step& step : c.steps) {
            RefundScreen::findSale(view, *sale);
            if (step.rice) {
                RefundScreen::typeInto(RefundScreen::find<QLineEdit>(view, "refundAmountField"), step.typed);
            } else {
                auto* stepper = RefundScreen::find<QDoubleSpinBox>(view, "refundQuantityStepper");
                ASSERT_NE(stepper, nullptr);
                stepper->setFocus();
                QTest::keyClick(stepper, Qt::Key_Up);
            }
            EXPECT_EQ(RefundScreen::find<QLabel>(view, "refundAmountLabel")->text().toStdString(), step.shown.toStdString());
            QTest::mouseClick(RefundScreen::find<QPushButton>(view, "processRefundButton"), Qt::LeftButton);
            ScreenTest::settle(t.s.ctx);
            Sale* refund = view.viewModel().completedRefund();
            ASSERT_NE(refund, nullptr);
            EXPECT_EQ(Currency::format(-refund->total()).toStdString(), step.shown.toStdString());
            back -= Rounding::cents(refund->total());
            if (ReceiptView* receipt = view.receiptSheet())
                receipt->close();
        }
        EXPECT_EQ(back, Rounding::cents(sale->total()));
        EXPECT_EQ(sale->statusRaw(), QStringLiteral("refunded"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Text a quantity field refuses (no quantity for its line, or more than is left of it) stays as
// typed when the field is left, by Tab, Return, a click elsewhere or the Refund button, with its
// message; the line is not refunded and Refund does nothing until the text is corrected; a
// quantity typed then is refunded.
TEST(RefundEntry, RefusedQuantityTextStaysWithItsMessageAndNothingIsRefundedUntilItIsCorrected)
{
    struct Typed {
        const char* field;  // the Milo stepper (whole units) or the beef's weight field (kg)
        QString text;
        bool german;
        QString message;
        QString corrected;
        double correctedQuantity;
        // Of the line, refunded before the screen opens.
        double refundedBefore = 0;
    };
    const std::vector<Typed> typed{
        {"refundQuantityStepper", QStringLiteral("1.5"), false, wholeNumber, QStringLiteral("2"), 2},
        {"refundQuantityStepper", QStringLiteral("0.001"), false, wholeNumber, QStringLiteral("2"), 2},
        {"refundQuantityStepper", QStringLiteral("2,5"), true, wholeNumber, QStringLiteral("2"), 2},
        {"refundQuantityStepper", QStringLiteral("Dented tin"), false, wholeNumber, QStringLiteral("1"), 1},
        {"refundAmountField", QStringLiteral("1,000"), false,
         QStringLiteral("Type the amount without thousands separators, like 1000.00."), QStringLiteral("1.5"), 1.5},
        {"refundAmountField", QStringLiteral("Dented tin"), false, QStringLiteral("Enter an amount in kg, e.g. 2.5."), QStringLiteral("1.5"), 1.5},
        // More than is left of the line is told, not cut to what is left.
        {"refundQuantityStepper", QStringLiteral("3"), false, QStringLiteral("Only 2 left to refund."), QStringLiteral("2"), 2, 1},
        {"refundAmountField", QStringLiteral("1"), false, QStringLiteral("Only 0.875 kg left to refund."), QStringLiteral("0.875"), 0.875, 1.625},
        {"refundAmountField", QStringLiteral("0.8755"), false, QStringLiteral("Only 0.875 kg left to refund."), QStringLiteral("0.8754"), 0.875, 1.625},
    };
    struct Leave {
        const char* how;
        std::function<void(RefundView&, QWidget*)> leave;
    };
    const std::vector<Leave> ways{
        {"Tab", [](RefundView&, QWidget* field) { QTest::keyClick(field, Qt::Key_Tab); }},
        {"Return", [](RefundView&, QWidget* field) { QTest::keyClick(field, Qt::Key_Return); }},
        {"a click elsewhere",
         [](RefundView& view, QWidget*) { QTest::mouseClick(RefundScreen::find<QLineEdit>(view, "refundReasonField"), Qt::LeftButton); }},
        {"the Refund button",
         [](RefundView& view, QWidget*) { QTest::mouseClick(RefundScreen::find<QPushButton>(view, "processRefundButton"), Qt::LeftButton); }},
    };

    // One case; a failed ASSERT ends only this case.
    const auto check = [](const Typed& c, const Leave& way) {
            std::optional<LocaleSwitch> german;
            if (c.german)
                german.emplace();
            RefundScreen t;
            Product* milo = t.s.product(QStringLiteral("Milo"), 4, 20);
            Product* beef = t.s.product(QStringLiteral("Beef"), 40, 20, 0, ProductType::inventory, SellingUnit::kg);
            Cart cart;
            cart.addOrIncrement(milo, 3);
            cart.addOrIncrement(beef, 2.5);
            Sale* sale = t.s.sell(cart);
            SaleItem* miloLine = sale->items()[0];
            SaleItem* beefLine = sale->items()[1];
            const bool onMilo = QLatin1String(c.field) == QLatin1String("refundQuantityStepper");
            SaleItem* line = onMilo ? miloLine : beefLine;
            if (c.refundedBefore > 0)
                t.s.sales().refund(*sale, {{line, c.refundedBefore}}, QStringLiteral("Dented tin"), t.s.cashier, t.s.shift, PaymentMethodType::cash,
                                   *t.s.settings, nullptr);
            const int sales = t.s.ctx.count<Sale>();
            {
                RefundView view(&t.s.env, t.s.session);
                ScreenTest::show(view);
                RefundScreen::findSale(view, *sale);
                QPointer<QWidget> field = RefundScreen::find<QWidget>(view, c.field);
                ASSERT_FALSE(field.isNull());
                // The other line is chosen, so Refund would have something to give back.
                if (onMilo)
                    RefundScreen::typeInto(RefundScreen::find<QLineEdit>(view, "refundAmountField"), QStringLiteral("1"));
                else
                    RefundScreen::typeInto(RefundScreen::find<QDoubleSpinBox>(view, "refundQuantityStepper"), QStringLiteral("1"));

                RefundScreen::typeInto(field, c.text);
                way.leave(view, field);
                ScreenTest::settle(t.s.ctx);
                if (ReceiptView* receipt = view.receiptSheet())
                    receipt->close();
                // A refund written here would have taken the form, and the field, away.
                ASSERT_EQ(t.s.ctx.count<Sale>(), sales) << "nothing is refunded";
                ASSERT_FALSE(field.isNull());
                EXPECT_EQ(RefundScreen::textOf(field).toStdString(), c.text.toStdString());
                // Said beside the line's own field, not on the screen's message line.
                MessageLabel* beside = qobject_cast<RefundLineRow*>(field->parentWidget())->message();
                EXPECT_EQ(beside->message().toStdString(), c.message.toStdString());
                EXPECT_TRUE(beside->isVisible());
                EXPECT_FALSE(RefundScreen::find<MessageLabel>(view, "refundErrorLabel")->hasMessage());
                for (const RefundItem& r : view.viewModel().selectedEntries())
                    EXPECT_NE(r.item, line) << "the line is not in the refund";
                EXPECT_FALSE(RefundScreen::find<QPushButton>(view, "processRefundButton")->isEnabled());
                QTest::mouseClick(RefundScreen::find<QPushButton>(view, "processRefundButton"), Qt::LeftButton);
                ScreenTest::settle(t.s.ctx);
                if (ReceiptView* receipt = view.receiptSheet())
                    receipt->close();
                // A refund written here would have taken the form, and the field, away.
                ASSERT_EQ(t.s.ctx.count<Sale>(), sales) << "nothing is refunded";
                ASSERT_EQ(view.viewModel().completedRefund(), nullptr);

                // Corrected, the line is taken and refunded.
                RefundScreen::typeInto(field, c.corrected);
                EXPECT_FALSE(qobject_cast<RefundLineRow*>(field->parentWidget())->message()->hasMessage());
                EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*line), c.correctedQuantity);
                ASSERT_TRUE(RefundScreen::find<QPushButton>(view, "processRefundButton")->isEnabled());
                QTest::mouseClick(RefundScreen::find<QPushButton>(view, "processRefundButton"), Qt::LeftButton);
                ScreenTest::settle(t.s.ctx);
                EXPECT_DOUBLE_EQ(line->returnedQuantity(), c.refundedBefore + c.correctedQuantity);
                EXPECT_DOUBLE_EQ((onMilo ? beefLine : miloLine)->returnedQuantity(), 1);
                if (ReceiptView* receipt = view.receiptSheet())
                    receipt->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const Typed& c : typed) {
        for (const Leave& way : ways) {
            SCOPED_TRACE(std::string(c.field) + " · \"" + c.text.toStdString() + "\" · " + way.how);
            check(c, way);
        }
    }
}

// A found sale starts on the one method that paid it all, so money goes back the way it came (a
// sale on account comes off the account, not out of the drawer); a sale paid several ways starts
// on the method the cashier last picked, Cash until one is picked. The cashier may pick another.
TEST(RefundEntry, AFoundSaleStartsOnTheMethodThatPaidIt)
{
    using M = PaymentMethodType;
    using Tenders = std::vector<std::pair<M, double>>;  // each sale is one Milo at 10.00
    struct Find {
        Tenders paid;
        QString shown;                 // the picker when the sale is found
        std::optional<QString> pick;   // then picked by hand
    };
    struct Case {
        const char* what;
        std::vector<Find> finds;  // the last sale found is refunded
    };
    const QString cash = QStringLiteral("Cash"), card = QStringLiteral("Card"), mobile = QStringLiteral("Mobile Money"),
                  other = QStringLiteral("Other"), account = QStringLiteral("On Account"), asPaid = QStringLiteral("As paid");
    const std::vector<Case> cases{
        {"cash", {{{{M::cash, 10}}, cash, {}}}},
        {"card", {{{{M::card, 10}}, card, {}}}},
        {"mobile money", {{{{M::mobileMoney, 10}}, mobile, {}}}},
        {"other", {{{{M::other, 10}}, other, {}}}},
        {"on account", {{{{M::onAccount, 10}}, account, {}}}},
        {"on account beside a 0.00 cash tender", {{{{M::cash, 0}, {M::onAccount, 10}}, account, {}}}},
        // A sale paid several ways goes back as it was paid, each method its part.
        {"cash and card", {{{{M::cash, 6}, {M::card, 4}}, asPaid, {}}}},
        {"card and on account", {{{{M::card, 4}, {M::onAccount, 6}}, asPaid, {}}}},
        {"card and on account after an on-account sale, nothing picked",
         {{{{M::onAccount, 10}}, account, {}}, {{{M::card, 4}, {M::onAccount, 6}}, asPaid, {}}}},
        {"card and mobile money after Mobile Money picked and an on-account sale",
         {{{{M::cash, 10}}, cash, mobile}, {{{M::onAccount, 10}}, account, {}}, {{{M::card, 4}, {M::mobileMoney, 6}}, asPaid, {}}}},
        {"on account, Card picked", {{{{M::onAccount, 10}}, account, card}}},
        {"cash and card after Other picked on an on-account sale",
         {{{{M::onAccount, 10}}, account, other}, {{{M::cash, 6}, {M::card, 4}}, asPaid, {}}}},
        {"cash and on account, Card picked", {{{{M::cash, 6}, {M::onAccount, 4}}, asPaid, card}}},
        // No method paid it (nothing was due): the method last picked by hand.
        {"nothing paid after Other picked", {{{{M::onAccount, 10}}, account, other}, {{{M::cash, 0}}, other, {}}}},
    };
    const auto methodTitled = [](const QString& title) {
        for (M m : Enums::allCases<M>())
            if (PaymentMethodTypes::title(m) == title)
                return m;
        ADD_FAILURE() << "no method " << title.toStdString();
        return M::cash;
    };

    // One case; a failed ASSERT ends only this case.
    const auto check = [&](const Case& c) {
        RefundScreen t;
        Product* milo = t.s.product(QStringLiteral("Milo"), 10, 100);
        Customer* efua = t.s.customer(QStringLiteral("Efua Owusu"));
        efua->setAllowCredit(true);
        efua->setCreditLimit(1000);
        t.s.ctx.save();
        RefundView view(&t.s.env, t.s.session);
        ScreenTest::show(view);
        auto* picker = RefundScreen::find<QComboBox>(view, "refundMethodPicker");
        ASSERT_NE(picker, nullptr);
        Sale* sale = nullptr;
        QString method;
        Tenders paid;
        for (std::size_t i = 0; i < c.finds.size(); ++i) {
            const Find& f = c.finds[i];
            SCOPED_TRACE("sale " + std::to_string(i + 1));
            Cart cart;
            cart.addOrIncrement(milo, 1);
            cart.setCustomer(efua);
            std::vector<PaymentInput> tenders;
            for (const auto& [m, amount] : f.paid)
                tenders.push_back({m, amount, m == M::cash ? amount : 0, QString()});
            if (f.paid.size() == 1 && f.paid[0].second == 0)
                cart.setLineDiscount(cart.lines[0].id, 10);
            sale = t.s.sales().checkout(cart, tenders, t.s.cashier, t.s.shift, t.s.settings);
            ASSERT_NE(sale, nullptr);
            paid = f.paid;

            ScreenTest::retype(RefundScreen::find<QLineEdit>(view, "receiptNumberField"), sale->invoiceNumber());
            QTest::mouseClick(RefundScreen::find<QPushButton>(view, "findSaleButton"), Qt::LeftButton);
            ASSERT_EQ(view.viewModel().foundSale(), sale);
            ASSERT_TRUE(picker->isVisible());
            EXPECT_EQ(picker->currentText().toStdString(), f.shown.toStdString());
            method = f.shown;
            if (f.pick) {
                // By the keyboard, as a cashier steps through the picker.
                picker->setFocus();
                const Qt::Key key = picker->findText(*f.pick) > picker->currentIndex() ? Qt::Key_Down : Qt::Key_Up;
                for (int steps = 0; picker->currentText() != *f.pick && steps < picker->count(); ++steps)
                    QTest::keyClick(picker, key);
                ASSERT_EQ(picker->currentText().toStdString(), f.pick->toStdString());
                method = *f.pick;
            }
        }

        auto* stepper = RefundScreen::find<QDoubleSpinBox>(view, "refundQuantityStepper");
        ASSERT_NE(stepper, nullptr);
        stepper->setFocus();
        QTest::keyClick(stepper, Qt::Key_Up);
        // What goes back by each method: all of it by the one chosen, or each payment's part.
        Tenders back;
        QString said = method;
        double total = 0;
        for (const auto& [m, amount] : paid)
            total += amount;
        if (method == asPaid) {
            QStringList parts;
            for (const auto& [m, amount] : paid) {
                back.push_back({m, amount});
                parts << PaymentMethodTypes::title(m) + QStringLiteral(" ₵") + QString::number(amount, 'f', 2);
            }
            said = asPaid + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
        } else {
            back.push_back({methodTitled(method), total});
        }
        EXPECT_EQ(RefundScreen::find<QLabel>(view, "refundTendersLabel")->text().toStdString(),
                  (method == asPaid ? said : QString()).toStdString());
        EXPECT_EQ(view.viewModel().approvalSummary().toStdString(),
                  ("Refund ₵" + QString::number(total, 'f', 2) + " on " + sale->invoiceNumber() + " (" + said + ").").toStdString());
        const double drawerBefore = t.s.env.tillService().expectedCash(*t.s.shift);
        const double owedBefore = t.s.env.accountsService().balance(*efua);
        QTest::mouseClick(RefundScreen::find<QPushButton>(view, "processRefundButton"), Qt::LeftButton);
        ScreenTest::settle(t.s.ctx);
        Sale* refund = view.viewModel().completedRefund();
        ASSERT_NE(refund, nullptr) << RefundScreen::find<MessageLabel>(view, "refundErrorLabel")->message().toStdString();
        if (ReceiptView* receipt = view.receiptSheet())
            receipt->close();

        ASSERT_EQ(refund->payments().size(), std::max<std::size_t>(back.size(), 1u));
        double cashBack = 0, accountBack = 0;
        for (std::size_t k = 0; k < back.size(); ++k) {
            EXPECT_EQ(refund->payments()[qsizetype(k)]->method(), back[k].first);
            EXPECT_DOUBLE_EQ(refund->payments()[qsizetype(k)]->amount(), -back[k].second);
            cashBack += back[k].first == M::cash ? back[k].second : 0;
            accountBack += back[k].first == M::onAccount ? back[k].second : 0;
        }
        EXPECT_EQ(t.s.ctx.fetch<AuditEntry>().back()->details().toStdString(), ("1 line(s), " + said).toStdString());
        // Cash leaves the drawer; a refund to the account lowers what the customer owes instead.
        EXPECT_DOUBLE_EQ(t.s.env.tillService().expectedCash(*t.s.shift), drawerBefore - cashBack);
        EXPECT_DOUBLE_EQ(t.s.env.accountsService().balance(*efua), owedBefore - accountBack);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
    }
}

// Three at 1.99 with the levies on top, given back one at a time on the screen: each refund's
// goods are 1.99, its receipt adds up every way, and the three give back the sale to the pesewa.
TEST(RefundEntry, AUnitComesBackAtItsPriceAndEachRefundsReceiptAddsUp)
{
    RefundScreen t;
    TaxSetup::ensure(t.s.ctx, t.s.settings);
    Product* tea = t.s.product(QStringLiteral("Tea"), 1.99);
    TaxSetup::applyDefault(*tea, t.s.ctx, t.s.settings);
    t.s.ctx.save();
    Cart cart;
    cart.addOrIncrement(tea, 3);
    Sale* sale = t.s.sell(cart);
    ASSERT_EQ(Currency::format(sale->total()), QStringLiteral("₵7.16"));

    RefundView view(&t.s.env, t.s.session);
    ScreenTest::show(view);
    std::int64_t back = 0;
    for (const QString& shown : {QStringLiteral("₵2.39"), QStringLiteral("₵2.38"), QStringLiteral("₵2.39")}) {
        SCOPED_TRACE(shown.toStdString());
        RefundScreen::findSale(view, *sale);
        auto* stepper = RefundScreen::find<QDoubleSpinBox>(view, "refundQuantityStepper");
        ASSERT_NE(stepper, nullptr);
        stepper->setFocus();
        QTest::keyClick(stepper, Qt::Key_Up);
        EXPECT_EQ(RefundScreen::find<QLabel>(view, "refundAmountLabel")->text().toStdString(), shown.toStdString());
        QTest::mouseClick(RefundScreen::find<QPushButton>(view, "processRefundButton"), Qt::LeftButton);
        ScreenTest::settle(t.s.ctx);
        QPointer<ReceiptView> receipt = view.receiptSheet();
        ASSERT_TRUE(receipt);
        const QStringList texts = receiptViewTexts(*receipt);
        EXPECT_TRUE(texts.contains(QStringLiteral("Subtotal | -₵1.99"))) << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("TOTAL | -") + shown)) << texts.join(QLatin1Char('\n')).toStdString();
        std::int64_t levies = 0, tax = 0;
        for (const QString& line : texts) {
            const std::int64_t cents = Rounding::cents(line.section(QStringLiteral("₵"), 1).toDouble());
            if (line.startsWith(QStringLiteral("VAT")) || line.startsWith(QStringLiteral("NHIL")) || line.startsWith(QStringLiteral("GETFund")))
                levies += cents;
            if (line.startsWith(QStringLiteral("Total Tax")))
                tax = cents;
        }
        EXPECT_EQ(levies, tax);
        EXPECT_EQ(199 + tax, Rounding::cents(shown.mid(1).toDouble()));
        back -= Rounding::cents(view.viewModel().completedRefund()->total());
        receipt->close();
        ScreenTest::settle(t.s.ctx);
    }
    EXPECT_EQ(back, 716);
    EXPECT_EQ(sale->statusRaw(), QStringLiteral("refunded"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Text a line refuses, then corrected to what the line held before it (the same quantity, or
// nothing): the message goes and the refund takes the line again at once, with no other change
// on the screen needed.
TEST(RefundEntry, TextCorrectedToWhatTheLineHeldBeforeTakesItsMessageAway)
{
    struct Case {
        const char* what;
        const char* field;  // the Milo stepper (whole units) or the beef's weight field (kg)
        QString first;      // typed and taken before
        QString refused;
        QString corrected;
        QString amount;     // Refund Amount once corrected, with 1 of the other line chosen
    };
    const std::vector<Case> cases{
        {"a whole number after words", "refundQuantityStepper", QStringLiteral("1"), QStringLiteral("one tin"), QStringLiteral("1"), QStringLiteral("₵44.00")},
        {"a weight above what is left, cleared", "refundAmountField", QString(), QStringLiteral("9"), QString(), QStringLiteral("₵4.00")},
        {"a weight after words", "refundAmountField", QStringLiteral("0.5"), QStringLiteral("half"), QStringLiteral("0.5"), QStringLiteral("₵24.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefundScreen t;
        Product* milo = t.s.product(QStringLiteral("Milo"), 4, 20);
        Product* beef = t.s.product(QStringLiteral("Beef"), 40, 20, 0, ProductType::inventory, SellingUnit::kg);
        Cart cart;
        cart.addOrIncrement(milo, 3);
        cart.addOrIncrement(beef, 2.5);
        Sale* sale = t.s.sell(cart);
        RefundView view(&t.s.env, t.s.session);
        ScreenTest::show(view);
        RefundScreen::findSale(view, *sale);
        const bool onMilo = QLatin1String(c.field) == QLatin1String("refundQuantityStepper");
        // The other line is chosen, so the refund has something to give back throughout.
        if (onMilo)
            RefundScreen::typeInto(RefundScreen::find<QLineEdit>(view, "refundAmountField"), QStringLiteral("1"));
        else
            RefundScreen::typeInto(RefundScreen::find<QDoubleSpinBox>(view, "refundQuantityStepper"), QStringLiteral("1"));
        QPointer<QWidget> field = RefundScreen::find<QWidget>(view, c.field);
        ASSERT_FALSE(field.isNull());
        if (!c.first.isEmpty())
            RefundScreen::typeInto(field, c.first);
        RefundScreen::typeInto(field, c.refused);
        ASSERT_FALSE(field.isNull());
        MessageLabel* beside = qobject_cast<RefundLineRow*>(field->parentWidget())->message();
        EXPECT_TRUE(beside->hasMessage());
        EXPECT_FALSE(RefundScreen::find<QPushButton>(view, "processRefundButton")->isEnabled());

        RefundScreen::typeInto(field, c.corrected);
        if (c.corrected.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        ASSERT_FALSE(field.isNull());
        EXPECT_FALSE(beside->hasMessage()) << beside->message().toStdString();
        EXPECT_TRUE(RefundScreen::find<QPushButton>(view, "processRefundButton")->isEnabled());
        EXPECT_EQ(RefundScreen::find<QLabel>(view, "refundAmountLabel")->text().toStdString(), c.amount.toStdString());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
