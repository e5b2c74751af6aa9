/*
 * Builds the supplier register on top of ListDetailView. The base receives the shared list, search
 * and empty-state names from suppliersTexts. The constructor fills the base's detail pane with the
 * contact form, notes, product count and delete button, wires each edit to a SuppliersViewModel
 * setter, and only then calls start(). showDetail copies the selected supplier into those widgets.
 * User edits flow back through the setters, while the line edits and check box listen only to
 * user-driven signals, so filling them does not echo back.
 */
#include "Views/Suppliers/SuppliersView.h"

#include "Components/MessageLabel.h"
#include "Models/FieldLengths.h"
#include "Models/Supplier.h"
#include "Utilities/Palette.h"
#include "ViewModels/SuppliersViewModel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gathers every object name, title and message the base class needs to build its list, search
// field, New button and both empty states.
ListDetailTexts suppliersTexts()
{
    ListDetailTexts t;
    t.screenName = QStringLiteral("suppliersView");
    t.title = QStringLiteral("Suppliers");
    t.listName = QStringLiteral("supplierList");
    t.noRecordsSymbol = QStringLiteral("truck.box");
    t.noRecordsName = QStringLiteral("noSuppliersState");
    t.noRecordsTitle = QStringLiteral("No suppliers");
    t.noRecordsMessage = QStringLiteral("Add a supplier to keep their contact details on hand for reorders.");
    t.searchName = QStringLiteral("supplierSearchField");
    t.searchPlaceholder = QStringLiteral("Search suppliers");
    t.newName = QStringLiteral("newSupplierButton");
    t.newTitle = QStringLiteral("New Supplier");
    t.noSelectionSymbol = QStringLiteral("truck.box");
    t.noSelectionName = QStringLiteral("noSupplierSelectedState");
    t.noSelectionTitle = QStringLiteral("Select a supplier");
    t.noSelectionMessage = QStringLiteral("Choose a supplier to view or edit their details.");
    t.detailName = QStringLiteral("supplierDetail");
    t.errorName = QStringLiteral("supplierErrorLabel");
    return t;
}

} // namespace

SuppliersView::SuppliersView(AppEnvironment* environment, QWidget* parent)
    : ListDetailView(new SuppliersViewModel(environment), suppliersTexts(), parent)
{
    QWidget* pane = detail();
    QVBoxLayout* column = detailColumn();
    auto* contact = new QGroupBox(QStringLiteral("Contact"), pane);
    auto* form = new QFormLayout(contact);
    // Makes a named line edit, adds it as a labelled row of the Contact form and returns it. It
    // captures form and contact by reference, which holds because it is used only inside this
    // constructor.
    auto makeField = [&](const QString& label, const char* name) {
        auto* field = new QLineEdit(contact);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(label, field);
        return field;
    };
    m_name = makeField(QStringLiteral("Name"), "supplierNameField");
    // The length limit comes from FieldLengths, turned into the int that setMaxLength takes.
    m_name->setMaxLength(int(FieldLengths::supplierName));
    m_phone = makeField(QStringLiteral("Phone"), "supplierPhoneField");
    // The label text comes from the view model, so it matches the name the model uses for this
    // field.
    m_email = makeField(SuppliersViewModel::emailTitle, "supplierEmailField");
    // underLastRow is called straight after the email row is added, so the message sits under
    // email. Moving this after the address row would place it under address.
    MessageLabel* emailMessage = MessageLabel::underLastRow(form, QStringLiteral("supplierEmailMessage"));
    m_address = makeField(QStringLiteral("Address"), "supplierAddressField");
    m_active = new QCheckBox(QStringLiteral("Active"), contact);
    m_active->setObjectName(QStringLiteral("supplierActiveToggle"));
    form->addRow(m_active);
    column->addWidget(contact);
    auto* notesBox = new QGroupBox(QStringLiteral("Notes"), pane);
    auto* notesLayout = new QVBoxLayout(notesBox);
    m_notes = new QPlainTextEdit(notesBox);
    m_notes->setObjectName(QStringLiteral("supplierNotesField"));
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    // Notes grow between three and six text lines, plus 12 pixels. For example, a line spacing of
    // 16 gives a height of 60 to 108.
    m_notes->setMaximumHeight(6 * m_notes->fontMetrics().lineSpacing() + 12);
    m_notes->setMinimumHeight(3 * m_notes->fontMetrics().lineSpacing() + 12);
    notesLayout->addWidget(m_notes);
    column->addWidget(notesBox);
    // The base's save button sits between the editable boxes and the read-only product count.
    column->addWidget(saveButton(QStringLiteral("saveSupplierButton")));
    auto* products = new QGroupBox(QStringLiteral("Products"), pane);
    auto* productsLayout = new QVBoxLayout(products);
    m_productCount = new QLabel(products);
    m_productCount->setObjectName(QStringLiteral("supplierProductCount"));
    m_productCount->setForegroundRole(QPalette::PlaceholderText);
    productsLayout->addWidget(m_productCount);
    column->addWidget(products);
    auto* remove = new QPushButton(QStringLiteral("Delete Supplier"), pane);
    remove->setObjectName(QStringLiteral("deleteSupplierButton"));
    remove->setStyleSheet(Palette::textStyle(Palette::error()));
    column->addWidget(remove, 0, Qt::AlignLeft);
    column->addStretch(1);

    SuppliersViewModel* vm = &viewModel();
    // textEdited fires only for user edits, not for setText, so showDetail filling the fields
    // sends nothing back to the model.
    connect(m_name, &QLineEdit::textEdited, vm, &SuppliersViewModel::setName);
    connect(m_phone, &QLineEdit::textEdited, vm, &SuppliersViewModel::setPhone);
    connect(m_email, &QLineEdit::textEdited, vm, &SuppliersViewModel::setEmail);
    connect(m_address, &QLineEdit::textEdited, vm, &SuppliersViewModel::setAddress);
    saveOnReturn({m_name, m_phone, m_email, m_address});
    // clicked, unlike toggled, is not emitted by setChecked, so showDetail can tick the box
    // without calling setActive.
    connect(m_active, &QCheckBox::clicked, vm, &SuppliersViewModel::setActive);
    // QPlainTextEdit has no textEdited, and textChanged also fires on programmatic changes. The
    // text is forwarded only while isShowingDetail() is false.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this, vm] {
        if (!isShowingDetail())
            vm->setNotes(m_notes->toPlainText());
    });
    // Deletion goes through the base's confirmation, which is given the environment.
    deleteOnConfirm(remove, environment);
    refusableField(SuppliersViewModel::emailField, m_email, emailMessage);
    // Called last, after every widget and connection exists.
    start();
}

// The cast holds because the constructor handed the base a SuppliersViewModel.
SuppliersViewModel& SuppliersView::viewModel() const { return static_cast<SuppliersViewModel&>(listViewModel()); }

void SuppliersView::showDetail()
{
    // The pointer is used without a check, so this expects a supplier to be selected.
    Supplier* s = viewModel().selected();
    keepText(m_name, s->name());
    keepText(m_phone, s->phone());
    // The email text comes from the view model's emailFieldText, not directly from the supplier.
    keepText(m_email, viewModel().emailFieldText());
    keepText(m_address, s->address());
    // Sets the box without emitting clicked, so setActive is not called back.
    m_active->setChecked(s->isActive());
    keepText(m_notes, s->notes());
    m_productCount->setText(viewModel().productCountText(*s));
}
