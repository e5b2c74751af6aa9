/*
 * Builds the modal loyalty-points dialog: a two-button add/remove toggle, a points field, a reason
 * field, a new-balance preview, an error line, and Cancel and Save. Edits go only into
 * AdjustPointsViewModel; its changed signal drives sync, which sets the checked direction,
 * headline, preview and error from the view model. Save hands the environment and session to the
 * view model's save; by its outcome the dialog closes, stays open, or opens an ApprovalSheet whose
 * completion closes this dialog as well.
 */
#include "Views/Customers/AdjustPointsSheet.h"

#include "Components/ApprovalSheet.h"
#include "Components/MessageLabel.h"
#include "Components/SheetFit.h"
#include "Components/SymbolIcons.h"
#include "Services/AppEnvironment.h"
#include "ViewModels/AdjustPointsViewModel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AdjustPointsSheet::AdjustPointsSheet(Customer& customer, AppEnvironment* environment, SessionStore* session, QWidget* parent)
    : QDialog(parent), m_viewModel(new AdjustPointsViewModel(customer, this)), m_environment(environment), m_session(session)
{
    setObjectName(QStringLiteral("adjustPointsSheet"));
    setModal(true);
    setFixedWidth(440);
    setWindowTitle(QStringLiteral("Adjust Points"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* title = new QLabel(QStringLiteral("Adjust Points"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    column->addWidget(title);
    m_headline = new QLabel(this);
    m_headline->setObjectName(QStringLiteral("pointsHeadline"));
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_headline);

    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    m_directions = new QButtonGroup(this);
    // Each button's group id is the enum's int value, so idClicked maps straight back to a
    // Direction.
    for (auto direction : {AdjustPointsViewModel::Direction::add, AdjustPointsViewModel::Direction::remove}) {
        auto* b = new QPushButton(AdjustPointsViewModel::directionTitle(direction), this);
        b->setObjectName(direction == AdjustPointsViewModel::Direction::add ? QStringLiteral("addPointsButton") : QStringLiteral("removePointsButton"));
        b->setCheckable(true);
        // autoDefault is off on the toggles and Cancel, so Enter reaches Save, the one default
        // button.
        b->setAutoDefault(false);
        m_directions->addButton(b, int(direction));
        picker->addWidget(b, 1);
    }
    column->addLayout(picker);

    auto* pointsRow = new QHBoxLayout;
    pointsRow->addWidget(new QLabel(QStringLiteral("Points"), this));
    pointsRow->addStretch(1);
    m_points = new QLineEdit(this);
    m_points->setObjectName(QStringLiteral("pointsField"));
    m_points->setPlaceholderText(QStringLiteral("0"));
    m_points->setFixedWidth(120);
    m_points->setAlignment(Qt::AlignRight);
    pointsRow->addWidget(m_points);
    column->addLayout(pointsRow);

    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("reasonField"));
    m_reason->setPlaceholderText(QStringLiteral("Reason (required) — e.g. goodwill, correction"));
    column->addWidget(m_reason);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("newBalancePreview"));
    QFont bold = m_preview->font();
    bold.setBold(true);
    m_preview->setFont(bold);
    // The preview and the message keep their room, so Save stays where it was while points are typed.
    SheetFit::keepRoom(m_preview);
    column->addWidget(m_preview);

    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("adjustPointsError"));
    m_error->holdLines(2);
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    auto* saveButton = new QPushButton(SymbolIcons::icon(QStringLiteral("checkmark.circle.fill")), QStringLiteral("Save Adjustment"), this);
    saveButton->setObjectName(QStringLiteral("saveAdjustmentButton"));
    saveButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    column->addLayout(buttons);

    connect(m_directions, &QButtonGroup::idClicked, this,
            [this](int id) { m_viewModel->setDirection(static_cast<AdjustPointsViewModel::Direction>(id)); });
    // textEdited fires only on typing, not on setText, and sync never writes these fields.
    connect(m_points, &QLineEdit::textEdited, m_viewModel, &AdjustPointsViewModel::setPointsText);
    connect(m_reason, &QLineEdit::textEdited, m_viewModel, &AdjustPointsViewModel::setReason);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &AdjustPointsSheet::save);
    connect(m_viewModel, &AdjustPointsViewModel::changed, this, &AdjustPointsSheet::sync);
    sync();
    // The cursor starts in the points field.
    m_points->setFocus();
}

void AdjustPointsSheet::save()
{
    // While an approval sheet is open, further saves are ignored.
    if (m_approval)
        return;
    // saved closes the dialog, failed and nothing leave it open with sync showing the view model's
    // state, and only needsApproval goes on to the approval sheet.
    switch (m_viewModel->save(m_environment, m_session)) {
    case AdjustPointsViewModel::Outcome::saved: accept(); return;
    case AdjustPointsViewModel::Outcome::needsApproval: break;
    case AdjustPointsViewModel::Outcome::failed:
    case AdjustPointsViewModel::Outcome::nothing: return;
    }
    // The approval adjusts the points itself; this sheet closes with it once they are saved.
    m_approval = new ApprovalSheet(m_viewModel->approvalRequest(*m_environment, m_session, [this] { accept(); }), m_environment, this);
    // The sheet deletes itself once closed; clearing the pointer on finished lets Save open a new
    // one.
    m_approval->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_approval, &QDialog::finished, this, [this] { m_approval = nullptr; });
    m_approval->open();
}

void AdjustPointsSheet::sync()
{
    // Only the button matching the view model's direction is checked, and only if it is not
    // already checked.
    if (auto* b = m_directions->button(int(m_viewModel->direction())); b && !b->isChecked())
        b->setChecked(true);
    m_directions->setExclusive(true);
    m_headline->setText(m_viewModel->headline());
    const QString preview = m_viewModel->preview();
    m_preview->setText(preview);
    // The preview line is hidden while the view model has nothing to preview.
    m_preview->setVisible(!preview.isEmpty());
    // No error gives an empty message.
    m_error->setMessage(m_viewModel->errorMessage().value_or(QString()));
}
