/*
 * Manages user accounts: a list of rows, one per user, and an Add User form. Each typed character
 * in the form goes straight to SettingsViewModel, and syncForm writes the model's values back
 * whenever it signals changed. The row list is thrown away and rebuilt on each usersChanged. Each
 * row opens a modal sheet for a new PIN or a new password; the model's openPinSheet or
 * openPasswordSheet runs first, saving goes through the model, and closing the sheet cancels the
 * model's sheet state if it is still set.
 */
#include "Views/Settings/UserAccountsSection.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/SymbolIcons.h"
#include "Models/User.h"
#include "ViewModels/SettingsViewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A masked field shows dots instead of the characters typed.
QLineEdit* formField(const QString& placeholder, const QString& objectName, QWidget* parent, bool masked = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Skips setText when nothing differs, so the cursor and undo history survive the model echoing
// what was just typed.
void setIfDifferent(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// The frame both sheets share: a bold title, an explanation, the fields, the message and the
// buttons, 420 wide with 22 of margin.
QDialog* sheetFrame(QWidget* parent, const QString& objectName, const QString& title, const QString& explanation, QVBoxLayout** fields,
                    MessageLabel** message, QPushButton** save, const QString& saveTitle, const QString& saveIcon)
{
    // The three out-parameters give the caller the fields layout, the message line and the save
    // button, so it can add its own fields and wire up saving.
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(objectName);
    // The dialog deletes itself when closed, so a sheet is never reused.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks input only to the window the sheet opens over.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedWidth(420);
    auto* v = new QVBoxLayout(sheet);
    v->setContentsMargins(22, 22, 22, 22);
    v->setSpacing(12);
    auto* heading = new QLabel(title, sheet);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    heading->setFont(f);
    v->addWidget(heading);
    auto* text = new QLabel(explanation, sheet);
    text->setObjectName(QStringLiteral("sheetExplanation"));
    text->setWordWrap(true);
    text->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(text);
    *fields = new QVBoxLayout;
    v->addLayout(*fields);
    *message = new MessageLabel(sheet);
    (*message)->setObjectName(QStringLiteral("sheetMessage"));
    (*message)->holdLines(2);
    v->addWidget(*message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    cancel->setObjectName(QStringLiteral("sheetCancelButton"));
    cancel->setAutoDefault(false);
    *save = new QPushButton(SymbolIcons::icon(saveIcon), saveTitle, sheet);
    (*save)->setObjectName(QStringLiteral("sheetSaveButton"));
    (*save)->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(*save);
    v->addLayout(buttons);
    // Only Cancel is wired here; what Save does is connected by each caller.
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    return sheet;
}

} // namespace

UserAccountsSection::UserAccountsSection(SettingsViewModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("usersSettingsSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("User Accounts"), this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);

    auto* rows = new QWidget(box);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    column->addWidget(rows);

    auto* divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    auto* heading = new QLabel(QStringLiteral("Add User"), box);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);

    m_name = formField(QStringLiteral("Full Name"), QStringLiteral("newUserNameField"), box);
    m_username = formField(QStringLiteral("Username"), QStringLiteral("newUsernameField"), box);
    auto* line1 = new QHBoxLayout;
    line1->addWidget(m_name);
    line1->addWidget(m_username);
    column->addLayout(line1);
    m_password = formField(QStringLiteral("Password"), QStringLiteral("newPasswordField"), box, true);
    m_pin = formField(QStringLiteral("PIN (optional)"), QStringLiteral("newPinField"), box);
    m_role = new QComboBox(box);
    m_role->setObjectName(QStringLiteral("newRolePicker"));
    m_role->addItem(QStringLiteral("Admin"));
    m_role->addItem(QStringLiteral("Cashier"));
    m_role->setFixedWidth(120);
    auto* line2 = new QHBoxLayout;
    line2->addWidget(m_password);
    line2->addWidget(m_pin);
    line2->addWidget(m_role);
    column->addLayout(line2);
    m_error = new MessageLabel(box);
    m_error->setObjectName(QStringLiteral("usersMessage"));
    // Its room is kept, so Create User and the list stay where they were.
    m_error->holdLines(2);
    column->addWidget(m_error);
    auto* create = new QPushButton(SymbolIcons::icon(QStringLiteral("person.badge.plus")), QStringLiteral("Create User"), box);
    create->setObjectName(QStringLiteral("createUserButton"));
    create->setAutoDefault(false);
    column->addWidget(create, 0, Qt::AlignLeft);

    // textEdited fires only on typing, not on syncForm's setText, so the form and model don't feed
    // each other in a loop.
    connect(m_name, &QLineEdit::textEdited, &m_model, &SettingsViewModel::setNewUserName);
    connect(m_username, &QLineEdit::textEdited, &m_model, &SettingsViewModel::setNewUsername);
    connect(m_password, &QLineEdit::textEdited, &m_model, &SettingsViewModel::setNewPassword);
    connect(m_pin, &QLineEdit::textEdited, &m_model, &SettingsViewModel::setNewPin);
    // Index 0 is Admin and 1 is Cashier, the same mapping syncForm uses.
    connect(m_role, &QComboBox::activated, this, [this](int i) { m_model.setNewRole(i == 0 ? UserRole::admin : UserRole::cashier); });
    connect(create, &QPushButton::clicked, this, [this] { m_model.createUser(); });
    // changed updates the form fields and error, while usersChanged rebuilds the list.
    connect(&m_model, &SettingsViewModel::changed, this, &UserAccountsSection::syncForm);
    connect(&m_model, &SettingsViewModel::usersChanged, this, &UserAccountsSection::rebuildRows);
    // The list is built before syncForm so both show the model's state at once.
    rebuildRows();
    syncForm();
}

void UserAccountsSection::syncForm()
{
    setIfDifferent(m_name, m_model.newUserName());
    setIfDifferent(m_username, m_model.newUsername());
    setIfDifferent(m_password, m_model.newPassword());
    setIfDifferent(m_pin, m_model.newPin());
    // Any role other than admin selects the Cashier entry.
    m_role->setCurrentIndex(m_model.newRole() == UserRole::admin ? 0 : 1);
    m_error->setMessage(m_model.errorMessage().value_or(QString()));
}

// Every row is removed and rebuilt from the model's users; no row is reused.
void UserAccountsSection::rebuildRows()
{
    // The row whose switch is being handled goes once that is done.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // deleteLater, not delete, because the toggled handler of this row's switch may be the
            // one running.
            w->deleteLater();
        }
        delete item;
    }
    for (User* user : m_model.users()) {
        auto* row = new QWidget(m_rows->parentWidget());
        row->setObjectName(QStringLiteral("userRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        auto* name = new QLabel(user->name(), row);
        name->setObjectName(QStringLiteral("userNameLabel"));
        names->addWidget(name);
        auto* detail = new CaptionLabel(SettingsViewModel::detailText(*user), row);
        detail->setObjectName(QStringLiteral("userDetailLabel"));
        names->addWidget(detail);
        h->addLayout(names);
        h->addStretch(1);
        auto* pinState = new CaptionLabel(SettingsViewModel::pinStateText(*user), row);
        pinState->setObjectName(QStringLiteral("userPinStateLabel"));
        pinState->setWordWrap(false);
        h->addWidget(pinState);
        auto* setPin = new QPushButton(QStringLiteral("Set PIN…"), row);
        setPin->setObjectName(QStringLiteral("setPinButton"));
        setPin->setAutoDefault(false);
        h->addWidget(setPin);
        auto* newPassword = new QPushButton(QStringLiteral("New Password…"), row);
        newPassword->setObjectName(QStringLiteral("newPasswordButton"));
        newPassword->setAutoDefault(false);
        h->addWidget(newPassword);
        // The signed-in user's own row gets a "You" label and a disabled active switch, so that
        // account can't be turned off here.
        const bool self = m_model.isSignedIn(*user);
        if (self) {
            auto* you = new CaptionLabel(QStringLiteral("You"), row);
            you->setObjectName(QStringLiteral("youLabel"));
            you->setWordWrap(false);
            h->addWidget(you);
        }
        auto* active = new QCheckBox(row);
        active->setObjectName(QStringLiteral("userActiveSwitch"));
        active->setAccessibleName(QStringLiteral("Active"));
        // Checked before the toggled connection below is made, so the initial state does not call
        // setActive.
        active->setChecked(user->isActive());
        active->setEnabled(!self);
        if (self)
            active->setToolTip(QStringLiteral("You can't deactivate the account you're signed in with."));
        h->addWidget(active);
        m_rows->addWidget(row);
        // Shown now, not on the next turn of the event loop.
        row->show();

        const QUuid id = user->id();
        // Looks the user up by id at click time, since the User pointer this row was built for may
        // no longer be in the model's list.
        auto find = [this, id]() -> User* {
            for (User* u : m_model.users())
                if (u->id() == id)
                    return u;
            return nullptr;
        };
        connect(setPin, &QPushButton::clicked, this, [this, find] {
            if (User* u = find())
                openPinSheet(*u);
        });
        connect(newPassword, &QPushButton::clicked, this, [this, find] {
            if (User* u = find())
                openPasswordSheet(*u);
        });
        connect(active, &QCheckBox::toggled, this, [this, find](bool on) {
            if (User* u = find())
                m_model.setActive(*u, on);
        });
    }
}

// While m_pinSheet still refers to a sheet, another open request does nothing.
void UserAccountsSection::openPinSheet(User& user)
{
    if (m_pinSheet)
        return;
    // The model's sheet state is opened before the sheet is built and shown.
    m_model.openPinSheet(user);
    QVBoxLayout* fields = nullptr;
    MessageLabel* message = nullptr;
    QPushButton* save = nullptr;
    QDialog* sheet = sheetFrame(this, QStringLiteral("pinSheet"), SettingsViewModel::pinSheetTitle(user),
                                SettingsViewModel::pinSheetExplanation(user), &fields, &message, &save, QStringLiteral("Save PIN"),
                                QStringLiteral("key.fill"));
    QLineEdit* pin = formField(QStringLiteral("New PIN"), QStringLiteral("pinSheetField"), sheet, true);
    pin->setFixedWidth(180);
    fields->addWidget(pin);
    connect(pin, &QLineEdit::textEdited, &m_model, &SettingsViewModel::setPinText);
    // On success the sheet is accepted and closes; on failure it stays open with the model's PIN
    // message shown inside it.
    connect(save, &QPushButton::clicked, sheet, [this, sheet, message] {
        if (m_model.savePin())
            sheet->accept();
        else
            message->setMessage(m_model.pinMessage().value_or(QString()));
    });
    // Every way of closing it clears the sheet's account.
    connect(sheet, &QDialog::finished, &m_model, [this] {
        if (m_model.pinUser())
            m_model.cancelPinSheet();
    });
    m_pinSheet = sheet;
    // open() shows the sheet and returns at once, unlike exec().
    sheet->open();
    pin->setFocus();
}

// Works like openPinSheet, with a new password and its confirmation instead of a PIN.
void UserAccountsSection::openPasswordSheet(User& user)
{
    if (m_passwordSheet)
        return;
    m_model.openPasswordSheet(user);
    QVBoxLayout* fields = nullptr;
    MessageLabel* message = nullptr;
    QPushButton* save = nullptr;
    QDialog* sheet = sheetFrame(this, QStringLiteral("passwordSheet"), SettingsViewModel::passwordSheetTitle(user),
                                SettingsViewModel::passwordSheetExplanation(user), &fields, &message, &save, QStringLiteral("Save Password"),
                                QStringLiteral("key.fill"));
    QLineEdit* password = formField(QStringLiteral("New Password"), QStringLiteral("passwordSheetField"), sheet, true);
    QLineEdit* confirm = formField(QStringLiteral("Confirm Password"), QStringLiteral("passwordSheetConfirmField"), sheet, true);
    fields->addWidget(password);
    fields->addWidget(confirm);
    connect(password, &QLineEdit::textEdited, &m_model, &SettingsViewModel::setPasswordText);
    connect(confirm, &QLineEdit::textEdited, &m_model, &SettingsViewModel::setConfirmPasswordText);
    // On success the sheet closes; on failure it stays open with the model's password message
    // shown inside it.
    connect(save, &QPushButton::clicked, sheet, [this, sheet, message] {
        if (m_model.savePassword())
            sheet->accept();
        else
            message->setMessage(m_model.passwordMessage().value_or(QString()));
    });
    // As for the PIN sheet, the model's sheet state is cancelled only if a password account is
    // still set when the sheet finishes.
    connect(sheet, &QDialog::finished, &m_model, [this] {
        if (m_model.passwordUser())
            m_model.cancelPasswordSheet();
    });
    m_passwordSheet = sheet;
    sheet->open();
    // Focus goes to the first field once the sheet is open.
    password->setFocus();
}
