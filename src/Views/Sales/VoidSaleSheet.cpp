/*
 * Builds the modal void dialog around a VoidSaleViewModel that it owns. The dialog shows a
 * heading, a summary, one bullet per consequence, a reason field, an error line, and Cancel and
 * Void buttons. Each keystroke in the reason field goes to the view model, whose reasonChanged
 * enables Void through canVoid(). Clicking Void calls voidSale(), which may report an error
 * through errorMessageChanged, ask for an administrator through approvalNeeded (which opens an
 * ApprovalSheet over this dialog), or emit done, which accepts and closes the dialog.
 */
#include "Views/Sales/VoidSaleSheet.h"

#include "Components/ApprovalSheet.h"
#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/SymbolIcons.h"
#include "Utilities/Palette.h"
#include "ViewModels/VoidSaleViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VoidSaleSheet::VoidSaleSheet(Sale& sale, AppEnvironment* environment, SessionStore& session, QWidget* parent)
    : QDialog(parent), m_viewModel(new VoidSaleViewModel(sale, environment, session, this))
{
    setObjectName(QStringLiteral("voidSaleSheet"));
    setWindowTitle(m_viewModel->title());
    setModal(true);
    setFixedWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolIcons::pixmap(QStringLiteral("xmark.octagon.fill"), 22, Palette::error(), devicePixelRatioF()));
    auto* title = new QLabel(m_viewModel->title(), this);
    title->setObjectName(QStringLiteral("voidTitle"));
    // Plain text, so the view model's title is never read as rich text.
    title->setTextFormat(Qt::PlainText);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    title->setStyleSheet(Palette::textStyle(Palette::error()));
    heading->addWidget(icon);
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto* summary = new CaptionLabel(m_viewModel->summary(), this);
    summary->setObjectName(QStringLiteral("voidSummary"));
    column->addWidget(summary);

    auto* bullets = new QVBoxLayout;
    bullets->setSpacing(6);
    // One row per consequence. The bullet is aligned to the top so it stays by the first line when
    // the text wraps.
    for (const QString& text : m_viewModel->consequences()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new QLabel(QStringLiteral("•"), this), 0, Qt::AlignTop);
        auto* line = new QLabel(text, this);
        line->setObjectName(QStringLiteral("voidConsequence"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        row->addWidget(line, 1);
        bullets->addLayout(row);
    }
    column->addLayout(bullets);

    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("voidReasonField"));
    m_reason->setPlaceholderText(QStringLiteral("Reason (required) — e.g. rung up twice, wrong items"));
    column->addWidget(m_reason);
    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("voidErrorLabel"));
    m_error->holdLines(2);
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("voidCancelButton"));
    // Cancel is not auto-default, so Return typed in the reason field reaches the default Void
    // button and not Cancel.
    cancel->setAutoDefault(false);
    m_voidButton = new QPushButton(SymbolIcons::icon(QStringLiteral("xmark.octagon"), Palette::error()), QStringLiteral("Void Sale"), this);
    m_voidButton->setObjectName(QStringLiteral("confirmVoidButton"));
    m_voidButton->setStyleSheet(Palette::textStyle(Palette::error()));
    // Return confirms what was typed; it never throws the reason away.
    m_voidButton->setDefault(true);
    // Void stays disabled until the view model's canVoid() holds; reasonChanged re-checks it at
    // each change.
    m_voidButton->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_voidButton);
    column->addLayout(buttons);

    connect(m_reason, &QLineEdit::textChanged, m_viewModel, &VoidSaleViewModel::setReason);
    connect(m_viewModel, &VoidSaleViewModel::reasonChanged, this, [this] { m_voidButton->setEnabled(m_viewModel->canVoid()); });
    connect(m_viewModel, &VoidSaleViewModel::errorMessageChanged, this,
            [this] { m_error->setMessage(m_viewModel->errorMessage().value_or(QString())); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_voidButton, &QPushButton::clicked, this, [this] {
        // The field's text is sent once more just before voiding, so the void uses exactly what
        // the field holds at the click.
        m_viewModel->setReason(m_reason->text());
        m_viewModel->voidSale();
    });
    // The ApprovalSheet is given the same environment and deletes itself when it closes.
    connect(m_viewModel, &VoidSaleViewModel::approvalNeeded, this, [this, environment](const ApprovalRequest& request) {
        auto* approval = new ApprovalSheet(request, environment, this);
        approval->setAttribute(Qt::WA_DeleteOnClose);
        approval->open();
    });
    // Accepting emits finished, which SalesHistoryView connects to deleteLater.
    connect(m_viewModel, &VoidSaleViewModel::done, this, &QDialog::accept);
    // Focus starts in the reason field, so the user can type a reason and press Return at once.
    m_reason->setFocus();
}
