/*
 * Lays out a fixed-width modal sheet for creating one named record and wires it to a view model it
 * owns. Typing feeds the view model's name, and the view model's error changes reach the two-line
 * message. The create button goes through create(), which pushes the current text and hands off to
 * the subclass's createRecord(). Cancel, Escape and the close button only emit cancelled, so
 * closing is left to the presenting screen.
 */
#include "Components/NewNamedRecordSheet.h"

#include "Components/MessageLabel.h"
#include "Components/SymbolIcons.h"
#include "ViewModels/NewNamedRecordViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewNamedRecordSheet::NewNamedRecordSheet(NewNamedRecordViewModel* viewModel, const Texts& texts, QWidget* parent)
    : QDialog(parent), m_viewModel(viewModel), m_name(new QLineEdit(this)), m_extra(new QVBoxLayout), m_error(new MessageLabel(this))
{
    // Parenting the view model to the sheet makes Qt delete it along with the sheet.
    m_viewModel->setParent(this);
    const QString& stem = texts.objectStem;
    // Only the stem's first letter is lowered, for the field names: "Category" gives
    // categoryNameField, while the sheet is named newCategorySheet. An empty stem stays empty.
    const QString lowerStem = stem.isEmpty() ? stem : stem.at(0).toLower() + stem.mid(1);
    setObjectName(QStringLiteral("new") + stem + QStringLiteral("Sheet"));
    setWindowTitle(texts.title);
    setModal(true);
    setFixedWidth(360);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    column->addWidget(title);

    m_name->setObjectName(lowerStem + QStringLiteral("NameField"));
    // The field refuses more characters than the view model allows, so a typed name never exceeds
    // its limit.
    m_name->setMaxLength(int(m_viewModel->nameLength()));
    m_name->setPlaceholderText(texts.placeholder);
    column->addWidget(m_name);
    connect(m_name, &QLineEdit::textChanged, m_viewModel, &NewNamedRecordViewModel::setName);

    m_extra->setContentsMargins(0, 0, 0, 0);
    m_extra->setSpacing(16);
    column->addLayout(m_extra);

    m_error->setObjectName(lowerStem + QStringLiteral("ErrorLabel"));
    // Holding two lines keeps the buttons below from moving when a message appears or clears.
    m_error->holdLines(2);
    column->addWidget(m_error);
    connect(m_viewModel, &NewNamedRecordViewModel::errorMessageChanged, this, &NewNamedRecordSheet::showError);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    auto* createButton = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), texts.createCaption, this);
    createButton->setObjectName(QStringLiteral("create") + stem + QStringLiteral("Button"));
    // As the default button, it is what Return in the name field presses.
    createButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(createButton);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &NewNamedRecordSheet::cancelled);
    connect(createButton, &QPushButton::clicked, this, &NewNamedRecordSheet::create);

    // Focus starts in the name field, so typing can begin at once.
    m_name->setFocus();
}

void NewNamedRecordSheet::create()
{
    // Text typed but not yet announced still counts.
    m_viewModel->setName(m_name->text());
    createRecord();
}

void NewNamedRecordSheet::reject()
{
    emit cancelled();
}

void NewNamedRecordSheet::showError(const QString& message)
{
    m_error->setMessage(message);
}
