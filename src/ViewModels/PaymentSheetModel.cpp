/*
 * Holds the payment sheet's state (chosen mode, typed cash, reference, split rows and points)
 * against a PaymentSheetInputs that the host replaces through setInputs, and turns that state into
 * PaymentInput lists. Each setter that changes something goes through inputChanged, which checks
 * the shown message again, puts a too-many-decimals message first and emits changed. complete may
 * first raise the points reminder, then runs the mode's check through refused, which shows the
 * problem and keeps it only while the same mode and check still give it; a pass emits
 * paymentsEntered. Money is compared in whole cents through Rounding, and points are checked here
 * before redeemPointsRequested asks the host to apply them.
 */
#include "ViewModels/PaymentSheetModel.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Services/LoyaltyError.h"
#include "Services/LoyaltyService.h"
#include "Utilities/Currency.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/LocaleNumber.h"
#include "Utilities/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// These are the texts passed to Typed::message, to be shown when the input has no more particular
// message of its own.
const QString kCashShort = QStringLiteral("Cash tendered is less than the amount due.");
const QString kSplitShort = QStringLiteral("Split payments must add up to the total due.");
const QString kSplitCashShort = QStringLiteral("Cash tendered in the split is less than the cash amount applied.");
const QString kEnterPoints = QStringLiteral("Enter how many points to redeem.");

// Every amount typed on the sheet is cash changing hands or a share of the sale, read by the one
// reader of typed money in whole pesewas: a third decimal is refused, never rounded away.
DecimalInput::Typed paymentSheetAmount(const QString& text) { return DecimalInput::readTyped(text, DecimalInput::cash); }

bool hasTooManyDecimals(const QString& text) { return paymentSheetAmount(text).hasTooManyDecimals(); }

// Cash handed over, as Complete Sale and Change Due read it: text that is no sane amount of
// money (1e300, "inf", "1,000") counts as nothing tendered, so it is refused rather than turned
// into change.
double saneTendered(const QString& text) { return paymentSheetAmount(text).value.value_or(0); }

// A split row's amount as it counts towards the total: empty or unreadable is 0.
double splitRowAmount(const QString& text) { return paymentSheetAmount(text).value.value_or(0); }

// Change for cash handed over against what it pays, as the sale records it: both in whole cents.
double changeFor(double tendered, double due)
{
    // Both amounts are rounded to cents before subtracting, and a shortfall gives 0: tendered 20
    // against 13.47 is 2000 − 1347 = 653 cents, so 6.53 in change.
    return double(std::max<std::int64_t>(Rounding::cents(tendered) - Rounding::cents(due), 0)) / 100;
}

// Why a typed split amount is refused, or none: grouped thousands have their own message; text
// that is not an amount of money, or is below zero, cannot make up the total.
std::optional<QString> splitRowAmountProblem(const QString& text)
{
    const DecimalInput::Typed typed = paymentSheetAmount(text);
    // A blank row is not a problem here; it counts as 0 and is caught by the split not adding up.
    if (typed.isBlank())
        return std::nullopt;
    if (!typed.value || *typed.value < 0)
        return typed.message(kSplitShort);
    return std::nullopt;
}

} // namespace

// A new sheet starts its split with two rows, the second set to card.
PaymentSheetModel::PaymentSheetModel(PaymentSheetInputs inputs, QObject* parent) : QObject(parent), m_inputs(std::move(inputs))
{
    SplitRow cash;
    SplitRow card;
    card.method = PaymentMethodType::card;
    m_splitRows = {cash, card};
}

const std::vector<PaymentSheetModel::Mode>& PaymentSheetModel::modes()
{
    static const std::vector<Mode> all{Mode::cash, Mode::card, Mode::mobileMoney, Mode::onAccount, Mode::split};
    return all;
}

QString PaymentSheetModel::title(Mode mode)
{
    switch (mode) {
    case Mode::cash: return QStringLiteral("Cash");
    case Mode::card: return QStringLiteral("Card");
    case Mode::mobileMoney: return QStringLiteral("Mobile Money");
    case Mode::onAccount: return QStringLiteral("On Account");
    case Mode::split: return QStringLiteral("Split");
    }
    return QString();
}

const std::vector<PaymentMethodType>& PaymentSheetModel::splitMethods()
{
    static const std::vector<PaymentMethodType> all{PaymentMethodType::cash, PaymentMethodType::card, PaymentMethodType::mobileMoney,
                                                    PaymentMethodType::other, PaymentMethodType::onAccount};
    return all;
}

