#include "ViewModels/RefundViewModel.h"

#include "Models/Payment.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReadScope.h"
#include "Services/AppEnvironment.h"
#include "Services/ApprovalService.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/DravikError.h"
#include "Utilities/Rounding.h"

#include <algorithm>
#include <cmath>

RefundViewModel::RefundViewModel(QObject* parent) : QObject(parent) {}

RefundViewModel::~RefundViewModel() = default;

void RefundViewModel::setReceiptQuery(const QString& text)
{
    if (m_receiptQuery == text)
        return;
    m_receiptQuery = text;
    emit changed();
}

void RefundViewModel::setReason(const QString& text)
{
    if (m_reason == text)
        return;
    m_reason = text;
    emit changed();
}

void RefundViewModel::setRefundMethod(std::optional<PaymentMethodType> method)
{
    if (method)
        m_chosenMethod = *method;
    else if (!offersAsPaid())
        return;
    if (m_refundMethod == method)
        return;
    m_refundMethod = method;
    emit changed();
}

bool RefundViewModel::offersAsPaid() const { return m_foundSale && paidSeveralWays(*m_foundSale); }

QString RefundViewModel::tendersText() const
{
    if (!m_foundSale)
        return PaymentMethodTypes::title(m_refundMethod.value_or(m_chosenMethod));
    return SalesService::tendersText(SalesService::refundTenders(*m_foundSale, refundAmount(), m_refundMethod), m_refundMethod);
}

void RefundViewModel::setError(std::optional<QString> message)
{
    if (message)
        m_message.set(*message);
    else
        m_message.clear();
}

std::optional<QString> RefundViewModel::errorMessage() const
{
    if (m_message.isEmpty())
        return std::nullopt;
    return m_message.text();
}

double RefundViewModel::returnQuantity(const SaleItem& item) const
{
    const auto it = m_returnQuantities.find(item.id());
    return it == m_returnQuantities.end() ? 0.0 : it->second;
}

void RefundViewModel::setReturnQuantity(const SaleItem& item, double quantity)
{
    const auto it = m_returnQuantities.find(item.id());
    if (it != m_returnQuantities.end() && it->second == quantity)
        return;
    m_returnQuantities[item.id()] = quantity;
    // A quantity stepped after text that did not read takes that text's place.
    m_typedTexts.erase(item.id());
    m_message.recheck();
    emit changed();
}

void RefundViewModel::search(AppEnvironment& environment) { search(environment.modelContext()); }

void RefundViewModel::search(ModelContext& context)
{
    setError(std::nullopt);
    m_foundSale = nullptr;
    m_returnQuantities.clear();
    m_typedTexts.clear();
    // The sale shown before is given back before another is read.
    if (m_scope)
        m_scope->release();
    else
        m_scope = std::make_unique<ReadScope>(context);

    const QString number = m_receiptQuery.trimmed();
    if (number.isEmpty()) {
        emit changed();
        return;
    }
    Sale* sale = nullptr;
    try {
        // Read through the receipt number's index: one sale, not the history.
        sale = m_scope->first<Sale>(FetchDescriptor<Sale>{}.where(QStringLiteral("invoiceNumber"), number));
    } catch (const StoreError& e) {
        // Not "no sale found": the receipt may well be there.
        setError(e.message());
        emit changed();
        return;
    }
    if (!sale || sale->isRefund())
        setError(QStringLiteral("No original sale found for receipt \"") + number + QStringLiteral("\"."));
    else if (sale->isVoided())
        setError(QStringLiteral("Receipt ") + number + QStringLiteral(" was voided, so there's nothing to refund."));
    else {
        m_foundSale = sale;
        // Shown with its lines all gone, and why there is nothing to choose.
        if (SalesService::isRefundedInFull(*sale))
            setError(QStringLiteral("Receipt ") + number + QStringLiteral(" has been refunded in full, so there's nothing left to refund."));
        // Money goes back the way it came: a sale on account comes off the account, not the drawer,
        // and one paid several ways goes back to each in its part.
        if (paidSeveralWays(*sale))
            m_refundMethod = std::nullopt;
        else
            m_refundMethod = soleMethod(*sale).value_or(m_chosenMethod);
    }
    emit changed();
}

