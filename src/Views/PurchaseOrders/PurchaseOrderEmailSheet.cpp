/*
 * Builds a modal dialog that shows an order's supplier message read-only and lets the user copy it
 * or hand it on. The view model is created with the dialog as its parent and supplies the title,
 * instruction, text and which hand-off buttons apply. The sheet only lays these out and forwards
 * clicks to the view model. Copying writes the text to the system clipboard and then tells the
 * view model, whose copiedChanged signal shows or hides the Copied label.
 */
#include "Views/PurchaseOrders/PurchaseOrderEmailSheet.h"

#include "Components/SymbolIcons.h"
#include "Utilities/Palette.h"
#include "ViewModels/PurchaseOrderEmailViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

PurchaseOrderEmailSheet::PurchaseOrderEmailSheet(PurchaseOrder& order, const QString& text, AppEnvironment* environment, QWidget* parent)
    : QDialog(parent), m_viewModel(new PurchaseOrderEmailViewModel(order, text, environment, this))
{
    setObjectName(QStringLiteral("purchaseOrderEmailSheet"));
    setWindowTitle(m_viewModel->title());
    setModal(true);
    // Only the width is fixed; the height comes from the layout, whose tallest part is the
    // 340-pixel text view.
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* title = new QLabel(m_viewModel->title(), this);
    title->setObjectName(QStringLiteral("emailSheetTitle"));
    QFont f = title->font();
    f.setBold(true);
    // A quarter larger than the label's own font: a 12-point font, for example, becomes 15 points.
    f.setPointSizeF(f.pointSizeF() * 1.25);
    title->setFont(f);
    // Plain text, so any markup-like characters in the title show as typed.
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);

    auto* instruction = new QLabel(m_viewModel->instruction(), this);
    instruction->setObjectName(QStringLiteral("emailInstruction"));
    instruction->setTextFormat(Qt::PlainText);
    instruction->setWordWrap(true);
    instruction->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(instruction);

    auto* message = new QPlainTextEdit(m_viewModel->text(), this);
    message->setObjectName(QStringLiteral("emailTextView"));
    message->setReadOnly(true);
    // The text stays read-only but can still be selected with mouse or keyboard, so the user can
    // take part of it by hand.
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message->setFixedHeight(340);
    message->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines wrap at the widget's width, so no horizontal bar is needed. The vertical bar is always
    // shown, so the wrapping width stays the same whether or not the text runs past 340 pixels.
    message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // The style hint lets Qt fall back to another monospace face where this family is not
    // installed.
    mono.setStyleHint(QFont::Monospace);
    message->setFont(mono);
    column->addWidget(message);

    auto* buttons = new QHBoxLayout;
    // Hidden until the view model reports the text copied. It sits left of the stretch, so the
    // buttons stay pushed to the right.
    m_copied = new QLabel(QStringLiteral("Copied."), this);
    m_copied->setObjectName(QStringLiteral("copiedLabel"));
    m_copied->setStyleSheet(Palette::textStyle(Palette::success()));
    m_copied->hide();
    buttons->addWidget(m_copied);
    buttons->addStretch(1);
    // Each hand-off button is added only when the view model says it applies, so the row holds two
    // to four buttons.
    if (m_viewModel->canOpenMail()) {
        auto* mail = new QPushButton(SymbolIcons::icon(QStringLiteral("envelope")), QStringLiteral("Open Mail"), this);
        mail->setObjectName(QStringLiteral("openMailButton"));
        // Not auto-default, so Return goes to Copy to Clipboard, which is the row's default
        // button.
        mail->setAutoDefault(false);
        connect(mail, &QPushButton::clicked, m_viewModel, &PurchaseOrderEmailViewModel::openMail);
        buttons->addWidget(mail);
    }
    if (m_viewModel->canOpenMessages()) {
        auto* messages = new QPushButton(SymbolIcons::icon(QStringLiteral("message")), QStringLiteral("Open Messages"), this);
        messages->setObjectName(QStringLiteral("openMessagesButton"));
        messages->setAutoDefault(false);
        connect(messages, &QPushButton::clicked, m_viewModel, &PurchaseOrderEmailViewModel::openMessages);
        buttons->addWidget(messages);
    }
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeEmailButton"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    auto* copyButton = new QPushButton(SymbolIcons::icon(QStringLiteral("doc.on.doc")), QStringLiteral("Copy to Clipboard"), this);
    copyButton->setObjectName(QStringLiteral("copyToClipboardButton"));
    copyButton->setDefault(true);
    connect(copyButton, &QPushButton::clicked, this, &PurchaseOrderEmailSheet::copy);
    buttons->addWidget(copyButton);
    column->addLayout(buttons);
    // The label follows the view model's copied flag, whichever call sets or clears it.
    connect(m_viewModel, &PurchaseOrderEmailViewModel::copiedChanged, this, [this] { m_copied->setVisible(m_viewModel->copied()); });
}

void PurchaseOrderEmailSheet::copy()
{
    // The clipboard gets the view model's text, not the text view's contents.
    QGuiApplication::clipboard()->setText(m_viewModel->text());
    m_viewModel->markCopied();
}