// Only an optional sign followed by digits is taken: " +250" gives 250, while "2.5", "1,000", "+"
// and "" give none. A negative number such as "-5" is returned, and pointsProblem refuses it.
std::optional<qint64> PaymentSheetModel::readPoints(const QString& text)
{
    const QString t = DecimalInput::trimSpacesAndTabs(text);
    int start = 0;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        start = 1;
    if (start >= t.size())
        return std::nullopt;
    for (int i = start; i < t.size(); ++i)
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // A run of digits too long for a qint64 makes toLongLong fail, so it reads as none rather than
    // as a wrapped number.
    const qint64 value = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString PaymentSheetModel::amountText(double value) { return LocaleNumber::fixed(value, 2); }

// This always goes through inputChanged, even with equal inputs, so a message tied to the total or
// the customer (for example a credit-limit refusal) is checked against the new inputs.
void PaymentSheetModel::setInputs(const PaymentSheetInputs& inputs)
{
    m_inputs = inputs;
    inputChanged();
}

void PaymentSheetModel::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    inputChanged();
}

void PaymentSheetModel::setCashTenderedText(const QString& text)
{
    if (m_cashTenderedText == text)
        return;
    m_cashTenderedText = text;
    inputChanged();
}

void PaymentSheetModel::setReferenceText(const QString& text)
{
    if (m_referenceText == text)
        return;
    m_referenceText = text;
    inputChanged();
}

std::optional<QString> PaymentSheetModel::errorMessage() const
{
    return m_message.isEmpty() ? std::nullopt : std::optional<QString>(m_message.text());
}

void PaymentSheetModel::inputChanged()
{
    // The shown message is checked again against its stored condition before anything new is set,
    // so a message that no longer holds can give way to the decimals one.
    m_message.recheck();
    // A third decimal is told as soon as it is typed, before any other message.
    if (const std::optional<QString> problem = decimalsProblem(); problem && m_message.text() != *problem)
        m_message.set(*problem, [this, text = *problem] { return decimalsProblem() == text; });
    emit changed();
}

std::optional<PaymentSheetModel::TypedField> PaymentSheetModel::fieldWithTooManyDecimals() const
{
    // Only fields the current mode reads are looked at: Cash checks its tendered text, Split
    // checks rows in order, each row's amount before its tendered. The first offending field is
    // returned.
    if (m_mode == Mode::cash && hasTooManyDecimals(m_cashTenderedText))
        return TypedField{TypedField::Kind::cashTendered, QUuid()};
    if (m_mode != Mode::split)
        return std::nullopt;
    for (const SplitRow& r : m_splitRows) {
        if (hasTooManyDecimals(r.amountText))
            return TypedField{TypedField::Kind::splitAmount, r.id};
        // Only a cash row's Tendered is read.
        if (r.method == PaymentMethodType::cash && hasTooManyDecimals(r.tenderedText))
            return TypedField{TypedField::Kind::splitTendered, r.id};
    }
    return std::nullopt;
}

std::optional<QString> PaymentSheetModel::decimalsProblem() const
{
    if (!fieldWithTooManyDecimals())
        return std::nullopt;
    return DecimalInput::tooManyDecimalsMessage();
}

void PaymentSheetModel::clearMessage()
{
    // changed is emitted only when there was a message to clear.
    if (m_message.isEmpty())
        return;
    m_message.clear();
    emit changed();
}

bool PaymentSheetModel::refused(Check check, std::optional<Mode> mode)
{
    // check is a pointer to one of the problem methods, so one routine serves cash, on-account,
    // split and points.
    const std::optional<QString> problem = (this->*check)();
    if (!problem)
        return false;
    // The message lasts while the mode is still the one it was refused in (any mode when none is
    // given, as for points) and the same check still gives the same text.
    m_message.set(*problem, [this, check, mode, text = *problem] { return (!mode || m_mode == *mode) && (this->*check)() == text; });
    emit changed();
    return true;
}

QString PaymentSheetModel::money(double amount) const { return Currency::format(amount, m_inputs.currencySymbol); }

