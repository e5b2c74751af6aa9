/*
 * Builds the approval dialog from an ApprovalRequest and leaves every decision to its
 * ApprovalSheetViewModel. The PIN and reason fields feed the view model's setters as their text
 * changes, and Approve and Cancel call its approve and cancel. The dialog closes only when the
 * view model emits finished. Which fields exist depends on the request's needsPIN and askReason,
 * so m_pin and m_reason may stay null, and each later use checks them first.
 */
#include "Components/ApprovalSheet.h"

#include "Components/MessageLabel.h"
#include "Components/SheetFit.h"
#include "Components/SymbolIcons.h"
#include "ViewModels/ApprovalSheetViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

ApprovalSheet::ApprovalSheet(const ApprovalRequest& request, AppEnvironment* environment, QWidget* parent)
    : QDialog(parent), m_viewModel(new ApprovalSheetViewModel(request, environment, this)), m_error(new MessageLabel(this))
{
    setObjectName(QStringLiteral("approvalSheet"));
    setWindowTitle(m_viewModel->title());
    setModal(true);
    setFixedWidth(440);
    // The sheet is as tall as its summary needs; the message's room is kept (below), so a wrong
    // PIN leaves Approve where it was.
    new SheetFit(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("approvalSymbol"));
    icon->setProperty("symbol", m_viewModel->symbol());
    icon->setPixmap(SymbolIcons::pixmap(m_viewModel->symbol(), 22, palette().color(QPalette::WindowText), devicePixelRatioF()));
    auto* title = new QLabel(m_viewModel->title(), this);
    title->setObjectName(QStringLiteral("approvalTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    // The title is bold and 1.25 times the inherited size: a 10 pt font becomes 12.5 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    title->setFont(bold);
    heading->addWidget(icon);
    heading->addWidget(title, 1);
    column->addLayout(heading);

    // A followed summary is read now and read again whenever its source tells the label to
    // refresh. Otherwise the plain summary is fixed text.
    auto* summary = new QLabel(request.followedSummary ? request.followedSummary.read() : request.summary, this);
    summary->setObjectName(QStringLiteral("approvalSummary"));
    // The callback captures its own copy of read, because request is only a reference for the
    // length of the constructor. follow receives the label as the context for that callback.
    if (request.followedSummary && request.followedSummary.follow)
        request.followedSummary.follow(summary, [summary, read = request.followedSummary.read] { summary->setText(read()); });
    summary->setWordWrap(true);
    // Plain text, so a summary containing angle brackets is shown as typed and never read as
    // markup.
    summary->setTextFormat(Qt::PlainText);
    column->addWidget(summary);

    if (request.needsPIN) {
        auto* explanation = new QLabel(m_viewModel->explanation(), this);
        explanation->setObjectName(QStringLiteral("approvalExplanation"));
        explanation->setWordWrap(true);
        explanation->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(explanation);
        m_pin = new QLineEdit(this);
        m_pin->setObjectName(QStringLiteral("adminPinField"));
        m_pin->setPlaceholderText(QStringLiteral("Admin PIN"));
        m_pin->setEchoMode(QLineEdit::Password);
        m_pin->setFixedWidth(180);
        column->addWidget(m_pin);
        connect(m_pin, &QLineEdit::textChanged, m_viewModel, &ApprovalSheetViewModel::setPin);
        // Writes back only a PIN the view model changed itself, such as the emptied PIN after a
        // failure. While the person types, the texts already match, so nothing is rewritten and
        // the cursor stays where it is.
        connect(m_viewModel, &ApprovalSheetViewModel::pinChanged, this, [this] {
            if (m_pin->text() != m_viewModel->pin())
                m_pin->setText(m_viewModel->pin());
        });
    }
    if (request.askReason) {
        m_reason = new QLineEdit(this);
        m_reason->setObjectName(QStringLiteral("approvalReasonField"));
        m_reason->setPlaceholderText(m_viewModel->reasonPlaceholder());
        column->addWidget(m_reason);
        connect(m_reason, &QLineEdit::textChanged, m_viewModel, &ApprovalSheetViewModel::setReason);
    }

    m_error->setObjectName(QStringLiteral("approvalErrorLabel"));
    m_error->holdLines(2);
    column->addWidget(m_error);
    // No message maps to an empty string, which clears the label while holdLines keeps its two
    // lines of room.
    connect(m_viewModel, &ApprovalSheetViewModel::errorMessageChanged, this,
            [this] { m_error->setMessage(m_viewModel->errorMessage().value_or(QString())); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("approvalCancelButton"));
    // Cancel never takes the default role, even when it has focus, so Return in either field
    // always reaches Approve.
    cancel->setAutoDefault(false);
    auto* approveButton = new QPushButton(SymbolIcons::icon(QStringLiteral("checkmark.seal.fill")), m_viewModel->approveLabel(), this);
    approveButton->setObjectName(QStringLiteral("approveButton"));
    approveButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(approveButton);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &ApprovalSheet::reject);
    connect(approveButton, &QPushButton::clicked, this, &ApprovalSheet::approve);
    // The base QDialog accept and reject are called directly; the overridden reject would only ask
    // the view model to cancel again.
    connect(m_viewModel, &ApprovalSheetViewModel::finished, this, [this](bool approved) {
        if (approved)
            QDialog::accept();
        else
            QDialog::reject();
    });

    // Focus goes to the first field present, the PIN before the reason; with neither field, it is
    // left where Qt puts it.
    if (m_pin)
        m_pin->setFocus();
    else if (m_reason)
        m_reason->setFocus();
}

void ApprovalSheet::approve()
{
    // What was typed but not yet announced still counts.
    if (m_pin)
        m_viewModel->setPin(m_pin->text());
    if (m_reason)
        m_viewModel->setReason(m_reason->text());
    m_viewModel->approve();
}

void ApprovalSheet::reject()
{
    // Escape and Cancel only ask the view model. The dialog itself closes when finished arrives,
    // handled above.
    m_viewModel->cancel();
}
