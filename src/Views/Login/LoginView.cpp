#include "Views/Login/LoginView.h"

#include "Components/CardBackdrop.h"
#include "Components/MessageLabel.h"
#include "Components/NumericKeypad.h"
#include "Components/SymbolIcons.h"
#include "Services/SessionStore.h"
#include "ViewModels/LoginViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFormWidth = 320;
}

LoginView::LoginView(AppEnvironment* environment, SessionStore& session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_viewModel(new LoginViewModel(this))
{
    setObjectName(QStringLiteral("loginView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new CardBackdrop(-1, this);
    outer->addWidget(backdrop);

    auto* card = backdrop->card();
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(40, 36, 40, 36);
    stack->setSpacing(24);

    // Header
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    auto* icon = new QLabel(card);
    icon->setPixmap(SymbolIcons::pixmap(QStringLiteral("storefront.fill"), 40, palette().color(QPalette::Highlight), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("loginTitle"));
    // Business names and messages are shown as typed, never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    // A long business name wraps instead of widening the card.
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    m_title->setFont(titleFont);
    auto* subtitle = new QLabel(tr("Sign in to open the till"), card);
    subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(icon);
    header->addWidget(m_title);
    header->addWidget(subtitle);
    stack->addLayout(header);

    // Mode switch: two segments.
    auto* modeRow = new QWidget(card);
    modeRow->setFixedWidth(kFormWidth);
    auto* modeLayout = new QHBoxLayout(modeRow);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    m_passwordMode = new QPushButton(tr("Password"), modeRow);
    m_passwordMode->setObjectName(QStringLiteral("passwordModeButton"));
    m_pinMode = new QPushButton(tr("Quick PIN"), modeRow);
    m_pinMode->setObjectName(QStringLiteral("pinModeButton"));
    // The checked segment follows the view model alone. (An exclusive button group would take
    // one of the two out of the Tab order.) A click leaves the focus where it was; a segment
    // reached with Tab and pressed with Space moves it into its form.
    for (QPushButton* b : {m_passwordMode, m_pinMode}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        b->setMinimumHeight(32);
        modeLayout->addWidget(b);
    }
    m_passwordMode->setChecked(true);
    stack->addWidget(modeRow, 0, Qt::AlignHCenter);

    // Forms
    // Only the current mode's form is shown, so the card keeps the size of that form.
    m_forms = new QWidget(card);
    m_forms->setFixedWidth(kFormWidth);
    auto* formsLayout = new QVBoxLayout(m_forms);
    formsLayout->setContentsMargins(0, 0, 0, 0);

    auto* passwordForm = new QWidget(m_forms);
    auto* pf = new QVBoxLayout(passwordForm);
    pf->setContentsMargins(0, 0, 0, 0);
    pf->setSpacing(12);
    m_username = new QLineEdit(passwordForm);
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_username->setPlaceholderText(tr("Username"));
    m_username->setAccessibleName(tr("Username"));
    m_password = new QLineEdit(passwordForm);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPlaceholderText(tr("Password"));
    m_password->setAccessibleName(tr("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {m_username, m_password})
        e->setMinimumHeight(34);
    pf->addWidget(m_username);
    pf->addWidget(m_password);
    formsLayout->addWidget(passwordForm);
    m_passwordForm = passwordForm;

    auto* pinForm = new QWidget(m_forms);
    auto* nf = new QVBoxLayout(pinForm);
    nf->setContentsMargins(0, 0, 0, 0);
    nf->setSpacing(12);
    m_pin = new QLineEdit(pinForm);
    m_pin->setObjectName(QStringLiteral("pinField"));
    m_pin->setPlaceholderText(tr("PIN"));
    m_pin->setAccessibleName(tr("PIN"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setAlignment(Qt::AlignCenter);
    QFont pinFont = m_pin->font();
    pinFont.setPointSizeF(pinFont.pointSizeF() * 1.5);
    m_pin->setFont(pinFont);
    m_pin->setMinimumHeight(42);
    m_pinPad = new NumericKeypad({{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                                  {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
                                  {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")},
                                  {QString(), QStringLiteral("0"), QString(NumericKeypad::eraseKey)}},
                                 pinForm);
    m_pinPad->setObjectName(QStringLiteral("pinPad"));
    m_pinPad->setEditsText(false);
    nf->addWidget(m_pin);
    nf->addWidget(m_pinPad);
    formsLayout->addWidget(pinForm);
    m_pinForm = pinForm;
    stack->addWidget(m_forms, 0, Qt::AlignHCenter);

    // Error line
    m_error = new MessageLabel(card);
    m_error->setObjectName(QStringLiteral("loginErrorLabel"));
    m_error->setFixedWidth(kFormWidth);
    // Room for the longest message, so the card keeps its size and Sign In its place whatever
    // shows; a longer one is cut, whole in its tooltip.
    m_error->holdLines(2);
    stack->addWidget(m_error, 0, Qt::AlignHCenter);

    m_pinLockTimer = new QTimer(this);
    m_pinLockTimer->setObjectName(QStringLiteral("pinLockTimer"));
    m_pinLockTimer->setInterval(1000);
    connect(m_pinLockTimer, &QTimer::timeout, this, &LoginView::tickPinLock);

    m_signIn = new QPushButton(tr("Sign In"), card);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setFixedSize(kFormWidth, 44);
    m_signIn->setDefault(true);
    m_signIn->setToolTip(tr("Sign In (Ctrl+Return)"));
    stack->addWidget(m_signIn, 0, Qt::AlignHCenter);

    setTabOrder(m_passwordMode, m_pinMode);
    setTabOrder(m_pinMode, m_username);
    setTabOrder(m_username, m_password);
    setTabOrder(m_password, m_pin);
    setTabOrder(m_pin, m_signIn);

    // Fields -> view model
    connect(m_username, &QLineEdit::textEdited, m_viewModel, &LoginViewModel::setUsername);
    connect(m_password, &QLineEdit::textEdited, m_viewModel, &LoginViewModel::setPassword);
    connect(m_pin, &QLineEdit::textEdited, m_viewModel, &LoginViewModel::setPin);
    connect(m_pinPad, &NumericKeypad::keyPressed, this, [this](const QString& key) {
        // What is selected (a PIN that failed is left so) goes with the next key, as it does when typed.
        m_viewModel->tapPinKey(key, m_pin->selectionStart(), m_pin->selectionLength());
    });
    // A click toggles the button itself; syncing puts its checked state back to the mode's.
    connect(m_passwordMode, &QPushButton::clicked, this, [this] {
        const bool fromKeyboard = m_passwordMode->hasFocus();
        m_viewModel->setIsUsingPin(false);
        syncFromViewModel();
        if (fromKeyboard)
            m_username->setFocus(Qt::TabFocusReason);
    });
    // However the PIN form comes up, the keyboard goes into its field: the first PIN typed counts.
    connect(m_pinMode, &QPushButton::clicked, this, [this] {
        m_viewModel->setIsUsingPin(true);
        syncFromViewModel();
        focusPin();
    });

    // Keyboard paths
    connect(m_username, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginView::submit);
    connect(m_pin, &QLineEdit::returnPressed, this, &LoginView::submit);
    connect(m_signIn, &QPushButton::clicked, this, &LoginView::submit);
    for (QKeySequence seq : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* sc = new QShortcut(seq, this);
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, &LoginView::submit);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &LoginView::clearEntry);

    // View model -> fields
    connect(m_viewModel, &LoginViewModel::usernameChanged, this, &LoginView::syncFromViewModel);
    connect(m_viewModel, &LoginViewModel::passwordChanged, this, &LoginView::syncFromViewModel);
    connect(m_viewModel, &LoginViewModel::pinChanged, this, &LoginView::syncFromViewModel);
    connect(m_viewModel, &LoginViewModel::isUsingPinChanged, this, &LoginView::syncFromViewModel);
    connect(m_viewModel, &LoginViewModel::errorMessageChanged, this, &LoginView::syncFromViewModel);
    connect(&m_session, &SessionStore::settingsChanged, this, &LoginView::syncFromViewModel);
    connect(m_viewModel, &LoginViewModel::isSigningInChanged, this, &LoginView::syncFromViewModel);
    connect(m_viewModel, &LoginViewModel::signInFinished, this, [this](bool succeeded) {
        // Still here after a failed attempt: let the person correct what was typed. A PIN is typed
        // again whole, so the one that failed is selected and goes with the first key.
        if (succeeded)
            return;
        if (m_viewModel->isUsingPin())
            focusPin();
        else
            m_password->setFocus(Qt::OtherFocusReason);
    });

    syncFromViewModel();
}

void LoginView::syncFromViewModel()
{
    m_title->setText(LoginViewModel::title(m_session.settings()));
    const auto setIfDifferent = [](QLineEdit* e, const QString& t) {
        if (e->text() != t)
            e->setText(t);
    };
    setIfDifferent(m_username, m_viewModel->username());
    setIfDifferent(m_password, m_viewModel->password());
    setIfDifferent(m_pin, m_viewModel->pin());
    const bool pinMode = m_viewModel->isUsingPin();
    m_passwordMode->setChecked(!pinMode);
    m_pinMode->setChecked(pinMode);
    m_passwordForm->setVisible(!pinMode);
    m_pinForm->setVisible(pinMode);
    m_error->setMessage(m_viewModel->visibleMessage().value_or(QString()));
    // One attempt at a time: the button waits while the last one is checked.
    m_signIn->setEnabled(!m_viewModel->isSigningIn());
    if (m_viewModel->isPinLocked() != m_pinLockTimer->isActive()) {
        if (m_viewModel->isPinLocked())
            m_pinLockTimer->start();
        else
            m_pinLockTimer->stop();
    }
}

void LoginView::tickPinLock()
{
    if (m_environment)
        m_viewModel->updatePinLock(*m_environment);
}

void LoginView::submit()
{
    m_viewModel->submit(m_environment, m_session);
}

void LoginView::clearEntry()
{
    if (m_viewModel->isUsingPin())
        m_viewModel->setPin(QString());
    else
        m_viewModel->setPassword(QString());
    m_viewModel->setErrorMessage(std::nullopt);
}

void LoginView::focusCurrentForm()
{
    if (m_viewModel->isUsingPin())
        focusPin();
    else
        m_username->setFocus(Qt::OtherFocusReason);
}

void LoginView::focusPin()
{
    m_pin->setFocus(Qt::OtherFocusReason);
    m_pin->selectAll();
}

void LoginView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focusCurrentForm();
}