// The exact total comes first, then each note from 5 to 50 that covers it. For 13.47 that is
// {13.47, 20, 50}; for 5.00 it is {5, 10, 20, 50}, as 5 is already there; for 3.50 it would be
// five options, and the last is dropped below.
std::vector<double> PaymentSheetModel::quickCashOptions() const
{
    const double total = m_inputs.total;
    std::vector<double> out{Rounding::money(total)};
    const double whole = std::ceil(total);
    for (const double note : {5.0, 10.0, 20.0, 50.0})
        if (whole <= note && std::find(out.begin(), out.end(), note) == out.end())
            out.push_back(note);
    if (out.size() == 5)
        out.resize(4);
    return out;
}

void PaymentSheetModel::chooseQuickCash(double value) { setCashTenderedText(amountText(value)); }

// Unreadable tendered text counts as 0, so it shows no change rather than a wrong amount.
double PaymentSheetModel::changeDue() const { return changeFor(saneTendered(m_cashTenderedText), m_inputs.total); }

QString PaymentSheetModel::chargeNote() const
{
    return QStringLiteral("Full amount of ") + totalText() + QStringLiteral(" will be charged.");
}

QString PaymentSheetModel::referencePlaceholder(Mode mode)
{
    switch (mode) {
    case Mode::card: return QStringLiteral("Card auth code (optional)");
    case Mode::mobileMoney: return QStringLiteral("Transaction reference (optional)");
    case Mode::onAccount: return QStringLiteral("Note (optional)");
    default: return QString();
    }
}

std::optional<QString> PaymentSheetModel::onAccountProblem() const
{
    const Customer* customer = m_inputs.customer;
    if (!customer)
        return QStringLiteral("Add a customer to the sale first (Add Customer at the top of the cart).");
    if (!customer->allowCredit())
        return customer->name() + QStringLiteral(" isn't set up to buy on credit. Turn on Allow Credit for them in Customers.");
    if (!m_inputs.availableCredit)
        return std::nullopt;
    // Half a cent of slack: available credit of 99.996 still covers a total of 100.00.
    if (*m_inputs.availableCredit + 0.005 < m_inputs.total)
        return QStringLiteral("This would take ") + customer->name() + QStringLiteral(" over their credit limit — they can have up to ")
            + money(std::max(*m_inputs.availableCredit, 0.0)) + QStringLiteral(" more.");
    return std::nullopt;
}

QString PaymentSheetModel::onAccountSummary() const
{
    return totalText() + QStringLiteral(" will be added to ") + customerName() + QStringLiteral("'s account.");
}

QString PaymentSheetModel::owesNowText() const { return money(m_inputs.accountBalance); }

QString PaymentSheetModel::willOweText() const { return money(m_inputs.total + m_inputs.accountBalance); }

QString PaymentSheetModel::creditLimitText() const
{
    const Customer* customer = m_inputs.customer;
    // A credit limit of zero or less is shown as "No limit".
    return customer && customer->creditLimit() > 0 ? money(customer->creditLimit()) : QStringLiteral("No limit");
}

PaymentSheetModel::SplitRow* PaymentSheetModel::row(const QUuid& id)
{
    for (SplitRow& r : m_splitRows)
        if (r.id == id)
            return &r;
    return nullptr;
}

const PaymentSheetModel::SplitRow* PaymentSheetModel::row(const QUuid& id) const
{
    for (const SplitRow& r : m_splitRows)
        if (r.id == id)
            return &r;
    return nullptr;
}

void PaymentSheetModel::addSplitRow()
{
    // The new row takes SplitRow's defaults. splitRowsChanged lets the view rebuild its rows, then
    // inputChanged rechecks the message and emits changed.
    m_splitRows.push_back(SplitRow{});
    emit splitRowsChanged();
    inputChanged();
}

void PaymentSheetModel::removeSplitRow(const QUuid& id)
{
    // A removal that canRemoveSplitRow does not allow, or of an id not present, changes nothing
    // and emits nothing.
    if (!canRemoveSplitRow())
        return;
    const auto it = std::find_if(m_splitRows.begin(), m_splitRows.end(), [&](const SplitRow& r) { return r.id == id; });
    if (it == m_splitRows.end())
        return;
    m_splitRows.erase(it);
    emit splitRowsChanged();
    inputChanged();
}

void PaymentSheetModel::setSplitMethod(const QUuid& id, PaymentMethodType method)
{
    SplitRow* r = row(id);
    if (!r || r->method == method)
        return;
    r->method = method;
    inputChanged();
}

