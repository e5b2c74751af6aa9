/*
 * Runs the refund screen around one RefundViewModel, which holds all the state. The view pushes
 * each edit into the model: the receipt query, method and reason here, and each line's quantity
 * through its RefundLineRow. It redraws everything in refresh whenever the model emits changed.
 * Line rows are rebuilt only when the found sale changes, because each row holds references to
 * that sale's items. Processing either calls runRefund at once or goes through an ApprovalSheet
 * whose callback calls runRefund with the approver. A refund written by that attempt opens its
 * receipt sheet, tracked in m_receipt.
 */
#include "Views/Sales/RefundView.h"

#include "Components/ApprovalSheet.h"
#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Components/SymbolIcons.h"
#include "Models/Customer.h"
#include "Models/Enums.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "ViewModels/ApprovalRequest.h"
#include "ViewModels/RefundViewModel.h"
#include "Views/POS/ReceiptView.h"
#include "Views/Sales/RefundLineRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The picker's entry for money going back as the sale was paid.
constexpr int kAsPaid = -1;

} // namespace

// Everything is built here once; only the line rows are rebuilt later. The view model is parented
// to the view, so it lives as long as the view does.
RefundView::RefundView(AppEnvironment* environment, SessionStore& session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_viewModel(new RefundViewModel(this))
{
    setObjectName(QStringLiteral("refundView"));
    setWindowTitle(QStringLiteral("Refunds"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* heading = new QLabel(QStringLiteral("Process a Refund"), this);
    heading->setObjectName(QStringLiteral("refundHeading"));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    heading->setFont(big);
    column->addWidget(heading);

    auto* findRow = new QHBoxLayout;
    m_receiptField = new QLineEdit(this);
    m_receiptField->setObjectName(QStringLiteral("receiptNumberField"));
    m_receiptField->setPlaceholderText(QStringLiteral("Receipt number, e.g. INV-20260921-0007"));
    auto* find = new QPushButton(SymbolIcons::icon(QStringLiteral("magnifyingglass")), QStringLiteral("Find Sale"), this);
    find->setObjectName(QStringLiteral("findSaleButton"));
    findRow->addWidget(m_receiptField, 1);
    findRow->addWidget(find);
    column->addLayout(findRow);

    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("refundErrorLabel"));
    // Its room is kept, so the form below stays where it was when a message comes or goes.
    m_error->holdLines(2);
    column->addWidget(m_error);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("refundStack"));
    // The stack has two pages: this prompt while no sale is found, and the form once one is;
    // refresh picks between them.
    m_empty = new EmptyStateView(QStringLiteral("arrow.uturn.backward.circle"), QStringLiteral("Find a receipt to begin"),
                                 QStringLiteral("Enter the invoice number from the original receipt."), m_stack);
    m_empty->setObjectName(QStringLiteral("refundEmptyState"));
    m_form = new QWidget(m_stack);
    m_form->setObjectName(QStringLiteral("refundForm"));
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(14);
    auto* facts = new QFormLayout;
    m_originalTotal = new QLabel(m_form);
    m_originalTotal->setObjectName(QStringLiteral("refundOriginalTotal"));
    m_customer = new QLabel(m_form);
    m_customer->setObjectName(QStringLiteral("refundCustomer"));
    m_customer->setTextFormat(Qt::PlainText);
    facts->addRow(QStringLiteral("Original Total"), m_originalTotal);
    facts->addRow(QStringLiteral("Customer"), m_customer);
    form->addLayout(facts);

    auto* scroll = new QScrollArea(m_form);
    scroll->setObjectName(QStringLiteral("refundLineList"));
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(180);
    scroll->setMaximumHeight(260);
    m_lines = new QWidget(scroll);
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(0);
    // The stretch keeps the rows packed at the top. It is always the layout's last item, which
    // rebuildLines keeps while removing and inserting rows before it.
    m_linesLayout->addStretch(1);
    scroll->setWidget(m_lines);
    form->addWidget(scroll);

    auto* methodRow = new QFormLayout;
    m_method = new QComboBox(m_form);
    m_method->setObjectName(QStringLiteral("refundMethodPicker"));
    m_method->setFixedWidth(320);
    // Each method's enum value is stored as the entry's data, so the picker is read and set by
    // data, not by index. This matters because refresh may insert an "As paid" entry at index 0,
    // which shifts every other index by one.
    for (PaymentMethodType m : Enums::allCases<PaymentMethodType>())
        m_method->addItem(PaymentMethodTypes::title(m), int(m));
    methodRow->addRow(QStringLiteral("Refund Method"), m_method);
    // Its line is kept while it is empty, so nothing below moves when the method changes.
    m_tenders = new CaptionLabel(QString(), m_form);
    m_tenders->setObjectName(QStringLiteral("refundTendersLabel"));
    m_tenders->setWordWrap(false);
    // The label holds sample text only long enough to measure one unwrapped line, which is fixed
    // as its height before it is cleared.
    m_tenders->setText(QStringLiteral("As paid"));
    m_tenders->setFixedHeight(m_tenders->sizeHint().height());
    m_tenders->clear();
    methodRow->addRow(QString(), m_tenders);
    form->addLayout(methodRow);

    m_reason = new QLineEdit(m_form);
    m_reason->setObjectName(QStringLiteral("refundReasonField"));
    m_reason->setPlaceholderText(QStringLiteral("Reason for refund"));
    form->addWidget(m_reason);

    auto* amountRow = new QHBoxLayout;
    auto* amountTitle = new QLabel(QStringLiteral("Refund Amount"), m_form);
    QFont headline = amountTitle->font();
    headline.setBold(true);
    amountTitle->setFont(headline);
    m_amount = new QLabel(m_form);
    m_amount->setObjectName(QStringLiteral("refundAmountLabel"));
    QFont amountFont = m_amount->font();
    amountFont.setBold(true);
    amountFont.setPointSizeF(amountFont.pointSizeF() * 1.3);
    m_amount->setFont(amountFont);
    amountRow->addWidget(amountTitle);
    amountRow->addStretch(1);
    amountRow->addWidget(m_amount);
    form->addLayout(amountRow);

    m_processButton = new QPushButton(SymbolIcons::icon(QStringLiteral("arrow.uturn.backward.circle")), QStringLiteral("Process Refund"), m_form);
    m_processButton->setObjectName(QStringLiteral("processRefundButton"));
    form->addWidget(m_processButton, 0, Qt::AlignLeft);
    form->addStretch(1);

    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_form);
    column->addWidget(m_stack, 1);

    connect(m_receiptField, &QLineEdit::textChanged, m_viewModel, &RefundViewModel::setReceiptQuery);
    connect(m_receiptField, &QLineEdit::returnPressed, this, &RefundView::findSale);
    connect(find, &QPushButton::clicked, this, &RefundView::findSale);
    // The chosen entry's data becomes the model's method: kAsPaid means no method (money goes back
    // as paid), and any other value is cast back to a PaymentMethodType.
    connect(m_method, &QComboBox::currentIndexChanged, this, [this] {
        const int data = m_method->currentData().toInt();
        m_viewModel->setRefundMethod(data == kAsPaid ? std::nullopt : std::optional<PaymentMethodType>(PaymentMethodType(data)));
    });
    connect(m_reason, &QLineEdit::textChanged, m_viewModel, &RefundViewModel::setReason);
    connect(m_processButton, &QPushButton::clicked, this, &RefundView::processRefund);
    // Every model change redraws the whole screen through refresh; the initial call below fills
    // the widgets from the model's starting state.
    connect(m_viewModel, &RefundViewModel::changed, this, &RefundView::refresh);
    refresh();
}

