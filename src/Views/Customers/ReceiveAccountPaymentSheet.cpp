/*
 * Builds a modal dialog that records a payment against a customer's account through
 * ReceiveAccountPaymentViewModel. The dialog creates that view model for the customer and the
 * amount owed, and parents it to itself. Typing and picking send values one way into the view
 * model. The view model's changed signal, and the session's till-shift change when a session is
 * given, call sync, which copies the amount text, till notice and error message back into the
 * widgets. record asks the view model to record and closes the dialog only when that succeeds.
 */
#include "Views/Customers/ReceiveAccountPaymentSheet.h"

#include "Components/MessageLabel.h"
#include "Components/RefusedFieldFocus.h"
#include "Components/SheetFit.h"
#include "Components/SymbolIcons.h"
#include "Models/Enums.h"
#include "Services/SessionStore.h"
#include "Utilities/Palette.h"
#include "ViewModels/ReceiveAccountPaymentViewModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReceiveAccountPaymentSheet::ReceiveAccountPaymentSheet(Customer& customer, double owed, AppEnvironment* environment, SessionStore* session,
                                                       QWidget* parent)
    : QDialog(parent), m_viewModel(new ReceiveAccountPaymentViewModel(customer, owed, this)), m_environment(environment), m_session(session)
{
    setObjectName(QStringLiteral("receivePaymentSheet"));
    setModal(true);
    setFixedWidth(420);
    setWindowTitle(QStringLiteral("Receive Payment"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Receive Payment"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    heading->addWidget(title);
    auto* owes = new QLabel(m_viewModel->headline(), this);
    owes->setObjectName(QStringLiteral("paymentHeadline"));
    owes->setTextFormat(Qt::PlainText);
    owes->setForegroundRole(QPalette::PlaceholderText);
    heading->addWidget(owes);
    column->addLayout(heading);

    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("Amount"), this));
    amountRow->addStretch(1);
    auto* full = new QPushButton(QStringLiteral("Full balance"), this);
    full->setObjectName(QStringLiteral("fullBalanceButton"));
    // The button is not auto-default, so Return pressed in the dialog goes to Record Payment, the
    // default button, rather than to this one.
    full->setAutoDefault(false);
    amountRow->addWidget(full);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("paymentAmountField"));
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    m_amount->setFixedWidth(130);
    m_amount->setAlignment(Qt::AlignRight);
    QFont amountFont = m_amount->font();
    amountFont.setPointSizeF(amountFont.pointSizeF() * 1.2);
    m_amount->setFont(amountFont);
    amountRow->addWidget(m_amount);
    column->addLayout(amountRow);

    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(new QLabel(QStringLiteral("Paid By"), this));
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("paymentMethodPicker"));
    // Each entry stores its PaymentMethodType as an int in the item data, which the index-change
    // handler reads back, so the order of entries does not matter.
    for (PaymentMethodType method : ReceiveAccountPaymentViewModel::methods())
        m_method->addItem(PaymentMethodTypes::title(method), int(method));
    methodRow->addWidget(m_method, 1);
    column->addLayout(methodRow);

    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("paymentReferenceField"));
    m_reference->setPlaceholderText(QStringLiteral("Reference (optional) — e.g. MoMo transaction ID"));
    column->addWidget(m_reference);

    m_notice = new QWidget(this);
    m_notice->setObjectName(QStringLiteral("tillNotice"));
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    m_noticeIcon = new QLabel(m_notice);
    m_noticeText = new QLabel(m_notice);
    m_noticeText->setObjectName(QStringLiteral("tillNoticeText"));
    m_noticeText->setWordWrap(true);
    QFont caption = m_noticeText->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_noticeText->setFont(caption);
    noticeRow->addWidget(m_noticeIcon);
    noticeRow->addWidget(m_noticeText, 1);
    // Cash goes into the till, a card does not: the note comes and goes with the method, in a
    // room kept for it, so Record Payment stays where it was.
    SheetFit::keepRoom(m_notice, 2);
    column->addWidget(m_notice);

    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("paymentError"));
    // Its room is kept, so Record Payment stays where it was when a message comes or goes.
    m_error->holdLines(2);
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    auto* recordButton = new QPushButton(SymbolIcons::icon(QStringLiteral("checkmark.circle.fill")), QStringLiteral("Record Payment"), this);
    recordButton->setObjectName(QStringLiteral("recordPaymentButton"));
    recordButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(recordButton);
    column->addLayout(buttons);

    connect(full, &QPushButton::clicked, this, [this] {
        m_viewModel->fillFullBalance();
        // The amount a button set is selected, so the next digit typed starts a new amount.
        m_amount->setFocus();
        m_amount->selectAll();
    });
    // textEdited is not emitted by setText, so the writes sync makes to the field do not come back
    // as edits.
    connect(m_amount, &QLineEdit::textEdited, m_viewModel, &ReceiveAccountPaymentViewModel::setAmountText);
    connect(m_reference, &QLineEdit::textEdited, m_viewModel, &ReceiveAccountPaymentViewModel::setReference);
    // The method is taken from the item data rather than from the row index.
    connect(m_method, &QComboBox::currentIndexChanged, this,
            [this] { m_viewModel->setMethod(static_cast<PaymentMethodType>(m_method->currentData().toInt())); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(recordButton, &QPushButton::clicked, this, &ReceiveAccountPaymentSheet::record);
    connect(m_viewModel, &ReceiveAccountPaymentViewModel::changed, this, &ReceiveAccountPaymentSheet::sync);
    // Without a session, the notice is refreshed only by view-model changes.
    if (m_session)
        connect(m_session, &SessionStore::currentTillShiftChanged, this, &ReceiveAccountPaymentSheet::sync);
    // One sync up front shows the starting amount, notice and error before anything changes.
    sync();
    m_amount->setFocus();
}

// Success closes the sheet with accept, which emits finished for the caller. On failure, if the
// amount was the refused value, focus goes back to the amount field.
void ReceiveAccountPaymentSheet::record()
{
    if (m_viewModel->record(m_environment, m_session)) {
        accept();
        return;
    }
    if (m_viewModel->amountRefused())
        RefusedFieldFocus::give(m_amount);
}

void ReceiveAccountPaymentSheet::sync()
{
    // setText is skipped when the text already matches, so typing in the field keeps its cursor
    // and selection through each sync.
    if (m_amount->text() != m_viewModel->amountText())
        m_amount->setText(m_viewModel->amountText());
    const auto notice = m_viewModel->tillNotice(m_session);
    m_notice->setVisible(notice.shown);
    if (notice.shown) {
        // A warning notice tints its icon with the warning colour; otherwise the icon uses the
        // palette's placeholder colour.
        const QColor tint = notice.warning ? Palette::warning() : palette().color(QPalette::PlaceholderText);
        m_noticeIcon->setPixmap(SymbolIcons::pixmap(notice.symbol, 14, tint));
        m_noticeText->setText(notice.text);
        // The style sheet is cleared for a plain notice, so a warning colour from an earlier sync
        // does not stay; the placeholder role then gives the text its dim colour.
        m_noticeText->setStyleSheet(notice.warning ? Palette::textStyle(Palette::warning()) : QString());
        if (!notice.warning)
            m_noticeText->setForegroundRole(QPalette::PlaceholderText);
    }
    // When there is no message, an empty string clears the label.
    m_error->setMessage(m_viewModel->errorMessage().value_or(QString()));
}