void PaymentSheetModel::setSplitAmountText(const QUuid& id, const QString& text)
{
    SplitRow* r = row(id);
    if (!r || r->amountText == text)
        return;
    r->amountText = text;
    inputChanged();
}

void PaymentSheetModel::setSplitTenderedText(const QUuid& id, const QString& text)
{
    SplitRow* r = row(id);
    if (!r || r->tenderedText == text)
        return;
    r->tenderedText = text;
    inputChanged();
}

std::int64_t PaymentSheetModel::splitCents() const
{
    std::int64_t sum = 0;
    for (const SplitRow& r : m_splitRows)
        sum += Rounding::cents(splitRowAmount(r.amountText));
    return sum;
}

double PaymentSheetModel::splitTotal() const { return double(splitCents()) / 100; }

QString PaymentSheetModel::remainingText() const
{
    // Paying over the total shows 0 remaining, yet isSplitSettled stays false because it needs the
    // cents to match exactly.
    return money(double(std::max<std::int64_t>(Rounding::cents(m_inputs.total) - splitCents(), 0)) / 100);
}

bool PaymentSheetModel::isSplitSettled() const { return splitCents() == Rounding::cents(m_inputs.total); }

std::optional<QString> PaymentSheetModel::splitChangeDueText(const QUuid& id) const
{
    const SplitRow* r = row(id);
    // Change is shown only on a cash row whose amount is acceptable. A blank or unreadable
    // tendered field gives none, and so does change of zero.
    if (!r || r->method != PaymentMethodType::cash || splitRowAmountProblem(r->amountText))
        return std::nullopt;
    const std::optional<double> tendered = paymentSheetAmount(r->tenderedText).value;
    if (!tendered)
        return std::nullopt;
    const double change = changeFor(*tendered, splitRowAmount(r->amountText));
    if (!(change > 0))
        return std::nullopt;
    return money(change);
}

double PaymentSheetModel::valuePerPoint() const { return m_inputs.settings ? m_inputs.settings->loyaltyValuePerPoint() : 0; }

QString PaymentSheetModel::customerName() const { return m_inputs.customer ? m_inputs.customer->name() : QString(); }

PaymentSheetModel::LoyaltyState PaymentSheetModel::loyaltyState() const
{
    // Loyalty is hidden without settings, with loyalty off or without a customer. A sale already
    // redeeming shows that, whatever could still be redeemed.
    if (!m_inputs.settings || !m_inputs.settings->loyaltyEnabled() || !m_inputs.customer)
        return LoyaltyState::hidden;
    if (m_inputs.pointsRedeemed >= 1)
        return LoyaltyState::redeeming;
    return redeemableNow() >= 1 ? LoyaltyState::canRedeem : LoyaltyState::cannotRedeem;
}

qint64 PaymentSheetModel::redeemableNow() const
{
    if (!m_inputs.settings || !m_inputs.customer)
        return 0;
    // Without settings or a customer nothing is redeemable, which also keeps the highlight, the
    // reminder and the Use button's count at 0.
    return LoyaltyService::maxRedeemable(m_inputs.customer->loyaltyPoints(), m_inputs.discountable, *m_inputs.settings);
}

bool PaymentSheetModel::isLoyaltyHighlighted() const { return redeemableNow() >= 1 && m_inputs.pointsRedeemed == 0; }

QString PaymentSheetModel::loyaltyHeadline() const
{
    const qint64 balance = m_inputs.customer ? m_inputs.customer->loyaltyPoints() : 0;
    return customerName() + QStringLiteral(" has ") + QString::number(balance) + QStringLiteral(" points");
}

QString PaymentSheetModel::loyaltyWorth() const
{
    const qint64 balance = m_inputs.customer ? m_inputs.customer->loyaltyPoints() : 0;
    return QStringLiteral("worth ") + money(Rounding::money(valuePerPoint() * double(balance)));
}

QString PaymentSheetModel::redeemingText() const
{
    return QStringLiteral("Redeeming ") + QString::number(m_inputs.pointsRedeemed) + QStringLiteral(" points: ")
        + Currency::signedAmount(QStringLiteral("−"), m_inputs.pointsDiscount, m_inputs.currencySymbol)
        + QStringLiteral(" before tax");
}