ReceiptView* RefundView::receiptSheet() const { return m_receipt; }

void RefundView::findSale()
{
    if (!m_environment)
        return;
    // The query is set from the field right before searching, so the search reads exactly what the
    // field shows.
    m_viewModel->setReceiptQuery(m_receiptField->text());
    // The rows point at the lines shown; they go before the search gives those lines back.
    m_shownSale = nullptr;
    rebuildLines();
    // When refresh next sees a found sale, it differs from the cleared m_shownSale, and the new
    // sale's rows are built there.
    m_viewModel->search(*m_environment);
}

void RefundView::processRefund()
{
    if (!m_environment || !m_viewModel->canProcess())
        return;
    // Approval is sought only when the session requires it and a sale is found; otherwise the
    // refund runs at once with no approver.
    if (RefundViewModel::needsApproval(m_session) && m_viewModel->foundSale()) {
        // An administrator is not asked to approve what would be refused anyway.
        if (!m_viewModel->readyForApproval(m_session))
            return;
        ApprovalRequest request;
        request.action = AuditAction::refund;
        request.summary = m_viewModel->approvalSummary();
        request.needsPIN = true;
        // The refund runs from the sheet's callback, with the user the sheet passes as the
        // approver; the string argument is ignored here.
        request.perform = [this](User* approver, const QString&) { runRefund(approver); };
        auto* sheet = new ApprovalSheet(request, m_environment, this);
        // The sheet deletes itself when closed, so the view keeps no pointer to it.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        return;
    }
    runRefund(nullptr);
}

