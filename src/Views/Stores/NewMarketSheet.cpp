/*
 * Runs the new-store dialog as two pages in a stacked widget: the form at index 0 and the success
 * page at index 1. Each form field writes its text into a matching NewMarketViewModel member as it
 * changes, and Create Store calls the model's create. The model's changed signal drives refresh,
 * which shows any error and moves to the success page once a created market exists. From there,
 * Later closes the dialog as rejected, and Switch & Relaunch calls the model before accepting.
 */
#include "Views/Stores/NewMarketSheet.h"

#include "Components/MessageLabel.h"
#include "Components/MnemonicText.h"
#include "Components/SymbolIcons.h"
#include "Utilities/Palette.h"
#include "ViewModels/NewMarketViewModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Bold heading at 1.4 times the default size, so 10 points becomes 14; used for the titles of both
// pages.
QLabel* newMarketHeading(const QString& text, QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    label->setFont(f);
    return label;
}

// Grey wrapping plain-text note. The success page's text also uses it, starting empty until
// refresh fills it in.
QLabel* newMarketNote(const QString& text, QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// The view model and the page stack are parented to the dialog. Page order matters: refresh
// switches to index 1, so the form must be added first and the success page second.
NewMarketSheet::NewMarketSheet(AppEnvironment& environment, QWidget* parent)
    : QDialog(parent), m_viewModel(new NewMarketViewModel(environment, this)), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("newMarketSheet"));
    setWindowTitle(QStringLiteral("New Store"));
    setModal(true);
    setFixedWidth(420);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addWidget(m_pages);

    // Form
    auto* form = new QWidget(m_pages);
    form->setObjectName(QStringLiteral("newMarketForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(newMarketHeading(QStringLiteral("New Store"), form, QStringLiteral("newMarketTitle")));
    heading->addWidget(newMarketNote(QStringLiteral("Creates a completely separate business — its own products, sales, customers, and "
                                                    "logins. Nothing here is shared with your other stores."),
                                     form, QStringLiteral("newMarketIntro")));
    column->addLayout(heading);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(10);
    // Builds one line edit and binds it through a pointer to a QString member of the view model,
    // so every change copies the full text into that member. The lambda captures form and fields
    // by reference, which holds because it is only called inside this constructor. Secret fields
    // hide their characters.
    const auto field = [&](const QString& placeholder, const char* name, QString NewMarketViewModel::*target, bool secret) {
        auto* edit = new QLineEdit(form);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(placeholder);
        // The placeholder also serves as the accessible name, because these edits have no label
        // beside them.
        edit->setAccessibleName(placeholder);
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        connect(edit, &QLineEdit::textChanged, this, [this, target](const QString& text) { m_viewModel->*target = text; });
        fields->addWidget(edit);
        return edit;
    };
    field(QStringLiteral("Business name"), "marketNameField", &NewMarketViewModel::marketName, false);
    auto* divider = new QFrame(form);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    fields->addSpacing(4);
    fields->addWidget(divider);
    fields->addSpacing(4);
    auto* caption = new QLabel(QStringLiteral("First Admin Account"), form);
    caption->setObjectName(QStringLiteral("firstAdminCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    fields->addWidget(caption);
    field(QStringLiteral("Your name"), "adminNameField", &NewMarketViewModel::adminName, false);
    field(QStringLiteral("Username"), "adminUsernameField", &NewMarketViewModel::adminUsername, false);
    field(QStringLiteral("Password (6+ characters)"), "adminPasswordField", &NewMarketViewModel::adminPassword, true);
    field(QStringLiteral("Confirm password"), "confirmPasswordField", &NewMarketViewModel::confirmPassword, true);
    column->addLayout(fields);

    m_error = new MessageLabel(form);
    m_error->setObjectName(QStringLiteral("newMarketError"));
    m_error->holdLines(2);
    column->addWidget(m_error);

    auto* formButtons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), form);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Create Store is the default button, so Return in any field creates the store. Cancel has
    // auto-default off, so focusing it does not take that role.
    cancel->setAutoDefault(false);
    auto* create = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("Create Store"), form);
    create->setObjectName(QStringLiteral("createStoreButton"));
    create->setDefault(true);
    formButtons->addWidget(cancel);
    formButtons->addStretch(1);
    formButtons->addWidget(create);
    column->addLayout(formButtons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, m_viewModel, &NewMarketViewModel::create);
    m_pages->addWidget(form);

    // Success
    auto* done = new QWidget(m_pages);
    done->setObjectName(QStringLiteral("newMarketSuccess"));
    auto* doneColumn = new QVBoxLayout(done);
    doneColumn->setContentsMargins(0, 0, 0, 0);
    doneColumn->setSpacing(16);
    auto* doneTitleRow = new QHBoxLayout;
    auto* doneIcon = new QLabel(done);
    doneIcon->setPixmap(SymbolIcons::pixmap(QStringLiteral("checkmark.circle.fill"), 24, Palette::success(), devicePixelRatioF()));
    auto* doneTitle = newMarketHeading(QStringLiteral("Store Created"), done, QStringLiteral("storeCreatedTitle"));
    doneTitle->setStyleSheet(Palette::textStyle(Palette::success()));
    doneTitleRow->addWidget(doneIcon);
    doneTitleRow->addWidget(doneTitle);
    doneTitleRow->addStretch(1);
    doneColumn->addLayout(doneTitleRow);
    m_successText = newMarketNote(QString(), done, QStringLiteral("storeCreatedText"));
    doneColumn->addWidget(m_successText);
    doneColumn->addStretch(1);
    auto* doneButtons = new QHBoxLayout;
    auto* later = new QPushButton(QStringLiteral("Later"), done);
    later->setObjectName(QStringLiteral("laterButton"));
    later->setAutoDefault(false);
    // The title contains an ampersand, which QPushButton would otherwise read as a shortcut
    // marker, so it goes through MnemonicText::literal.
    auto* switchNow = new QPushButton(MnemonicText::literal(QStringLiteral("Switch & Relaunch")), done);
    switchNow->setObjectName(QStringLiteral("switchAndRelaunchButton"));
    doneButtons->addWidget(later);
    doneButtons->addStretch(1);
    doneButtons->addWidget(switchNow);
    doneColumn->addLayout(doneButtons);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    // The model switches first, and then the dialog closes as accepted.
    connect(switchNow, &QPushButton::clicked, this, [this] {
        m_viewModel->switchAndRelaunch();
        accept();
    });
    m_pages->addWidget(done);

    connect(m_viewModel, &NewMarketViewModel::changed, this, &NewMarketSheet::refresh);
    // Runs once at the end, so the error label and page start from the model's current state.
    refresh();
}

void NewMarketSheet::refresh()
{
    // With no error, the message is set to an empty string.
    m_error->setMessage(m_viewModel->errorMessage().value_or(QString()));
    const bool created = m_viewModel->createdMarket().has_value();
    // The index check makes the switch happen only once, so later change signals after creation
    // leave the success text and focus alone. Switch & Relaunch then becomes the default button
    // and takes focus, so pressing Return on the success page switches.
    if (created && m_pages->currentIndex() != 1) {
        m_successText->setText(m_viewModel->successText());
        m_pages->setCurrentIndex(1);
        if (auto* switchNow = findChild<QPushButton*>(QStringLiteral("switchAndRelaunchButton"))) {
            switchNow->setDefault(true);
            switchNow->setFocus();
        }
    }
}