QString PaymentSheetModel::loyaltyHint() const
{
    const AppSettings* settings = m_inputs.settings;
    if (!settings)
        return QString();
    const qint64 balance = m_inputs.customer ? m_inputs.customer->loyaltyPoints() : 0;
    const QString minimum = QString::number(settings->loyaltyMinimumRedeem());
    // Two cases explain why nothing can be redeemed: a balance below the minimum gets the
    // redemption rate, while a balance that reaches it means this sale's discountable amount is
    // too small.
    if (balance < settings->loyaltyMinimumRedeem())
        return QStringLiteral("Points can be redeemed from ") + minimum + QStringLiteral(". ") + QString::number(settings->loyaltyRedeemPoints())
            + QStringLiteral(" points = ") + money(settings->loyaltyRedeemValue()) + QStringLiteral(".");
    return QStringLiteral("This sale is too small to redeem ") + minimum + QStringLiteral(" points.");
}

QString PaymentSheetModel::askText() const
{
    return QStringLiteral("Ask ") + customerName() + QStringLiteral(" if they'd like to use their points.");
}

QString PaymentSheetModel::useButtonTitle() const { return QStringLiteral("Use ") + QString::number(redeemableNow()); }

QString PaymentSheetModel::loyaltyFootnote() const
{
    const AppSettings* settings = m_inputs.settings;
    if (!settings)
        return QString();
    return QString::number(settings->loyaltyRedeemPoints()) + QStringLiteral(" points = ") + money(settings->loyaltyRedeemValue())
        + QStringLiteral(", taken off before tax. Up to ") + QString::number(redeemableNow()) + QStringLiteral(" on this sale.");
}

void PaymentSheetModel::setPointsText(const QString& text)
{
    if (m_pointsText == text)
        return;
    m_pointsText = text;
    inputChanged();
}

std::optional<QString> PaymentSheetModel::pointsProblem() const
{
    const std::optional<qint64> points = readPoints(m_pointsText);
    // An unreadable or non-positive count takes the points reader's own message when it has one,
    // else "Enter how many points to redeem."
    if (!points || *points <= 0)
        return DecimalInput::readTyped(m_pointsText, DecimalInput::points).message(kEnterPoints);
    try {
        // Missing settings are reported with the same loyalty-off error the service raises, so
        // both reach the sheet through the one catch.
        if (!m_inputs.settings)
            throw LoyaltyError(LoyaltyError::Kind::loyaltyOff);
        LoyaltyService::checkRedemption(*points, m_inputs.customer, m_inputs.discountable, *m_inputs.settings);
    } catch (const LoyaltyError& e) {
        return e.message();
    }
    return std::nullopt;
}

void PaymentSheetModel::redeem()
{
    clearMessage();
    // No mode is given, so a points message stays whichever payment tab is chosen; passing means
    // readPoints gave a positive count.
    if (refused(&PaymentSheetModel::pointsProblem, std::nullopt))
        return;
    emit redeemPointsRequested(*readPoints(m_pointsText));
}

void PaymentSheetModel::useRedeemable()
{
    // When nothing is redeemable this sets "0", and redeem refuses it with the enter-points
    // message.
    setPointsText(QString::number(redeemableNow()));
    redeem();
}

void PaymentSheetModel::removePoints()
{
    // Zero points is what the host's redeem treats as clearing the redemption. The field is
    // emptied after the request goes out.
    emit redeemPointsRequested(0);
    setPointsText(QString());
}

QString PaymentSheetModel::pointsReminderTitle() const { return loyaltyHeadline(); }

QString PaymentSheetModel::pointsReminderMessage() const
{
    return QStringLiteral("They can take up to ") + money(Rounding::money(valuePerPoint() * double(redeemableNow())))
        + QStringLiteral(" off this sale. Ask if they'd like to use their points.");
}

void PaymentSheetModel::closePointsReminder()
{
    if (!m_showPointsReminder)
        return;
    m_showPointsReminder = false;
    emit changed();
}

void PaymentSheetModel::completeWithoutPoints()
{
    // Nothing in this file sets the flag back, so the reminder is not raised again for this sheet.
    m_pointsReminderDismissed = true;
    closePointsReminder();
    complete();
}

bool PaymentSheetModel::reminderApplies() const
{
    const AppSettings* settings = m_inputs.settings;
    // The reminder needs loyalty and its payment reminder switched on, a customer who is not
    // redeeming yet and at least one point redeemable now.
    return !m_pointsReminderDismissed && settings && settings->loyaltyEnabled() && settings->loyaltyRemindAtPayment()
        && m_inputs.pointsRedeemed == 0 && m_inputs.customer && redeemableNow() >= 1;
}

