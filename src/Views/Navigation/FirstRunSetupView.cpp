/*
 * Builds the first-run card, where a business name and an administrator's name, username, password
 * and confirmation are entered, or a backup is restored instead. Each field pushes the user's
 * edits into FirstRunViewModel as they are typed. Nothing in the model is ever written back into
 * the fields; only its error message flows back, into a two-line message label. Return in any
 * field and the Create button both call create, which hands the environment and session to the
 * view model. Restore goes to the action bus's restore handler or, when there is none, to a
 * notice.
 */
#include "Views/Navigation/FirstRunSetupView.h"

#include "Components/CardBackdrop.h"
#include "Components/MnemonicText.h"
#include "Components/SymbolIcons.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Services/POSActionBus.h"
#include "ViewModels/FirstRunViewModel.h"
#include "Utilities/Brand.h"
#include "Components/MessageLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A sunken horizontal rule that separates the card's sections.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A bold label naming the group of controls that follows it.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Wrapped secondary text drawn in the placeholder colour.
QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

FirstRunSetupView::FirstRunSetupView(AppEnvironment* environment, SessionStore& session, POSActionBus* actionBus, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_actionBus(actionBus), m_viewModel(new FirstRunViewModel(this))
{
    setObjectName(QStringLiteral("firstRunSetupView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new CardBackdrop(420, this);
    outer->addWidget(backdrop);
    QFrame* card = backdrop->card();

    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(28, 28, 28, 28);
    stack->setSpacing(18);

    // Header
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(SymbolIcons::pixmap(QStringLiteral("storefront.fill"), 24, palette().color(QPalette::Highlight), devicePixelRatioF()));
    auto* title = new QLabel(tr("Welcome to %1").arg(Brand::productName()), card);
    title->setObjectName(QStringLiteral("firstRunTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    header->addLayout(titleRow);
    auto* intro = note(tr("Set up your store and your own admin login to get started. No demo accounts, no sample data "
                          "\u2014 this is your real store from the first screen."),
                       card);
    intro->setObjectName(QStringLiteral("firstRunIntro"));
    header->addWidget(intro);
    stack->addLayout(header);

    // Builds one line edit whose prompt doubles as its placeholder and accessible name. Secret
    // fields use password echo, so what is typed is hidden.
    const auto field = [card](const char* name, const QString& prompt, bool secret) {
        auto* e = new QLineEdit(card);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(prompt);
        e->setAccessibleName(prompt);
        e->setMinimumHeight(30);
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };

    m_businessName = field("businessNameField", tr("Business name"), false);
    stack->addWidget(m_businessName);
    stack->addWidget(divider(card));
    stack->addWidget(heading(tr("Your Admin Account"), card));

    auto* fields = new QVBoxLayout;
    fields->setSpacing(8);
    auto* adminName = field("adminNameField", tr("Your name"), false);
    auto* adminUsername = field("adminUsernameField", tr("Username"), false);
    auto* adminPassword = field("adminPasswordField", tr("Password (6+ characters)"), true);
    auto* confirmPassword = field("confirmPasswordField", tr("Confirm password"), true);
    for (QLineEdit* e : {adminName, adminUsername, adminPassword, confirmPassword})
        fields->addWidget(e);
    stack->addLayout(fields);

    m_error = new MessageLabel(card);
    m_error->setObjectName(QStringLiteral("firstRunErrorLabel"));
    // The card keeps its size, and the buttons their place, whatever message appears.
    m_error->holdLines(2);
    stack->addWidget(m_error);

    // Qt reads an & in button text as a shortcut marker, so the label goes through
    // MnemonicText::literal to have its ampersand shown as written.
    m_create = new QPushButton(MnemonicText::literal(tr("Create Account & Continue")), card);
    m_create->setObjectName(QStringLiteral("createAccountButton"));
    m_create->setDefault(true);
    m_create->setMinimumHeight(40);
    stack->addWidget(m_create);

    stack->addWidget(divider(card));
    stack->addWidget(heading(tr("Moving from another computer?"), card));
    auto* restoreNote = note(tr("Restore a backup of your store instead of starting fresh \u2014 your products, customers, "
                                "sales history, and logins come back as they were."),
                             card);
    restoreNote->setObjectName(QStringLiteral("restoreNote"));
    stack->addWidget(restoreNote);
    m_restore = new QPushButton(SymbolIcons::icon(QStringLiteral("clock.arrow.circlepath")), tr("Restore from Backup\u2026"), card);
    m_restore->setObjectName(QStringLiteral("restoreBackupButton"));
    m_restore->setAutoDefault(false);
    m_restore->setMinimumHeight(36);
    stack->addWidget(m_restore, 0, Qt::AlignLeft);

    // textEdited fires only for the user's own edits, and nothing here writes the view model back
    // into these fields, so an edit cannot loop back.
    connect(m_businessName, &QLineEdit::textEdited, m_viewModel, &FirstRunViewModel::setBusinessName);
    connect(adminName, &QLineEdit::textEdited, m_viewModel, &FirstRunViewModel::setAdminName);
    connect(adminUsername, &QLineEdit::textEdited, m_viewModel, &FirstRunViewModel::setAdminUsername);
    connect(adminPassword, &QLineEdit::textEdited, m_viewModel, &FirstRunViewModel::setAdminPassword);
    connect(confirmPassword, &QLineEdit::textEdited, m_viewModel, &FirstRunViewModel::setConfirmPassword);
    // Return in any of the five fields submits, the same as clicking Create.
    for (QLineEdit* e : {m_businessName, adminName, adminUsername, adminPassword, confirmPassword})
        connect(e, &QLineEdit::returnPressed, this, &FirstRunSetupView::create);
    connect(m_create, &QPushButton::clicked, this, &FirstRunSetupView::create);
    connect(m_restore, &QPushButton::clicked, this, &FirstRunSetupView::restore);
    // The error message is the only view model state this view displays.
    connect(m_viewModel, &FirstRunViewModel::errorMessageChanged, this, &FirstRunSetupView::syncError);
}

void FirstRunSetupView::syncError()
{
    const auto& error = m_viewModel->errorMessage();
    // An absent message is passed on as an empty string.
    m_error->setMessage(error.value_or(QString()));
}

// The environment pointer is handed over as received, null included, whereas restore stops when it
// is null.
void FirstRunSetupView::create()
{
    // On success the session signs the administrator in and the root view replaces this screen.
    m_viewModel->create(m_environment, m_session);
}

void FirstRunSetupView::restore()
{
    // Without an environment there is no message presenter to fall back on, so the call does
    // nothing.
    if (!m_environment)
        return;
    // The bus's restore handler is used only when both the bus and a handler exist; it is passed
    // to POSActionBus::run and the notice below is skipped.
    if (m_actionBus && m_actionBus->restoreFromBackup()) {
        POSActionBus::run(m_actionBus->restoreFromBackup());
        return;
    }
    // Otherwise a notice says restoring is unavailable, shown only if the environment has a
    // message presenter.
    if (MessagePresenter* messages = m_environment->messagePresenter())
        messages->showMessage(tr("Restore from Backup"), tr("Restoring a backup is not available yet."));
}

void FirstRunSetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the screen is shown, typing starts in the business name field.
    m_businessName->setFocus(Qt::OtherFocusReason);
}
