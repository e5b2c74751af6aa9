// Cash that changes hands is typed in whole pesewas: every field where cash is typed refuses a
// third decimal with the decimals message as it is typed, its action refuses it with the same
// message and stores nothing, while two decimals go through. One table over every cash field, in
// English and in German (decimal comma); then one over the services beneath them, which store
// whole pesewas whoever calls.
#include "Services/CheckoutTestStore.h"

#include "Models/CashMovement.h"
#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/AccountsService.h"
#include "Services/TillError.h"
#include "Services/TillService.h"
#include "Utilities/LocaleSwitch.h"
#include "Utilities/Rounding.h"
#include "ViewModels/PaymentSheetModel.h"
#include "ViewModels/ReceiveAccountPaymentViewModel.h"
#include "ViewModels/TillViewModel.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kDecimals = QStringLiteral("Type the amount in whole pesewas, with at most two decimals, like 10.50.");
const QString kDecimalsGerman = QStringLiteral("Type the amount in whole pesewas, with at most two decimals, like 10,50.");

// What a cash field made of the text typed into it.
struct FieldOutcome {
    // The message while the text stands in the field, before any action.
    QString whileTyped;
    // The message after the field's action (Complete Sale, Open Till, Record, Close Till, Record Payment).
    QString afterAction;
    // What the action stored or handed over; none when nothing.
    std::optional<double> taken;
};

// A store with an open shift whose cashier owes ₵500.00 on account, and a documents folder for
// the backup after closing the till.
struct CashStore {
    CheckoutTestStore s;
    Customer* ama = s.customer(QStringLiteral("Ama"));
    CashStore()
    {
        auto* sale = s.ctx.create<Sale>(QStringLiteral("INV-1"), s.cashier, ama, s.shift);
        s.ctx.create<Payment>(PaymentMethodType::onAccount, 500.0, 500.0, 0.0, QString())->setSale(sale);
        s.ctx.save();
        const QString documents = s.dir.path(QStringLiteral("Documents"));
        QDir().mkpath(documents);
        s.env.setDocumentsFolder(documents);
        s.env.setOpenStore(std::nullopt, s.dir.path());
    }
};

PaymentSheetInputs sheetInputs(double total)
{
    PaymentSheetInputs in;
    in.total = total;
    in.discountable = total;
    return in;
}

// The split amount of a row of that method, the other row making up nothing, over a total of
// what a typed amount of two decimals is.
FieldOutcome splitAmount(PaymentMethodType method, const QString& typed)
{
    PaymentSheetModel sheet(sheetInputs(100.05));
    std::optional<double> taken;
    QObject::connect(&sheet, &PaymentSheetModel::paymentsEntered, [&](const std::vector<PaymentInput>& p) { taken = p.at(0).amount; });
    sheet.setMode(PaymentSheetModel::Mode::split);
    const QUuid row = sheet.splitRows()[0].id;
    sheet.setSplitMethod(row, method);
    sheet.setSplitMethod(sheet.splitRows()[1].id, method == PaymentMethodType::card ? PaymentMethodType::mobileMoney : PaymentMethodType::card);
    sheet.setSplitAmountText(row, typed);
    FieldOutcome out{sheet.errorMessage().value_or(QString()), {}, {}};
    sheet.complete();
    out.afterAction = sheet.errorMessage().value_or(QString());
    out.taken = taken;
    return out;
}

// Money paid into or out of the till's drawer.
FieldOutcome payInOrOut(CashStore& c, CashMovementType type, const QString& typed)
{
    TillViewModel vm(&c.s.env);
    vm.setPayType(type);
    vm.setPayAmountText(typed);
    FieldOutcome out{vm.errorMessage().value_or(QString()), {}, {}};
    vm.recordCashMovement(*c.s.shift, c.s.env, c.s.session);
    out.afterAction = vm.errorMessage().value_or(QString());
    for (CashMovement* m : c.s.ctx.fetch<CashMovement>())
        out.taken = m->amount();
    return out;
}

struct CashField {
    const char* name;
    std::function<FieldOutcome(CashStore&, const QString&)> enter;
};

