/*
 * Builds a modal sheet for sending one receipt through one channel and wires it to a
 * SendReceiptViewModel that it creates and parents to itself. The view model supplies every text
 * on the sheet (title, explanation, field label, prompt, preview, send title) and the starting
 * recipient and save choice. The recipient field and the save checkbox push edits into it, and it
 * sends back whether the checkbox shows and what the error line says. Both the view model's done
 * signal and Cancel come out as finished, so the host, not the sheet, decides when it goes away.
 */
#include "Views/POS/SendReceiptSheet.h"

#include "Components/MessageLabel.h"
#include "Components/MnemonicText.h"
#include "Components/SheetFit.h"
#include "Components/SymbolIcons.h"
#include "Services/ReceiptData.h"
#include "ViewModels/SendReceiptViewModel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The view model is created first in the initializer list because every label built below reads
// from it. The customer pointer is passed on to it; here a null customer only means the save
// switch's room is not kept.
SendReceiptSheet::SendReceiptSheet(AppEnvironment& environment, ReceiptChannel channel, const ReceiptData& receipt, Customer* customer,
                                   const QString& countryCode, QWidget* parent)
    : QDialog(parent), m_viewModel(new SendReceiptViewModel(environment, channel, receipt, customer, countryCode, this)),
      m_recipient(new QLineEdit(this)), m_save(new QCheckBox(this)), m_error(new MessageLabel(this))
{
    setObjectName(QStringLiteral("sendReceiptSheet"));
    setWindowTitle(m_viewModel->title());
    setModal(true);
    setFixedWidth(500);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    // The symbol is drawn at 22 in the window text colour and at the screen's device pixel ratio,
    // so it stays sharp on high-density displays.
    icon->setPixmap(SymbolIcons::pixmap(m_viewModel->titleSymbol(), 22, palette().color(QPalette::WindowText), devicePixelRatioF()));
    auto* title = new QLabel(m_viewModel->title(), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The title is the default font, bold, at 1.25 times its point size; for example, 10 pt
    // becomes 12.5 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* explanation = new QLabel(m_viewModel->explanation(), this);
    explanation->setObjectName(QStringLiteral("sendExplanation"));
    explanation->setWordWrap(true);
    QPalette secondary = explanation->palette();
    // The explanation takes the placeholder text colour as its window text, so it reads as
    // secondary to the title.
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    explanation->setPalette(secondary);
    column->addWidget(explanation);

    auto* fieldRow = new QHBoxLayout;
    auto* fieldLabel = new QLabel(m_viewModel->fieldLabel(), this);
    fieldLabel->setObjectName(QStringLiteral("recipientLabel"));
    // With the field as buddy, the label's shortcut moves the keyboard to the recipient field.
    fieldLabel->setBuddy(m_recipient);
    m_recipient->setObjectName(QStringLiteral("recipientField"));
    m_recipient->setPlaceholderText(m_viewModel->prompt());
    // The field starts with whatever recipient the view model already holds. This runs before the
    // textChanged connection below, so it is not echoed back.
    m_recipient->setText(m_viewModel->recipient());
    fieldRow->addWidget(fieldLabel);
    fieldRow->addWidget(m_recipient, 1);
    column->addLayout(fieldRow);

    m_save->setObjectName(QStringLiteral("saveToCustomerToggle"));
    m_save->setText(MnemonicText::literal(m_viewModel->saveToggleText()));
    m_save->setChecked(m_viewModel->saveToCustomer());
    // This is only the first state. The canSaveChanged connection below shows and hides the switch
    // from then on.
    m_save->setVisible(m_viewModel->canSave());
    // The switch comes and goes as the address is typed; for a customer its room is kept, so Send
    // stays where it was.
    if (customer)
        SheetFit::keepRoom(m_save);
    column->addWidget(m_save);

    auto* preview = new QPlainTextEdit(m_viewModel->previewText(), this);
    preview->setObjectName(QStringLiteral("receiptPreview"));
    preview->setReadOnly(true);
    // The preview uses the system fixed-width font, so column-aligned receipt lines keep their
    // layout. The read-only flag and fixed height keep a long receipt scrolling inside the box.
    preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    preview->setFixedHeight(220);
    preview->document()->setDocumentMargin(10);
    column->addWidget(preview);

    m_error->setObjectName(QStringLiteral("sendErrorLabel"));
    m_error->holdLines(2);
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel is not auto-default, so Return in the field goes to Send, which is the default
    // button.
    cancel->setAutoDefault(false);
    auto* sendButton = new QPushButton(SymbolIcons::icon(m_viewModel->titleSymbol()), m_viewModel->sendTitle(), this);
    sendButton->setObjectName(QStringLiteral("sendButton"));
    sendButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(sendButton);
    column->addLayout(buttons);

    // textChanged also fires for text set in code, so the view model follows the field whichever
    // way its text changes.
    connect(m_recipient, &QLineEdit::textChanged, m_viewModel, &SendReceiptViewModel::setRecipient);
    connect(m_save, &QCheckBox::toggled, m_viewModel, &SendReceiptViewModel::setSaveToCustomer);
    connect(m_viewModel, &SendReceiptViewModel::canSaveChanged, m_save, &QWidget::setVisible);
    connect(m_viewModel, &SendReceiptViewModel::errorMessageChanged, m_error, &MessageLabel::setMessage);
    // The view model's done only raises finished; the dialog itself is not closed here.
    connect(m_viewModel, &SendReceiptViewModel::done, this, &SendReceiptSheet::finished);
    connect(cancel, &QPushButton::clicked, this, &SendReceiptSheet::finished);
    connect(sendButton, &QPushButton::clicked, this, &SendReceiptSheet::send);
    // The keyboard starts in the recipient field, so the address can be typed as soon as the sheet
    // opens.
    m_recipient->setFocus();
}

void SendReceiptSheet::send()
{
    // The field's text is pushed again just before sending, so the send always uses exactly what
    // the field shows.
    m_viewModel->setRecipient(m_recipient->text());
    m_viewModel->send();
}

void SendReceiptSheet::reject()
{
    // QDialog::reject is not called, so the dialog stays open until the host answers finished.
    emit finished();
}
