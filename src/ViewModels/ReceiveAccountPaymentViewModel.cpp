/*
 * Keeps the Receive Payment sheet's typed amount, payment method and reference, and turns them
 * into one payment on the customer's account through the accounts service. Each setter emits
 * changed only when the value really differs. setAmountText also sets or clears the
 * too-many-decimals message while the user types. record reads the amount with readAmount, and on
 * a refusal or a DravikError from the service it keeps the message and emits changed. The till
 * shift is passed on only for cash, and only when there is a session.
 */
#include "ViewModels/ReceiveAccountPaymentViewModel.h"

#include "Models/Customer.h"
#include "Services/AccountsService.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/DravikError.h"
#include "Utilities/LocaleNumber.h"

ReceiveAccountPaymentViewModel::ReceiveAccountPaymentViewModel(Customer& customer, double owed, QObject* parent)
    : QObject(parent), m_customer(customer), m_owed(owed)
{
}

QString ReceiveAccountPaymentViewModel::headline() const
{
    // Uses m_owed as it was given at construction, so the headline and fillFullBalance keep that
    // figure for the life of the sheet.
    return m_customer.name() + QStringLiteral(" owes ") + Currency::format(m_owed) + QStringLiteral(".");
}

void ReceiveAccountPaymentViewModel::setAmountText(const QString& text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    // A third decimal is told as it is typed, and its message goes once the amount is corrected.
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::cash);
    if (typed.hasTooManyDecimals())
        m_errorMessage = typed.message(QString());
    else if (m_errorMessage == DecimalInput::tooManyDecimalsMessage())
        m_errorMessage.reset();
    emit changed();
}

void ReceiveAccountPaymentViewModel::setMethod(PaymentMethodType method)
{
    if (m_method == method)
        return;
    m_method = method;
    emit changed();
}

const std::vector<PaymentMethodType>& ReceiveAccountPaymentViewModel::methods()
{
    // Built once, on the first call, and shared by every sheet; the order here is the order
    // offered.
    static const std::vector<PaymentMethodType> offered{PaymentMethodType::cash, PaymentMethodType::card, PaymentMethodType::mobileMoney,
                                                        PaymentMethodType::other};
    return offered;
}

// Goes through setAmountText, so it emits changed and drops a pending too-many-decimals message;
// for example, 120 owed fills in 120 with two decimals.
void ReceiveAccountPaymentViewModel::fillFullBalance() { setAmountText(LocaleNumber::fixed(m_owed, 2)); }

ReceiveAccountPaymentViewModel::TillNotice ReceiveAccountPaymentViewModel::tillNotice(const SessionStore* session) const
{
    // A method other than cash gets a default TillNotice, whose shown is false.
    if (m_method != PaymentMethodType::cash)
        return {};
    // A null session counts as no open till, so it gets the warning.
    if (session && session->currentTillShift())
        return {true, false, QStringLiteral("info.circle"), QStringLiteral("The cash goes into the open till and is included in Expected Cash.")};
    return {true, true, QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("No till is open, so this cash won't be counted in a till shift.")};
}

std::optional<double> ReceiveAccountPaymentViewModel::readAmount(const QString& text)
{
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::cash);
    if (typed.isGroupedThousands() || typed.hasTooManyDecimals())
        return std::nullopt;
    // value_or(0) turns text that reads as no number into 0, so a blank field is not refused here;
    // the service gets 0.
    return typed.value.value_or(0);
}

bool ReceiveAccountPaymentViewModel::record(AppEnvironment* environment, const SessionStore* session)
{
    if (!environment)
        return false;
    const std::optional<double> amount = readAmount(m_amountText);
    if (!amount) {
        // The amount is read again for the message, so the reader's own wording for the refusal is
        // what the sheet shows.
        m_errorMessage = DecimalInput::readTyped(m_amountText, DecimalInput::cash).message(QString());
        emit changed();
        return false;
    }
    try {
        environment->accountsService().receivePayment(m_customer, *amount, m_method, m_reference, QString(),
                                                      session ? session->currentUser() : nullptr,
                                                      m_method == PaymentMethodType::cash && session ? session->currentTillShift() : nullptr);
    } catch (const DravikError& e) {
        m_errorMessage = e.message();
        emit changed();
        return false;
    }
    return true;
}