void RefundView::runRefund(User* approver)
{
    // The receipt is shown only for a refund this attempt wrote, never an earlier one again.
    if (!m_viewModel->processRefund(*m_environment, m_session, approver) || !m_viewModel->completedRefund())
        return;
    // The callback clears m_receipt when the sheet goes away; as a QPointer, m_receipt also reads
    // null if the sheet is deleted first.
    m_receipt = ReceiptView::present(*m_environment, *m_viewModel->completedRefund(), this, [this] { m_receipt = nullptr; });
}

void RefundView::refresh()
{
    const RefundViewModel& vm = *m_viewModel;
    // A field is written only when its text differs. setText emits textChanged, which feeds back
    // into the model, and rewriting the same text would also move the cursor of someone typing.
    if (m_receiptField->text() != vm.receiptQuery())
        m_receiptField->setText(vm.receiptQuery());
    m_error->setMessage(vm.errorMessage().value_or(QString()));
    Sale* sale = vm.foundSale();
    m_stack->setCurrentWidget(sale ? m_form : static_cast<QWidget*>(m_empty));
    // Rows are rebuilt only when the found sale itself changes. Refresh also runs while a row's
    // field is being edited, and rebuilding then would destroy that field under the person typing.
    if (sale != m_shownSale) {
        m_shownSale = sale;
        rebuildLines();
    }
    if (sale) {
        m_originalTotal->setText(Currency::format(sale->total()));
        m_customer->setText(sale->customer() ? sale->customer()->name() : QStringLiteral("Walk-in"));
    }
    {
        // The picker follows a method the found sale set; only the cashier's own pick is a choice.
        const QSignalBlocker quiet(m_method);
        // The "As paid" entry exists only while the model offers it, and it is always placed
        // first.
        const bool asPaidShown = m_method->findData(kAsPaid) >= 0;
        if (vm.offersAsPaid() && !asPaidShown)
            m_method->insertItem(0, QStringLiteral("As paid"), kAsPaid);
        else if (!vm.offersAsPaid() && asPaidShown)
            m_method->removeItem(m_method->findData(kAsPaid));
        // If no method is set and "As paid" is not offered, findData returns -1, and the picker is
        // left with no selection.
        const int methodIndex = m_method->findData(vm.refundMethod() ? int(*vm.refundMethod()) : kAsPaid);
        if (m_method->currentIndex() != methodIndex)
            m_method->setCurrentIndex(methodIndex);
    }
    // The tenders line has text only when a sale is found and no specific method is chosen, that
    // is, when money goes back as paid.
    m_tenders->setText(sale && !vm.refundMethod() ? vm.tendersText() : QString());
    if (m_reason->text() != vm.reason())
        m_reason->setText(vm.reason());
    m_amount->setText(vm.refundAmountText());
    // The button follows the model's canProcess, which processRefund checks again before acting.
    m_processButton->setEnabled(vm.canProcess());
}

void RefundView::rebuildLines()
{
    // Every item except the last one, the stretch, is taken from the front, and its row widget is
    // deleted together with the layout item.
    while (m_linesLayout->count() > 1) {
        QLayoutItem* item = m_linesLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    // With no sale shown the list stays empty; findSale relies on this to drop the old rows before
    // searching.
    if (!m_shownSale)
        return;
    int at = 0;
    // Rows are inserted at positions 0, 1, 2, …, so they keep the model's order and stay above the
    // stretch.
    for (SaleItem* item : m_viewModel->refundableLines())
        m_linesLayout->insertWidget(at++, new RefundLineRow(*item, *m_viewModel, m_lines));
}