namespace {

// The methods of the sale's payments that moved money, each once, in the order they came.
std::vector<PaymentMethodType> methodsThatPaid(const Sale& sale)
{
    std::vector<PaymentMethodType> methods;
    for (const Payment* p : sale.payments())
        if (Rounding::cents(p->amount()) != 0 && std::find(methods.begin(), methods.end(), p->method()) == methods.end())
            methods.push_back(p->method());
    return methods;
}

} // namespace

bool RefundViewModel::paidSeveralWays(const Sale& sale) { return methodsThatPaid(sale).size() > 1; }

std::optional<PaymentMethodType> RefundViewModel::soleMethod(const Sale& sale)
{
    const std::vector<PaymentMethodType> methods = methodsThatPaid(sale);
    return methods.size() == 1 ? std::optional<PaymentMethodType>(methods.front()) : std::nullopt;
}

double RefundViewModel::remaining(const SaleItem& item)
{
    const double left = item.quantity() - item.returnedQuantity();
    return left > 0 ? left : 0.0;  // NaN compares false and gives 0 too
}

bool RefundViewModel::lineReads(const SaleItem& item) const
{
    const auto it = m_typedTexts.find(item.id());
    return it == m_typedTexts.end() || typedFits(it->second, item);
}

bool RefundViewModel::allLinesRead() const
{
    if (!m_foundSale)
        return true;
    for (const SaleItem* item : m_foundSale->items())
        if (!lineReads(*item))
            return false;
    return true;
}

std::vector<RefundItem> RefundViewModel::selectedEntries() const
{
    std::vector<RefundItem> out;
    if (!m_foundSale)
        return out;
    for (SaleItem* item : m_foundSale->items()) {
        // A line whose text the person still has to correct is not in the refund.
        if (!lineReads(*item))
            continue;
        const auto it = m_returnQuantities.find(item->id());
        if (it != m_returnQuantities.end() && it->second > 0)
            out.push_back({item, it->second});
    }
    return out;
}

std::vector<SaleItem*> RefundViewModel::refundableLines() const
{
    std::vector<SaleItem*> out;
    if (!m_foundSale)
        return out;
    for (SaleItem* item : m_foundSale->items())
        if (item->quantity() - item->returnedQuantity() > 0)
            out.push_back(item);
    return out;
}

double RefundViewModel::refundAmount() const { return SalesService::refundAmount(selectedEntries()); }

QString RefundViewModel::refundAmountText() const { return Currency::format(refundAmount()); }

bool RefundViewModel::canProcess() const
{
    if (!allLinesRead())
        return false;
    // Rounded as the service rounds: 0.0004 returns nothing.
    for (const RefundItem& r : selectedEntries())
        if (Rounding::quantity(r.quantity) > 0)
            return true;
    return false;
}

bool RefundViewModel::needsApproval(const SessionStore& session)
{
    return ApprovalService::needsApproval(AuditAction::refund, session.currentUser(), session.settings());
}

QString RefundViewModel::approvalSummary() const
{
    const QString number = m_foundSale ? m_foundSale->invoiceNumber() : QString();
    return QStringLiteral("Refund ") + refundAmountText() + QStringLiteral(" on ") + number + QStringLiteral(" (") + tendersText()
        + QStringLiteral(").");
}

bool RefundViewModel::readyForApproval(const SessionStore& session)
{
    if (!m_foundSale || !session.settings() || !allLinesRead())
        return false;
    try {
        SalesService::checkedRefund(*m_foundSale, selectedEntries(), m_refundMethod, session.currentTillShift());
    } catch (const DravikError& e) {
        setError(e.message());
        emit changed();
        return false;
    }
    return true;
}

