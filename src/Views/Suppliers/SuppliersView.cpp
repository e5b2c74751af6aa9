#include "Views/Suppliers/SuppliersView.h"

#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/ListPane.h"
#include "Components/MessageLabel.h"
#include "Components/SymbolIcons.h"
#include "Models/Product.h"
#include "Models/Supplier.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Utilities/Palette.h"
#include "ViewModels/SuppliersViewModel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Keeps the text as the user types it: only a different text is written into the field.
void supplierFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

SuppliersView::SuppliersView(AppEnvironment* environment, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_viewModel(new SuppliersViewModel(environment, this))
{
    setObjectName(QStringLiteral("suppliersView"));
    setWindowTitle(QStringLiteral("Suppliers"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    auto* noSuppliers = new EmptyStateView(QStringLiteral("truck.box"), QStringLiteral("No suppliers"),
                                           QStringLiteral("Add a supplier to keep their contact details on hand for reorders."));
    noSuppliers->setObjectName(QStringLiteral("noSuppliersState"));
    m_listPane = new ListPane(noSuppliers, QStringLiteral("supplierList"), split);
    m_listPane->setMinimumWidth(340);
    QBoxLayout* bar = m_listPane->addHeaderRow();
    m_search = new QLineEdit(m_listPane);
    m_search->setObjectName(QStringLiteral("supplierSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search suppliers"));
    m_search->setClearButtonEnabled(true);
    auto* newButton = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("New Supplier"), m_listPane);
    newButton->setObjectName(QStringLiteral("newSupplierButton"));
    bar->addWidget(m_search, 1);
    bar->addWidget(newButton);

    m_detailStack = new QStackedWidget(split);
    m_detailStack->setMinimumWidth(380);
    m_noSelection = new EmptyStateView(QStringLiteral("truck.box"), QStringLiteral("Select a supplier"),
                                       QStringLiteral("Choose a supplier to view or edit their details."), m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noSupplierSelectedState"));
    m_detailStack->addWidget(m_noSelection);

    auto* scroll = new QScrollArea(m_detailStack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_detail = new QWidget(scroll);
    m_detail->setObjectName(QStringLiteral("supplierDetail"));
    scroll->setWidget(m_detail);
    auto* detailColumn = new QVBoxLayout(m_detail);
    detailColumn->setContentsMargins(20, 16, 20, 16);
    detailColumn->setSpacing(14);
    auto* contact = new QGroupBox(QStringLiteral("Contact"), m_detail);
    auto* form = new QFormLayout(contact);
    auto makeField = [&](const QString& label, const char* name) {
        auto* field = new QLineEdit(contact);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(label, field);
        return field;
    };
    m_name = makeField(QStringLiteral("Name"), "supplierNameField");
    m_phone = makeField(QStringLiteral("Phone"), "supplierPhoneField");
    m_email = makeField(QStringLiteral("Email"), "supplierEmailField");
    m_address = makeField(QStringLiteral("Address"), "supplierAddressField");
    m_active = new QCheckBox(QStringLiteral("Active"), contact);
    m_active->setObjectName(QStringLiteral("supplierActiveToggle"));
    form->addRow(m_active);
    detailColumn->addWidget(contact);
    auto* notesBox = new QGroupBox(QStringLiteral("Notes"), m_detail);
    auto* notesLayout = new QVBoxLayout(notesBox);
    m_notes = new QPlainTextEdit(notesBox);
    m_notes->setObjectName(QStringLiteral("supplierNotesField"));
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    m_notes->setMaximumHeight(6 * m_notes->fontMetrics().lineSpacing() + 12);
    m_notes->setMinimumHeight(3 * m_notes->fontMetrics().lineSpacing() + 12);
    notesLayout->addWidget(m_notes);
    detailColumn->addWidget(notesBox);
    m_error = new MessageLabel(m_detail);
    m_error->setObjectName(QStringLiteral("supplierErrorLabel"));
    detailColumn->addWidget(m_error);
    auto* save = new QPushButton(QStringLiteral("Save"), m_detail);
    save->setObjectName(QStringLiteral("saveSupplierButton"));
    detailColumn->addWidget(save);
    auto* products = new QGroupBox(QStringLiteral("Products"), m_detail);
    auto* productsLayout = new QVBoxLayout(products);
    m_productCount = new QLabel(products);
    m_productCount->setObjectName(QStringLiteral("supplierProductCount"));
    m_productCount->setForegroundRole(QPalette::PlaceholderText);
    productsLayout->addWidget(m_productCount);
    detailColumn->addWidget(products);
    auto* remove = new QPushButton(QStringLiteral("Delete Supplier"), m_detail);
    remove->setObjectName(QStringLiteral("deleteSupplierButton"));
    remove->setStyleSheet(Palette::textStyle(Palette::error()));
    detailColumn->addWidget(remove, 0, Qt::AlignLeft);
    detailColumn->addStretch(1);
    m_detailStack->addWidget(scroll);

    split->addWidget(m_listPane);
    split->addWidget(m_detailStack);
    split->setStretchFactor(1, 1);

    connect(m_search, &QLineEdit::textChanged, m_viewModel, &SuppliersViewModel::setSearchText);
    connect(newButton, &QPushButton::clicked, m_viewModel, &SuppliersViewModel::newSupplier);
    connect(m_name, &QLineEdit::textEdited, m_viewModel, &SuppliersViewModel::setName);
    connect(m_phone, &QLineEdit::textEdited, m_viewModel, &SuppliersViewModel::setPhone);
    connect(m_email, &QLineEdit::textEdited, m_viewModel, &SuppliersViewModel::setEmail);
    connect(m_address, &QLineEdit::textEdited, m_viewModel, &SuppliersViewModel::setAddress);
    for (QLineEdit* field : {m_name, m_phone, m_email, m_address})
        connect(field, &QLineEdit::returnPressed, m_viewModel, &SuppliersViewModel::save);
    connect(m_active, &QCheckBox::clicked, m_viewModel, &SuppliersViewModel::setActive);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            m_viewModel->setNotes(m_notes->toPlainText());
    });
    connect(save, &QPushButton::clicked, m_viewModel, &SuppliersViewModel::saveAndClose);
    connect(remove, &QPushButton::clicked, this, &SuppliersView::confirmDelete);
    connect(m_viewModel, &SuppliersViewModel::listChanged, this, &SuppliersView::rebuildList);
    connect(m_viewModel, &SuppliersViewModel::selectionChanged, this, [this] {
        m_listPane->select(selectedSupplierID());
        rebuildDetail();
    });
    connect(m_viewModel, &SuppliersViewModel::errorChanged, this, [this] {
        m_error->setMessage(m_viewModel->errorMessage());
        // A failed save put the record back: show what it holds again.
        rebuildDetail();
    });
    connect(m_listPane, &ListPane::chosen, m_viewModel, &SuppliersViewModel::select);
    if (m_environment) {
        const QStringList watched{Supplier::entityDescriptor().name, Product::entityDescriptor().name};
        connect(&m_environment->modelContext(), &ModelContext::didChange, this, [this, watched](const QStringList& types) {
            for (const QString& t : types) {
                if (watched.contains(t)) {
                    refresh();
                    return;
                }
            }
        });
    }
    rebuildList();
    rebuildDetail();
}

void SuppliersView::refresh()
{
    m_viewModel->refresh();
}

std::optional<QUuid> SuppliersView::selectedSupplierID() const
{
    const QUuid& id = m_viewModel->selectedSupplierID();
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

void SuppliersView::rebuildList()
{
    m_listPane->clear();
    for (Supplier* s : m_viewModel->filtered()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("supplierRow"));
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(3);
        auto* name = new QLabel(s->name(), row);
        name->setObjectName(QStringLiteral("supplierRowName"));
        name->setTextFormat(Qt::PlainText);
        auto* detail = new CaptionLabel(SuppliersViewModel::rowDetail(*s), row);
        detail->setObjectName(QStringLiteral("supplierRowDetail"));
        column->addWidget(name);
        column->addWidget(detail);
        m_listPane->addRow(row, s->id(), s->name());
    }
    m_listPane->finishRows();
    m_listPane->select(selectedSupplierID());
    if (Supplier* s = m_viewModel->selected())
        m_productCount->setText(m_viewModel->productCountText(*s));
}

void SuppliersView::rebuildDetail()
{
    Supplier* s = m_viewModel->selected();
    if (!s) {
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    m_syncing = true;
    supplierFieldText(m_name, s->name());
    supplierFieldText(m_phone, s->phone());
    supplierFieldText(m_email, m_viewModel->emailFieldText());
    supplierFieldText(m_address, s->address());
    m_active->setChecked(s->isActive());
    if (m_notes->toPlainText() != s->notes())
        m_notes->setPlainText(s->notes());
    m_productCount->setText(m_viewModel->productCountText(*s));
    m_error->setMessage(m_viewModel->errorMessage());
    m_syncing = false;
    m_detailStack->setCurrentIndex(1);
}

void SuppliersView::confirmDelete()
{
    Supplier* s = m_viewModel->selected();
    MessagePresenter* presenter = m_environment ? m_environment->messagePresenter() : nullptr;
    if (!s || !presenter)
        return;
    // The body names the supplier: a window title is easily missed.
    const QString question = QStringLiteral("Delete “") + s->name() + QStringLiteral("”?\n\n");
    if (presenter->confirm(QStringLiteral("Delete this supplier?"), question + m_viewModel->deleteMessage(*s), QStringLiteral("Delete"), true))
        m_viewModel->deleteSelected();
}