std::optional<QString> PaymentSheetModel::cashProblem() const
{
    const DecimalInput::Typed typed = paymentSheetAmount(m_cashTenderedText);
    // Grouped thousands and a third decimal get their own message before the amount is compared.
    if (typed.isGroupedThousands() || typed.hasTooManyDecimals())
        return typed.message(kCashShort);
    // Rounded to cents, then not a cent short: 10.19 does not pay for 10.20.
    if (!Rounding::covers(saneTendered(m_cashTenderedText), m_inputs.total))
        return kCashShort;
    return std::nullopt;
}

std::optional<QString> PaymentSheetModel::splitProblem() const { return readSplit(nullptr); }

// With out left null this only checks; given a vector, it is filled only when nothing is refused.
std::optional<QString> PaymentSheetModel::readSplit(std::vector<PaymentInput>* out) const
{
    // A third decimal in any of its fields is told first, as it was while typed.
    if (m_mode == Mode::split)
        if (const std::optional<QString> problem = decimalsProblem())
            return problem;
    // A negative row could make the others add up to more than the sale while the sum still
    // matches; such rows are refused before anything is handed over.
    for (const SplitRow& r : m_splitRows)
        if (const std::optional<QString> problem = splitRowAmountProblem(r.amountText))
            return problem;
    // In whole cents: rows of 50 and 49.99 are a cent short of 100.00, whatever their binary sum.
    if (!isSplitSettled())
        return kSplitShort;
    std::vector<PaymentInput> payments;
    for (const SplitRow& r : m_splitRows) {
        PaymentInput p{r.method, splitRowAmount(r.amountText), 0, QString()};
        if (r.method == PaymentMethodType::cash) {
            const DecimalInput::Typed tendered = paymentSheetAmount(r.tenderedText);
            // A blank tendered field means the cash row was paid exactly, so no change is due on
            // it.
            if (tendered.isBlank()) {
                // An empty tendered field means the exact amount was handed over.
                p.tenderedAmount = p.amount;
            } else if (!tendered.value) {
                // As in Cash mode, what is no amount of money ("inf", "1e400") is no cash handed over.
                return tendered.message(kSplitCashShort);
            } else {
                p.tenderedAmount = *tendered.value;
            }
        }
        payments.push_back(p);
    }
    // The rule Cash mode and the sale use: rounded to cents, then not a cent short.
    for (const PaymentInput& p : payments)
        if (p.method == PaymentMethodType::cash && !Rounding::covers(p.tenderedAmount, p.amount))
            return kSplitCashShort;
    if (out)
        *out = std::move(payments);
    return std::nullopt;
}

void PaymentSheetModel::complete()
{
    clearMessage();
    // The reminder comes before any check of the payment, so Complete Sale with short cash shows
    // the reminder first.
    if (reminderApplies()) {
        m_showPointsReminder = true;
        emit changed();
        emit pointsReminderRaised();
        return;
    }
    const double total = m_inputs.total;
    switch (m_mode) {
    case Mode::cash:
        if (!refused(&PaymentSheetModel::cashProblem, Mode::cash))
            emit paymentsEntered({PaymentInput{PaymentMethodType::cash, total, saneTendered(m_cashTenderedText), QString()}});
        return;
    // Card and Mobile Money have nothing to check; the optional reference goes with the payment
    // and no cash is tendered.
    case Mode::card: emit paymentsEntered({PaymentInput{PaymentMethodType::card, total, 0, m_referenceText}}); return;
    case Mode::mobileMoney: emit paymentsEntered({PaymentInput{PaymentMethodType::mobileMoney, total, 0, m_referenceText}}); return;
    case Mode::onAccount:
        if (!refused(&PaymentSheetModel::onAccountProblem, Mode::onAccount))
            emit paymentsEntered({PaymentInput{PaymentMethodType::onAccount, total, 0, m_referenceText}});
        return;
    case Mode::split: {
        std::vector<PaymentInput> payments;
        // refused runs the split check to show any problem; only when it passes is readSplit
        // called again to fill the payments.
        if (!refused(&PaymentSheetModel::splitProblem, Mode::split) && !readSplit(&payments))
            emit paymentsEntered(payments);
        return;
    }
    }
}