bool RefundViewModel::processRefund(AppEnvironment& environment, SessionStore& session, User* approvedBy)
{
    // Nothing is refunded while a line's text is still to be corrected; its message says why.
    if (!m_foundSale || !session.settings() || !allLinesRead())
        return false;
    const QString reason = m_reason.isEmpty() ? QStringLiteral("Not specified") : m_reason;
    Sale* refund = nullptr;
    try {
        // Every check lives in the service; it saves the refund with its audit entry or nothing.
        refund = environment.salesService().refund(*m_foundSale, selectedEntries(), reason, session.currentUser(),
                                                   session.currentTillShift(), m_refundMethod, *session.settings(), approvedBy);
    } catch (const DravikError& e) {
        setError(e.message());
        emit changed();
        return false;
    }
    m_completedRefund = refund;
    m_foundSale = nullptr;
    m_returnQuantities.clear();
    m_typedTexts.clear();
    m_receiptQuery.clear();
    m_reason.clear();
    // A message left by an earlier attempt no longer applies.
    setError(std::nullopt);
    if (m_scope)
        m_scope->release();
    emit changed();
    return true;
}

bool RefundViewModel::takesTypedAmount(const SaleItem& item) { return SellingUnits::allowsFractions(unitOf(item)); }

SellingUnit RefundViewModel::unitOf(const SaleItem& item)
{
    return Enums::fromRaw(item.sellingUnitRaw(), SellingUnit::each);
}

bool RefundViewModel::typedReads(const QString& text, SellingUnit unit)
{
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::quantity);
    return typed.isBlank() || (typed.value && *typed.value >= 0 && Quantity::fitsUnit(*typed.value, unit));
}

namespace {

// A number typed for a line that reads but asks for more than is left of it.
bool typedBeyondWhatIsLeft(const QString& text, const SaleItem& item)
{
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::quantity);
    return typed.value && Rounding::quantity(*typed.value) > Rounding::quantity(RefundViewModel::remaining(item));
}

} // namespace

bool RefundViewModel::typedFits(const QString& text, const SaleItem& item)
{
    return typedReads(text, unitOf(item)) && !typedBeyondWhatIsLeft(text, item);
}

bool RefundViewModel::clearsLine(const QString& text, SellingUnit unit)
{
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::quantity);
    return typed.isGroupedThousands() || (typed.value && *typed.value >= 0 && !Quantity::fitsUnit(*typed.value, unit));
}

void RefundViewModel::setTypedAmount(const SaleItem& item, const QString& text)
{
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::quantity);
    const QUuid id = item.id();
    const SellingUnit unit = unitOf(item);
    m_typedTexts[id] = text;
    if (m_message.recheck())
        emit changed();
    if (!typedFits(text, item)) {
        // Said at once beside the line (lineMessage), for as long as its text does not read.
        if (clearsLine(text, unit))
            m_returnQuantities[id] = 0;
        emit changed();
        return;
    }
    // Typing 0 takes the line out of the refund, as clearing the field does.
    const double taken = typed.isBlank() ? 0.0 : Rounding::quantity(*typed.value);
    const double wanted = taken > 0 ? taken : 0.0;
    if (returnQuantity(item) == wanted) {
        // Text put right to what the line held: its message goes and the line is in the refund again.
        emit changed();
        return;
    }
    setReturnQuantity(item, wanted);
}

std::optional<QString> RefundViewModel::lineMessage(const SaleItem& item) const
{
    const auto it = m_typedTexts.find(item.id());
    if (it == m_typedTexts.end())
        return std::nullopt;
    const SellingUnit unit = unitOf(item);
    if (!typedReads(it->second, unit))
        return DecimalInput::readTyped(it->second, DecimalInput::quantity).message(Quantity::enterMessage(unit));
    if (typedBeyondWhatIsLeft(it->second, item))
        return QStringLiteral("Only ") + Quantity::format(remaining(item), unit) + QStringLiteral(" left to refund.");
    return std::nullopt;
}

QString RefundViewModel::lineCaption(const SaleItem& item)
{
    const SellingUnit unit = unitOf(item);
    return QStringLiteral("Purchased ") + Quantity::format(item.quantity(), unit) + QStringLiteral(" · ")
        + Quantity::format(remaining(item), unit) + QStringLiteral(" eligible to return");
}
