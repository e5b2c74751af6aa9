#include "Components/NewSupplierSheet.h"

#include "Components/SymbolIcons.h"
#include "ViewModels/NewSupplierViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewSupplierSheet::NewSupplierSheet(ModelContext& context, QWidget* parent)
    : QDialog(parent), m_viewModel(new NewSupplierViewModel(context, this)), m_name(new QLineEdit(this)), m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("newSupplierSheet"));
    setWindowTitle(QStringLiteral("New Supplier"));
    setModal(true);
    setFixedWidth(360);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* title = new QLabel(QStringLiteral("New Supplier"), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    column->addWidget(title);

    m_name->setObjectName(QStringLiteral("supplierNameField"));
    m_name->setPlaceholderText(QStringLiteral("Supplier name"));
    column->addWidget(m_name);
    connect(m_name, &QLineEdit::textChanged, m_viewModel, &NewSupplierViewModel::setName);

    auto* hint = new QLabel(QStringLiteral("You can add phone, email, and address later from the Suppliers screen."), this);
    hint->setObjectName(QStringLiteral("supplierHint"));
    hint->setWordWrap(true);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint->setFont(small);
    hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint);

    m_error->setObjectName(QStringLiteral("supplierErrorLabel"));
    m_error->setStyleSheet(QStringLiteral("color: #D93025;"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    connect(m_viewModel, &NewSupplierViewModel::errorMessageChanged, this, &NewSupplierSheet::showError);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    auto* createButton = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("Create Supplier"), this);
    createButton->setObjectName(QStringLiteral("createSupplierButton"));
    createButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(createButton);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &NewSupplierSheet::cancelled);
    connect(createButton, &QPushButton::clicked, this, &NewSupplierSheet::create);

    m_name->setFocus();
}

void NewSupplierSheet::showError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void NewSupplierSheet::create()
{
    m_viewModel->setName(m_name->text());
    if (Supplier* supplier = m_viewModel->create())
        emit created(supplier);
}

void NewSupplierSheet::reject()
{
    emit cancelled();
}
