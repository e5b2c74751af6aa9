#include "Components/NewCategorySheet.h"

#include "Components/SymbolIcons.h"
#include "Utilities/ColorText.h"
#include "ViewModels/NewCategoryViewModel.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewCategorySheet::NewCategorySheet(ModelContext& context, QWidget* parent)
    : QDialog(parent), m_viewModel(new NewCategoryViewModel(context, this)), m_name(new QLineEdit(this)),
      m_colorButton(new QPushButton(this)), m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("newCategorySheet"));
    setWindowTitle(QStringLiteral("New Category"));
    setModal(true);
    setFixedWidth(360);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* title = new QLabel(QStringLiteral("New Category"), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    column->addWidget(title);

    m_name->setObjectName(QStringLiteral("categoryNameField"));
    m_name->setPlaceholderText(QStringLiteral("Category name"));
    column->addWidget(m_name);
    connect(m_name, &QLineEdit::textChanged, m_viewModel, &NewCategoryViewModel::setName);

    auto* colorRow = new QHBoxLayout;
    auto* colorLabel = new QLabel(QStringLiteral("Color"), this);
    colorLabel->setBuddy(m_colorButton);
    colorRow->addWidget(colorLabel);
    colorRow->addStretch(1);
    m_colorButton->setObjectName(QStringLiteral("categoryColorButton"));
    m_colorButton->setAutoDefault(false);
    m_colorButton->setFixedSize(44, 24);
    colorRow->addWidget(m_colorButton);
    column->addLayout(colorRow);
    connect(m_colorButton, &QPushButton::clicked, this, &NewCategorySheet::chooseColor);

    m_error->setObjectName(QStringLiteral("categoryErrorLabel"));
    m_error->setStyleSheet(QStringLiteral("color: #D93025;"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    connect(m_viewModel, &NewCategoryViewModel::errorMessageChanged, this, &NewCategorySheet::showError);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    auto* createButton = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("Create Category"), this);
    createButton->setObjectName(QStringLiteral("createCategoryButton"));
    createButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(createButton);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &NewCategorySheet::cancelled);
    connect(createButton, &QPushButton::clicked, this, &NewCategorySheet::create);

    showColor();
    m_name->setFocus();
}

QColor NewCategorySheet::color() const
{
    return m_viewModel->color();
}

void NewCategorySheet::setColor(const QColor& color)
{
    m_viewModel->setColor(color);
    showColor();
}

void NewCategorySheet::chooseColor()
{
    QColorDialog* dialog = new QColorDialog(m_viewModel->color(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    connect(dialog, &QColorDialog::colorSelected, this, &NewCategorySheet::setColor);
    dialog->open();
}

void NewCategorySheet::showColor()
{
    m_colorButton->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #999; border-radius: 4px;")
                                     .arg(ColorText::toHex(m_viewModel->color())));
    m_colorButton->setToolTip(ColorText::toHex(m_viewModel->color()));
}

void NewCategorySheet::showError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void NewCategorySheet::create()
{
    // Text typed but not yet announced still counts.
    m_viewModel->setName(m_name->text());
    if (Category* category = m_viewModel->create())
        emit created(category);
}

void NewCategorySheet::reject()
{
    emit cancelled();
}