const std::vector<CashField>& cashFields()
{
    static const std::vector<CashField> fields{
        {"Cash Tendered",
         [](CashStore&, const QString& typed) {
             PaymentSheetModel sheet(sheetInputs(100));
             std::optional<double> taken;
             QObject::connect(&sheet, &PaymentSheetModel::paymentsEntered,
                              [&](const std::vector<PaymentInput>& p) { taken = p.at(0).tenderedAmount; });
             sheet.setCashTenderedText(typed);
             FieldOutcome out{sheet.errorMessage().value_or(QString()), {}, {}};
             sheet.complete();
             out.afterAction = sheet.errorMessage().value_or(QString());
             out.taken = taken;
             return out;
         }},
        {"split amount, cash", [](CashStore&, const QString& typed) { return splitAmount(PaymentMethodType::cash, typed); }},
        {"split amount, card", [](CashStore&, const QString& typed) { return splitAmount(PaymentMethodType::card, typed); }},
        {"split amount, mobile money", [](CashStore&, const QString& typed) { return splitAmount(PaymentMethodType::mobileMoney, typed); }},
        {"split amount, other", [](CashStore&, const QString& typed) { return splitAmount(PaymentMethodType::other, typed); }},
        {"split amount, on account", [](CashStore&, const QString& typed) { return splitAmount(PaymentMethodType::onAccount, typed); }},
        {"split tendered, cash",
         [](CashStore&, const QString& typed) {
             PaymentSheetModel sheet(sheetInputs(100.05));
             std::optional<double> taken;
             QObject::connect(&sheet, &PaymentSheetModel::paymentsEntered,
                              [&](const std::vector<PaymentInput>& p) { taken = p.at(0).tenderedAmount; });
             sheet.setMode(PaymentSheetModel::Mode::split);
             sheet.setSplitAmountText(sheet.splitRows()[0].id, QStringLiteral("100"));
             sheet.setSplitAmountText(sheet.splitRows()[1].id, QStringLiteral("0.05"));
             sheet.setSplitTenderedText(sheet.splitRows()[0].id, typed);
             FieldOutcome out{sheet.errorMessage().value_or(QString()), {}, {}};
             sheet.complete();
             out.afterAction = sheet.errorMessage().value_or(QString());
             out.taken = taken;
             return out;
         }},
        {"opening float",
         [](CashStore& c, const QString& typed) {
             c.s.ctx.remove(c.s.shift);
             c.s.ctx.save();
             c.s.session.setCurrentTillShift(nullptr);
             TillViewModel vm(&c.s.env);
             vm.setOpeningFloatText(typed);
             FieldOutcome out{vm.errorMessage().value_or(QString()), {}, {}};
             vm.openShift(c.s.env, c.s.session);
             out.afterAction = vm.errorMessage().value_or(QString());
             if (TillShift* opened = c.s.session.currentTillShift())
                 out.taken = opened->openingFloat();
             EXPECT_EQ(c.s.ctx.count<TillShift>(), out.taken ? 1 : 0);
             return out;
         }},
        {"pay in", [](CashStore& c, const QString& typed) { return payInOrOut(c, CashMovementType::payIn, typed); }},
        {"pay out", [](CashStore& c, const QString& typed) { return payInOrOut(c, CashMovementType::payOut, typed); }},
        {"counted cash",
         [](CashStore& c, const QString& typed) {
             TillViewModel vm(&c.s.env);
             vm.setCountedCashText(typed);
             FieldOutcome out{vm.errorMessage().value_or(QString()), {}, {}};
             vm.closeShift(*c.s.shift, c.s.env, c.s.session);
             out.afterAction = vm.errorMessage().value_or(QString());
             if (c.s.shift->isClosed())
                 out.taken = c.s.shift->countedCash();
             return out;
         }},
        {"account payment",
         [](CashStore& c, const QString& typed) {
             ReceiveAccountPaymentViewModel vm(*c.ama, 500);
             vm.setAmountText(typed);
             FieldOutcome out{vm.errorMessage().value_or(QString()), {}, {}};
             vm.record(&c.s.env, &c.s.session);
             out.afterAction = vm.errorMessage().value_or(QString());
             for (CustomerPayment* p : c.s.ctx.fetch<CustomerPayment>())
                 out.taken = p->amount();
             return out;
         }},
    };
    return fields;
}

struct TypedCash {
    const char* typed;
    bool german;
    // None: refused with the decimals message.
    std::optional<double> taken;
};

const std::vector<TypedCash>& typedCash()
{
    static const std::vector<TypedCash> cases{
        {"100.005", false, std::nullopt},
        {"100,005", true, std::nullopt},
        // A one-mark third decimal that rounds up to the whole amount is refused all the same.
        {"100.049", false, std::nullopt},
        {"100.0501", false, std::nullopt},
        // Judged on the decimal value: 100.05 has two decimals whatever its binary form.
        {"100.05", false, 100.05},
        {"100,05", true, 100.05},
        {"100.050", false, 100.05},
    };
    return cases;
}

} // namespace

