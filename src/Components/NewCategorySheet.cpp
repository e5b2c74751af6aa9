/*
 * Builds the category sheet on the shared named-record sheet and adds a colour row whose swatch
 * button opens a colour dialog. The colour itself lives in the view model: setColor() writes it
 * there and repaints the swatch, and showColor() always reads it back from there. createRecord()
 * asks the view model to create the category and emits created only when it returns one.
 */
#include "Components/NewCategorySheet.h"

#include "Utilities/ColorText.h"
#include "ViewModels/NewCategoryViewModel.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NewCategorySheet::NewCategorySheet(ModelContext& context, QWidget* parent)
    : NewNamedRecordSheet(new NewCategoryViewModel(context),
                          {QStringLiteral("New Category"), QStringLiteral("Category name"), QStringLiteral("Create Category"),
                           QStringLiteral("Category")},
                          parent),
      m_colorButton(new QPushButton(this))
{
    auto* colorRow = new QHBoxLayout;
    auto* colorLabel = new QLabel(QStringLiteral("Color"), this);
    colorLabel->setBuddy(m_colorButton);
    colorRow->addWidget(colorLabel);
    colorRow->addStretch(1);
    m_colorButton->setObjectName(QStringLiteral("categoryColorButton"));
    m_colorButton->setAutoDefault(false);
    // A fixed size keeps the swatch a small rectangle at the right end of the row, after the
    // stretch.
    m_colorButton->setFixedSize(44, 24);
    colorRow->addWidget(m_colorButton);
    extraLines()->addLayout(colorRow);
    connect(m_colorButton, &QPushButton::clicked, this, &NewCategorySheet::chooseColor);

    // Paints the swatch from the view model's starting colour before the sheet is first shown.
    showColor();
}

NewCategoryViewModel& NewCategorySheet::viewModel() const
{
    return static_cast<NewCategoryViewModel&>(namedViewModel());
}

QColor NewCategorySheet::color() const
{
    return viewModel().color();
}

void NewCategorySheet::setColor(const QColor& color)
{
    viewModel().setColor(color);
    showColor();
}

void NewCategorySheet::chooseColor()
{
    QColorDialog* dialog = new QColorDialog(viewModel().color(), this);
    // Deleted on close, so each click makes a fresh dialog; open() returns at once rather than
    // running a nested loop.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    // Only a confirmed choice reaches setColor(); cancelling the dialog leaves the colour as it
    // was.
    connect(dialog, &QColorDialog::colorSelected, this, &NewCategorySheet::setColor);
    dialog->open();
}

void NewCategorySheet::showColor()
{
    m_colorButton->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #999; border-radius: 4px;")
                                     .arg(ColorText::toHex(viewModel().color())));
    m_colorButton->setToolTip(ColorText::toHex(viewModel().color()));
}

void NewCategorySheet::createRecord()
{
    // A null result means the view model refused, so nothing is emitted and the sheet stays open
    // for correction.
    if (Category* category = viewModel().create())
        emit created(category);
}