TEST(WholePesewas, EveryCashFieldRefusesAThirdDecimalAsTypedAndStoresNothing)
{
    int checked = 0;
    for (const CashField& field : cashFields()) {
        for (const TypedCash& c : typedCash()) {
            SCOPED_TRACE(std::string(field.name) + " typed " + c.typed + (c.german ? " (German)" : ""));
            std::optional<LocaleSwitch> german;
            if (c.german)
                german.emplace();
            CashStore store;
            const FieldOutcome out = field.enter(store, QString::fromUtf8(c.typed));
            const QString message = c.german ? kDecimalsGerman : kDecimals;
            if (c.taken) {
                EXPECT_EQ(out.whileTyped, QString());
                EXPECT_EQ(out.afterAction, QString());
                EXPECT_EQ(out.taken, c.taken);
            } else {
                EXPECT_EQ(out.whileTyped, message);
                EXPECT_EQ(out.afterAction, message);
                EXPECT_EQ(out.taken, std::nullopt);
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 12 * 7);
}

namespace {

// A service asked to take an amount of cash: what it stored (none when it refused) and its message.
struct ServiceOutcome {
    std::optional<double> stored;
    QString message;
};

struct CashService {
    const char* name;
    std::function<ServiceOutcome(CashStore&, double)> take;
    // Refuses a third decimal with the decimals message; otherwise stores it rounded to cents.
    bool refuses;
};

ServiceOutcome tillTakes(const std::function<std::optional<double>()>& take)
{
    try {
        return {take(), {}};
    } catch (const TillError& e) {
        return {std::nullopt, e.message()};
    }
}

const std::vector<CashService>& cashServices()
{
    static const std::vector<CashService> services{
        {"opening float",
         [](CashStore& c, double amount) {
             c.s.ctx.remove(c.s.shift);
             c.s.ctx.save();
             ServiceOutcome out = tillTakes([&] { return c.s.env.tillService().openShift(c.s.cashier, amount)->openingFloat(); });
             EXPECT_EQ(c.s.ctx.count<TillShift>(), out.stored ? 1 : 0);
             return out;
         },
         true},
        {"pay in",
         [](CashStore& c, double amount) {
             ServiceOutcome out = tillTakes([&] {
                 return c.s.env.tillService().recordCashMovement(*c.s.shift, CashMovementType::payIn, amount, QString(), c.s.cashier)->amount();
             });
             EXPECT_EQ(c.s.ctx.count<CashMovement>(), out.stored ? 1 : 0);
             return out;
         },
         true},
        {"pay out",
         [](CashStore& c, double amount) {
             ServiceOutcome out = tillTakes([&] {
                 return c.s.env.tillService().recordCashMovement(*c.s.shift, CashMovementType::payOut, amount, QString(), c.s.cashier)->amount();
             });
             EXPECT_EQ(c.s.ctx.count<CashMovement>(), out.stored ? 1 : 0);
             return out;
         },
         true},
        {"counted cash",
         [](CashStore& c, double amount) {
             ServiceOutcome out = tillTakes([&] { return c.s.env.tillService().closeShift(*c.s.shift, amount, QString())->countedCash(); });
             EXPECT_EQ(c.s.shift->isClosed(), out.stored.has_value());
             return out;
         },
         true},
        // Tenders and account payments are rounded to cents before they are checked and stored.
        {"account payment",
         [](CashStore& c, double amount) {
             c.s.env.accountsService().receivePayment(*c.ama, amount, PaymentMethodType::cash, {}, {}, c.s.cashier, c.s.shift);
             return ServiceOutcome{c.s.ctx.fetch<CustomerPayment>().at(0)->amount(), {}};
         },
         false},
        {"cash tender",
         [](CashStore& c, double amount) {
             Cart cart;
             cart.addOrIncrement(c.s.product(QStringLiteral("Rice"), Rounding::money(amount)), 1);
             Sale* sale = c.s.sales().checkout(cart, {CheckoutTestStore::cash(amount, amount)}, c.s.cashier, c.s.shift, c.s.settings);
             return ServiceOutcome{sale->payments()[0]->tenderedAmount(), {}};
         },
         false},
    };
    return services;
}

} // namespace

TEST(WholePesewas, EveryServiceStoresCashInWholePesewas)
{
    // Rounded to cents, the amount a person sees is what it was.
    const auto wholePesewas = [](double amount) { return Rounding::money(amount) == amount; };
    for (const CashService& service : cashServices()) {
        for (const double amount : {100.005, 0.004 + 10, 9.995, 100.05, 9.99}) {
            SCOPED_TRACE(std::string(service.name) + " " + std::to_string(amount));
            CashStore store;
            const ServiceOutcome out = service.take(store, amount);
            if (wholePesewas(amount)) {
                EXPECT_EQ(out.stored, amount);
                EXPECT_EQ(out.message, QString());
            } else if (service.refuses) {
                EXPECT_EQ(out.stored, std::nullopt);
                EXPECT_EQ(out.message, kDecimals);
            } else {
                EXPECT_EQ(out.stored, Rounding::money(amount));
            }
            if (out.stored) {
                EXPECT_TRUE(wholePesewas(*out.stored)) << *out.stored;
            }
        }
    }
}
