/*
 * Builds the product editing form and keeps it in step with a ProductEditorViewModel, which it
 * takes over by parenting. The form is a scrolling column of sections (identity, pricing,
 * inventory, staff and commission, cost history), with Save and Delete fixed below it. Widgets
 * pass user edits to the view model, each handler only while active() holds. The view model's
 * changed signal runs refresh, which rewrites every widget from the view model; signals are
 * blocked, or text is compared first, so the rewrite does not come back as edits. retire sets
 * m_retired, which refresh and the sheet, delete and focus methods check, and closes any open
 * creation sheet.
 */
#include "Views/Products/ProductEditorView.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/MnemonicText.h"
#include "Components/NewCategorySheet.h"
#include "Components/NewSupplierSheet.h"
#include "Components/RefusedFieldFocus.h"
#include "Components/PickerWidth.h"
#include "Components/SheetFit.h"
#include "Components/SymbolIcons.h"
#include "Models/FieldLengths.h"
#include "Models/Product.h"
#include "Services/PlatformServices.h"
#include "ViewModels/ProductEditorViewModel.h"
#include "Views/Products/CurrencyField.h"
#include "Utilities/Palette.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

QLabel* caption(const QString& text, QWidget* parent, const QString& objectName)
{
    auto* label = new CaptionLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

// The form's two columns: labels, then the controls right after them, so a label stays next to
// its field however wide the pane is, and wide controls (text fields, pickers) share one edge.
constexpr int kLabelWidth = 120;
constexpr int kWideFieldWidth = 420;
// The field column starts 120 + 8 = 128 pixels from a row's left. fieldColumn and fieldMessage
// indent by the same sum, so messages and unlabelled checkboxes line up under the fields.
constexpr int kColumnGap = 8;

// A form row. A `wide` control takes the field column's width (with `extra` at its end); any
// other keeps its own width. Spare width stays at the right.
QWidget* row(QWidget* parent, const QString& title, QWidget* control, QWidget* extra = nullptr, bool wide = false)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(kColumnGap);
    auto* label = new QLabel(title, w);
    label->setMinimumWidth(kLabelWidth);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setBuddy(control);
    h->addWidget(label);
    // A wide control and its extra sit in an inner widget capped at 420, so every wide control
    // ends at the same edge. The stretch factor of 100 against the trailing stretch of 1 gives
    // that widget nearly all the spare width up to its cap.
    if (wide) {
        auto* field = new QWidget(w);
        auto* fh = new QHBoxLayout(field);
        fh->setContentsMargins(0, 0, 0, 0);
        fh->addWidget(control, 1);
        if (extra)
            fh->addWidget(extra);
        field->setMaximumWidth(kWideFieldWidth);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        h->addWidget(field, 100);
        h->addStretch(1);
    } else {
        // The control and its extra keep their size hints, and the trailing stretch takes the rest
        // of the row.
        h->addWidget(control);
        if (extra)
            h->addWidget(extra);
        h->addStretch(1);
    }
    return w;
}

// A line under a field, in the field column: its message, or a checkbox that needs no label.
QWidget* fieldColumn(QWidget* parent, QWidget* content)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    // The left margin stands in for the missing label, so the content starts at the field column.
    h->setContentsMargins(kLabelWidth + kColumnGap, 0, 0, 0);
    h->addWidget(content, 1);
    content->setMaximumWidth(kWideFieldWidth);
    return w;
}

// A field's message, under it in the field column, keeping its room while empty.
MessageLabel* fieldMessage(const QString& objectName, QWidget* parent, QVBoxLayout* layout)
{
    auto* message = MessageLabel::forField(objectName, parent);
    const int indent = kLabelWidth + kColumnGap;
    message->setContentsMargins(indent, 0, 0, 0);
    // The cap is the indent plus the wide-field width (128 + 420 = 548), so a message wraps at the
    // same right edge as the wide fields above it.
    message->setMaximumWidth(indent + kWideFieldWidth);
    layout->addWidget(message);
    return message;
}

QToolButton* addButton(QWidget* parent, const QString& tooltip, const QString& objectName)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(SymbolIcons::icon(QStringLiteral("plus.circle.fill")));
    b->setToolTip(tooltip);
    // The button shows only an icon, so its tooltip also serves as its accessible name.
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    return b;
}

// Number fields keep what is being typed until it is committed.
void setTextIfDifferent(QLineEdit* edit, const QString& text, bool keepTyping = false)
{
    // With keepTyping, a field holding uncommitted typing is left alone.
    if (keepTyping && edit->isModified())
        return;
    // QLineEdit::setText moves the cursor to the end and clears undo. Comparing first leaves a
    // field whose text already matches untouched.
    if (edit->text() != text)
        edit->setText(text);
    // The flag is cleared even when the text already matched, so the shown text never counts as
    // pending input afterwards.
    edit->setModified(false);
}

// Opens a creation sheet, remembered in `slot` while it is shown; a creation goes to
// `onCreated` and then closes the sheet, as a cancel does.
template <class Sheet, class Handler> void presentCreationSheet(QPointer<Sheet>& slot, Sheet* sheet, QObject* receiver, Handler onCreated)
{
    // With WA_DeleteOnClose, done() deletes the sheet. The QPointer slot then becomes null again,
    // which lets the show methods open a new sheet.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    slot = sheet;
    // The connection's context is `receiver`, so it is dropped if the editor goes first. The
    // record is handed on before the sheet is closed.
    QObject::connect(sheet, &Sheet::created, receiver, [sheet, onCreated](auto* record) {
        onCreated(record);
        sheet->done(QDialog::Accepted);
    });
    QObject::connect(sheet, &Sheet::cancelled, sheet, [sheet] { sheet->done(QDialog::Rejected); });
    // open() shows the sheet window-modal and returns at once; the result arrives through the two
    // connections above.
    sheet->open();
}

// A picker whose entries come from the store: entries added after it first showed (a new
// category, a long tax group name) would otherwise be cut to the width it had then.
QComboBox* storePicker(QWidget* parent, const QString& objectName)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width follows a minimum of 8 characters rather than the entries present on first show.
    // The expanding policy then lets the row widen the picker.
    combo->setMinimumContentsLength(8);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

// True when the entries were refilled (they changed).
bool fillCombo(QComboBox* combo, const QStringList& items, int selected)
{
    // Clearing, adding and selecting all emit the combo's signals. The blocker keeps them from
    // reaching any handler while the list is refilled.
    const QSignalBlocker block(combo);
    // Entries are compared one by one. For example, A, B against A, C differs at index 1 and is
    // refilled; identical lists keep their items.
    bool same = combo->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = combo->itemText(i) == items[i];
    if (!same) {
        combo->clear();
        combo->addItems(items);
    }
    // An index of -1 leaves the picker with no entry selected.
    combo->setCurrentIndex(selected);
    // What a narrow pane still cuts off can be read in full on hovering.
    combo->setToolTip(combo->currentText());
    return !same;
}

} // namespace

ProductEditorView::ProductEditorView(ProductEditorViewModel* viewModel, MessagePresenter* presenter, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_presenter(presenter)
{
    setObjectName(QStringLiteral("productEditor"));
    // Parenting the view model makes the view its owner, so it is deleted together with the view.
    m_viewModel->setParent(this);
    // The widgets must exist before changed can reach refresh, and the first refresh fills them.
    build();
    connect(m_viewModel, &ProductEditorViewModel::changed, this, &ProductEditorView::refresh);
    refresh();
}

QGroupBox* ProductEditorView::section(const QString& title, const QString& objectName)
{
    // The box has no parent until m_form places it in the scrolled content.
    auto* box = new QGroupBox(MnemonicText::literal(title));
    box->setObjectName(objectName);
    // The layout installs itself on the box; callers read it back through layout().
    new QVBoxLayout(box);
    m_form->addWidget(box);
    return box;
}

void ProductEditorView::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    m_form = new QVBoxLayout(content);
    m_form->setContentsMargins(16, 16, 16, 16);
    m_form->setSpacing(12);

    ProductEditorViewModel& vm = *m_viewModel;

    // Identity
    QGroupBox* identity = section(QStringLiteral("Identity"), QStringLiteral("identitySection"));
    // section always installs a QVBoxLayout, so this cast matches what is there.
    auto* idLayout = static_cast<QVBoxLayout*>(identity->layout());
    {
        auto* segments = new QWidget(identity);
        segments->setObjectName(QStringLiteral("productTypeControl"));
        auto* h = new QHBoxLayout(segments);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        m_typeGroup = new QButtonGroup(this);
        m_typeGroup->setExclusive(true);
        const auto& types = ProductEditorViewModel::typeChoices();
        for (std::size_t i = 0; i < types.size(); ++i) {
            auto* b = new QPushButton(ProductEditorViewModel::typeTitle(types[i]), segments);
            b->setObjectName(QStringLiteral("productType_") + Enums::rawValue(types[i]));
            b->setCheckable(true);
            b->setAutoDefault(false);
            // A button's id is its index in typeChoices, which is how the handler below and
            // refresh map back to a product type.
            m_typeGroup->addButton(b, int(i));
            h->addWidget(b);
        }
        idLayout->addWidget(row(identity, QStringLiteral("Type"), segments));
        connect(m_typeGroup, &QButtonGroup::idClicked, this, [this](int id) {
            if (active())
                m_viewModel->setProductType(ProductEditorViewModel::typeChoices()[std::size_t(id)]);
        });
    }
    // Each text field gets its maximum length and a 200-pixel minimum, and takes the wide column
    // of its row.
    auto textField = [&](const QString& title, const QString& objectName, qsizetype length) {
        auto* edit = new QLineEdit(identity);
        edit->setObjectName(objectName);
        edit->setMaxLength(int(length));
        edit->setMinimumWidth(200);
        idLayout->addWidget(row(identity, title, edit, nullptr, true));
        return edit;
    };
    // As long as the product import takes them.
    m_name = textField(QStringLiteral("Name"), QStringLiteral("productNameField"), FieldLengths::productName);
    m_sku = textField(ProductEditorViewModel::skuTitle, QStringLiteral("productSkuField"), FieldLengths::sku);
    m_skuMessage = fieldMessage(QStringLiteral("productSkuMessage"), identity, idLayout);
    m_barcode = textField(ProductEditorViewModel::barcodeTitle, QStringLiteral("productBarcodeField"), FieldLengths::barcode);
    m_barcodeMessage = fieldMessage(QStringLiteral("productBarcodeMessage"), identity, idLayout);
    // textEdited fires only for user typing, not for setText in refresh, so the view model's own
    // text is not sent back to it.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (active())
            m_viewModel->setName(t);
    });
    connect(m_sku, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (active())
            m_viewModel->setSku(t);
    });
    connect(m_barcode, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (active())
            m_viewModel->setBarcode(t);
    });
    // Codes are checked when typing ends (Return or leaving the field), not on each keystroke.
    for (QLineEdit* code : {m_sku, m_barcode})
        connect(code, &QLineEdit::editingFinished, this, [this] {
            if (active())
                m_viewModel->commitCodes();
        });

    m_category = storePicker(identity, QStringLiteral("productCategoryPicker"));
    auto* newCategory = addButton(identity, QStringLiteral("New Category…"), QStringLiteral("newCategoryButton"));
    idLayout->addWidget(row(identity, QStringLiteral("Category"), m_category, newCategory, true));
    // activated fires only for a user choice, never for the setCurrentIndex in fillCombo.
    connect(m_category, &QComboBox::activated, this, [this](int i) {
        if (active())
            m_viewModel->chooseCategory(i);
    });
    connect(newCategory, &QToolButton::clicked, this, &ProductEditorView::showNewCategorySheet);

    m_supplier = storePicker(identity, QStringLiteral("productSupplierPicker"));
    auto* newSupplier = addButton(identity, QStringLiteral("New Supplier…"), QStringLiteral("newSupplierButton"));
    idLayout->addWidget(row(identity, QStringLiteral("Supplier"), m_supplier, newSupplier, true));
    connect(m_supplier, &QComboBox::activated, this, [this](int i) {
        if (active())
            m_viewModel->chooseSupplier(i);
    });
    connect(newSupplier, &QToolButton::clicked, this, &ProductEditorView::showNewSupplierSheet);

    m_active = new QCheckBox(QStringLiteral("Active"), identity);
    m_active->setObjectName(QStringLiteral("productActiveToggle"));
    idLayout->addWidget(fieldColumn(identity, m_active));
    // clicked, unlike toggled, is not raised by setChecked, so refresh can set the box freely.
    connect(m_active, &QCheckBox::clicked, this, [this](bool on) {
        if (active())
            m_viewModel->setActive(on);
    });

    // Pricing
    QGroupBox* pricing = section(QStringLiteral("Pricing"), QStringLiteral("pricingSection"));
    auto* priceLayout = static_cast<QVBoxLayout*>(pricing->layout());
    m_soldBy = new QComboBox(pricing);
    m_soldBy->setObjectName(QStringLiteral("productSoldByPicker"));
    m_soldBy->setToolTip(ProductEditorViewModel::soldByTooltip());
    for (SellingUnit u : ProductEditorViewModel::unitChoices())
        m_soldBy->addItem(ProductEditorViewModel::unitTitle(u));
    priceLayout->addWidget(row(pricing, QStringLiteral("Sold By"), m_soldBy, nullptr, true));
    connect(m_soldBy, &QComboBox::activated, this, [this](int i) {
        if (active())
            m_viewModel->setSellingUnit(ProductEditorViewModel::unitChoices()[std::size_t(i)]);
    });

    // Price titles are left empty here; refresh sets them from the view model.
    m_cost = new CurrencyField(QString(), pricing);
    m_cost->setObjectName(QStringLiteral("costPriceField"));
    m_cost->lineEdit()->setObjectName(QStringLiteral("costPriceEdit"));
    m_cost->setLocale(vm.locale());
    // This matches kLabelWidth and kColumnGap, so the price boxes start in the same column as the
    // row() fields.
    m_cost->setTitleWidth(kLabelWidth, kColumnGap);
    priceLayout->addWidget(m_cost);
    m_costMessage = fieldMessage(QStringLiteral("costPriceMessage"), pricing, priceLayout);
    // The view model decides on the committed text. The refresh that follows shows either the
    // accepted value or the refused text.
    connect(m_cost, &CurrencyField::textCommitted, this, [this](const QString& text) {
        if (active())
            m_viewModel->commitCostPrice(text);
    });
    m_selling = new CurrencyField(QString(), pricing);
    m_selling->setObjectName(QStringLiteral("sellingPriceField"));
    m_selling->lineEdit()->setObjectName(QStringLiteral("sellingPriceEdit"));
    m_selling->setLocale(vm.locale());
    m_selling->setTitleWidth(kLabelWidth, kColumnGap);
    priceLayout->addWidget(m_selling);
    m_sellingMessage = fieldMessage(QStringLiteral("sellingPriceMessage"), pricing, priceLayout);
    connect(m_selling, &CurrencyField::textCommitted, this, [this](const QString& text) {
        if (active())
            m_viewModel->commitSellingPrice(text);
    });

    m_taxable = new QCheckBox(QStringLiteral("Taxable"), pricing);
    m_taxable->setObjectName(QStringLiteral("productTaxableToggle"));
    m_taxable->setToolTip(QStringLiteral("Turn off for items with no VAT or levies at all."));
    priceLayout->addWidget(fieldColumn(pricing, m_taxable));
    connect(m_taxable, &QCheckBox::clicked, this, [this](bool on) {
        if (active())
            m_viewModel->setTaxable(on);
    });
    // The taxes, or the note that there are none, in one room: Taxable leaves what is below where it was.
    m_taxChoice = new QStackedWidget(pricing);
    m_noTax = caption(ProductEditorViewModel::noTaxCaption(), m_taxChoice, QStringLiteral("noTaxCaption"));
    m_taxes = storePicker(pricing, QStringLiteral("productTaxesPicker"));
    m_taxesRow = row(m_taxChoice, QStringLiteral("Taxes"), m_taxes, nullptr, true);
    for (QWidget* page : {m_taxesRow, static_cast<QWidget*>(m_noTax)}) {
        // A page out of sight still counts towards the room.
        SheetFit::keepRoom(page);
        m_taxChoice->addWidget(page);
    }
    priceLayout->addWidget(m_taxChoice);
    connect(m_taxes, &QComboBox::activated, this, [this](int i) {
        if (active())
            m_viewModel->chooseTaxChoice(i);
    });
    m_breakdown = caption(QString(), pricing, QStringLiteral("taxBreakdownCaption"));
    SheetFit::keepRoom(m_breakdown, 2);
    priceLayout->addWidget(m_breakdown);
    m_margin = new QLabel(pricing);
    m_margin->setObjectName(QStringLiteral("marginValue"));
    // The margin reads as secondary text, in the placeholder colour.
    m_margin->setForegroundRole(QPalette::PlaceholderText);
    priceLayout->addWidget(row(pricing, QStringLiteral("Margin"), m_margin));

    // Inventory
    m_inventory = section(QStringLiteral("Inventory"), QStringLiteral("inventorySection"));
    auto* invLayout = static_cast<QVBoxLayout*>(m_inventory->layout());
    // The stock rows and the no-stock line are alternatives; refresh shows exactly one of them, by
    // tracksStock.
    m_stockRows = new QWidget(m_inventory);
    {
        auto* v = new QVBoxLayout(m_stockRows);
        v->setContentsMargins(0, 0, 0, 0);
        m_stockOnHand = new QLabel(m_stockRows);
        m_stockOnHand->setObjectName(QStringLiteral("stockOnHandValue"));
        m_stockOnHand->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        v->addWidget(row(m_stockRows, QStringLiteral("Stock on Hand"), m_stockOnHand));
        m_reorder = new QLineEdit(m_stockRows);
        m_reorder->setObjectName(QStringLiteral("reorderLevelField"));
        m_reorder->setFixedWidth(80);
        m_reorder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->addWidget(row(m_stockRows, ProductEditorViewModel::reorderLevelTitle, m_reorder));
        m_reorderMessage = fieldMessage(QStringLiteral("reorderLevelMessage"), m_stockRows, v);
        v->addWidget(caption(ProductEditorViewModel::stockCaption(), m_stockRows, QStringLiteral("stockCaption")));
        // editingFinished fires on Return and on leaving the field, and can fire for both.
        // Clearing the modified flag first means one edit is committed once, and an untouched
        // field commits nothing.
        connect(m_reorder, &QLineEdit::editingFinished, this, [this] {
            if (active() && m_reorder->isModified()) {
                m_reorder->setModified(false);
                m_viewModel->commitReorderLevel(m_reorder->text());
            }
        });
    }
    invLayout->addWidget(m_stockRows);
    m_noStockRow = new QWidget(m_inventory);
    {
        auto* v = new QVBoxLayout(m_noStockRow);
        v->setContentsMargins(0, 0, 0, 0);
        auto* line = new QHBoxLayout;
        m_noStockIcon = new QLabel(m_noStockRow);
        m_noStock = new QLabel(m_noStockRow);
        m_noStock->setObjectName(QStringLiteral("noStockLine"));
        m_noStock->setWordWrap(true);
        m_noStock->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(m_noStockIcon);
        line->addWidget(m_noStock, 1);
        v->addLayout(line);
        m_earlierStock = caption(QString(), m_noStockRow, QStringLiteral("earlierStockCaption"));
        v->addWidget(m_earlierStock);
    }
    invLayout->addWidget(m_noStockRow);

    // Staff & Commission
    m_staff = section(QStringLiteral("Staff & Commission"), QStringLiteral("staffSection"));
    auto* staffLayout = static_cast<QVBoxLayout*>(m_staff->layout());
    m_askForStaff = new QCheckBox(QStringLiteral("Ask Who Did It"), m_staff);
    m_askForStaff->setObjectName(QStringLiteral("askForStaffToggle"));
    staffLayout->addWidget(fieldColumn(m_staff, m_askForStaff));
    connect(m_askForStaff, &QCheckBox::clicked, this, [this](bool on) {
        if (active())
            m_viewModel->setAskForStaff(on);
    });
    m_commission = new QLineEdit(m_staff);
    m_commission->setObjectName(QStringLiteral("commissionField"));
    m_commission->setPlaceholderText(QStringLiteral("Staff's rate"));
    m_commission->setFixedWidth(90);
    m_commission->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    staffLayout->addWidget(row(m_staff, ProductEditorViewModel::commissionTitle, m_commission, new QLabel(QStringLiteral("%"), m_staff)));
    m_commissionMessage = fieldMessage(QStringLiteral("commissionMessage"), m_staff, staffLayout);
    staffLayout->addWidget(caption(ProductEditorViewModel::staffCaption(), m_staff, QStringLiteral("staffCaption")));
    connect(m_commission, &QLineEdit::editingFinished, this, [this] {
        // The same single-commit rule as the reorder level.
        if (active() && m_commission->isModified()) {
            m_commission->setModified(false);
            m_viewModel->commitCommission(m_commission->text());
        }
    });

    // Cost History
    m_history = section(QStringLiteral("Cost History"), QStringLiteral("costHistorySection"));
    // The section's own layout holds the history rows; refreshCostHistory empties and refills it.
    m_historyRows = static_cast<QVBoxLayout*>(m_history->layout());

    // Buttons, below the scrolling form: Save is always in reach, however tall the form.
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("productEditorButtons"));
    auto* bl = new QVBoxLayout(buttons);
    bl->setContentsMargins(16, 8, 16, 12);
    m_save = new QPushButton(QStringLiteral("Save"), buttons);
    m_save->setObjectName(QStringLiteral("saveProductButton"));
    m_save->setMinimumHeight(32);
    m_delete = new QPushButton(QStringLiteral("Delete Product"), buttons);
    m_delete->setObjectName(QStringLiteral("deleteProductButton"));
    m_delete->setStyleSheet(Palette::textStyle(Palette::error()));
    bl->addWidget(m_save);
    bl->addWidget(m_delete);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    outer->addWidget(rule);
    outer->addWidget(buttons);
    // The closing stretch keeps the sections packed at the top when the form is shorter than the
    // pane.
    m_form->addStretch(1);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!active())
            return;
        // Prices, codes, reorder level and commission may still hold typing that was never
        // committed. Committing them first makes save see what the fields show.
        commitPendingEdits();
        m_viewModel->save();
        // Kept open on a value still refused: its field gets the keyboard.
        focusRefusedField();
    });
    connect(m_delete, &QPushButton::clicked, this, &ProductEditorView::askToDelete);
}

void ProductEditorView::refresh()
{
    // Writing widgets may lead the view model to emit changed again; m_refreshing turns that
    // nested call into a no-op.
    if (m_retired || m_refreshing)
        return;
    m_refreshing = true;
    ProductEditorViewModel& vm = *m_viewModel;
    const Product& p = vm.product();

    {
        // Checking one button of the exclusive group unchecks the others. The blocker keeps this
        // from reaching the idClicked handler.
        const QSignalBlocker block(m_typeGroup);
        const auto& types = ProductEditorViewModel::typeChoices();
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i] == vm.productType())
                m_typeGroup->button(int(i))->setChecked(true);
    }
    // Name, SKU and barcode go to the view model on each keystroke, so their text usually matches
    // and no rewrite happens while typing.
    setTextIfDifferent(m_name, p.name());
    setTextIfDifferent(m_sku, vm.skuText());
    setTextIfDifferent(m_barcode, vm.barcodeText());
    m_skuMessage->setMessage(vm.skuMessage());
    m_barcodeMessage->setMessage(vm.barcodeMessage());
    // The pickers keep their entries unless the view model's list changed, and take its selected
    // index.
    fillCombo(m_category, vm.categoryChoices(), vm.selectedCategoryIndex());
    fillCombo(m_supplier, vm.supplierChoices(), vm.selectedSupplierIndex());
    {
        const QSignalBlocker block(m_active);
        m_active->setChecked(p.isActive());
    }

    {
        // The blocker stops currentIndexChanged from reaching any handler while the unit is
        // selected.
        const QSignalBlocker block(m_soldBy);
        const auto& units = ProductEditorViewModel::unitChoices();
        for (std::size_t i = 0; i < units.size(); ++i)
            if (units[i] == vm.sellingUnit())
                m_soldBy->setCurrentIndex(int(i));
    }
    m_cost->setTitle(vm.costPriceTitle());
    m_selling->setTitle(vm.sellingPriceTitle());
    // A price the view model refused keeps its refused text in the field; otherwise the stored
    // price is shown. setValue leaves pending typing alone while the amount is unchanged.
    for (const auto& [field, name, stored] : {std::tuple{m_cost, ProductEditorViewModel::costPriceField, p.costPrice()},
                                              std::tuple{m_selling, ProductEditorViewModel::sellingPriceField, p.sellingPrice()}}) {
        if (const auto refused = vm.refusedPriceText(name))
            field->showRefused(*refused);
        else
            field->setValue(stored);
    }
    m_costMessage->setMessage(vm.costPriceMessage());
    m_sellingMessage->setMessage(vm.sellingPriceMessage());
    {
        const QSignalBlocker block(m_taxable);
        m_taxable->setChecked(p.isTaxable());
    }
    // The stack shows the taxes picker or the no-tax note, and its room does not change either
    // way.
    m_taxChoice->setCurrentWidget(p.isTaxable() ? m_taxesRow : m_noTax);
    // A tax group's entry ends in its total ("— 20%"): the picker is never narrower than its
    // longest entry, measured again only when the entries change.
    if (fillCombo(m_taxes, vm.taxChoices(), vm.selectedTaxChoice()))
        PickerWidth::fitEntries(m_taxes);
    const QString breakdown = vm.taxBreakdown();
    m_breakdown->setText(breakdown);
    // The breakdown shows only for a taxable product with a non-empty breakdown.
    m_breakdown->setVisible(p.isTaxable() && !breakdown.isEmpty());
    m_margin->setText(vm.marginText());

    m_stockRows->setVisible(vm.tracksStock());
    m_noStockRow->setVisible(!vm.tracksStock());
    m_stockOnHand->setText(vm.stockOnHandText());
    // The reorder level and commission are sent only on editingFinished, so typing still pending
    // survives refreshes caused by other fields.
    setTextIfDifferent(m_reorder, vm.reorderLevelText(), true);
    m_reorderMessage->setMessage(vm.reorderLevelMessage());
    m_noStock->setText(vm.noStockText());
    // The icon is drawn again on each refresh in the placeholder colour, because the symbol comes
    // from the view model.
    m_noStockIcon->setPixmap(SymbolIcons::pixmap(vm.noStockSymbol(), 16, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    m_earlierStock->setText(vm.earlierStockCaption());
    m_earlierStock->setVisible(!vm.earlierStockCaption().isEmpty());

    m_staff->setVisible(vm.showsStaffSection());
    {
        const QSignalBlocker block(m_askForStaff);
        m_askForStaff->setChecked(p.askForStaff());
    }
    setTextIfDifferent(m_commission, vm.commissionText(), true);
    m_commissionMessage->setMessage(vm.commissionMessage());

    // The cost history comes last; it compares against what it last built, so most refreshes leave
    // it as it is.
    refreshCostHistory();
    m_refreshing = false;
}

void ProductEditorView::refreshCostHistory()
{
    // Every shown string is flattened into one list, with the footer last. For example, two rows
    // give 2 × 3 + 1 = 7 strings, and an equal list means nothing is rebuilt.
    const auto rows = m_viewModel->costHistoryRows();
    const QString footer = rows.empty() ? m_viewModel->emptyCostHistoryCaption() : m_viewModel->costHistoryFooter();
    QStringList shown;
    for (const auto& r : rows)
        shown << r.title << r.detail << r.change;
    shown << footer;
    if (shown == m_historyShown)
        return;
    m_historyShown = std::move(shown);
    // Each item's widget is deleted before the item itself; the loop ends when takeAt returns null
    // on the empty layout.
    while (QLayoutItem* item = m_historyRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With no rows, the footer holds the empty-history caption and is the only thing shown.
    if (rows.empty()) {
        m_historyRows->addWidget(caption(footer, m_history, QStringLiteral("costHistoryEmptyCaption")));
        return;
    }
    for (const auto& r : rows) {
        auto* w = new QWidget(m_history);
        w->setObjectName(QStringLiteral("costHistoryRow"));
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 2, 0, 2);
        auto* left = new QVBoxLayout;
        auto* title = new QLabel(r.title, w);
        title->setObjectName(QStringLiteral("costHistoryTitle"));
        left->addWidget(title);
        left->addWidget(caption(r.detail, w, QStringLiteral("costHistoryDetail")));
        h->addLayout(left, 1);
        auto* change = new QLabel(r.change, w);
        change->setObjectName(QStringLiteral("costHistoryChange"));
        change->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        h->addWidget(change);
        m_historyRows->addWidget(w);
    }
    // With rows, the footer is added only when it has text.
    if (!footer.isEmpty())
        m_historyRows->addWidget(caption(footer, m_history, QStringLiteral("costHistoryFooter")));
}

void ProductEditorView::focusRefusedField()
{
    // Nothing happens after retirement or when no field is refused.
    const std::optional<RefusedField> refused = m_viewModel->refusedField();
    if (m_retired || !refused)
        return;
    // Refused field names map to the widgets that take the keyboard; each price maps to the line
    // edit inside its CurrencyField. A name not in this table gets no focus.
    const std::pair<QString, QWidget*> fields[] = {
        {ProductEditorViewModel::skuField, m_sku},
        {ProductEditorViewModel::barcodeField, m_barcode},
        {ProductEditorViewModel::costPriceField, m_cost->lineEdit()},
        {ProductEditorViewModel::sellingPriceField, m_selling->lineEdit()},
        {ProductEditorViewModel::reorderLevelField, m_reorder},
        {ProductEditorViewModel::commissionField, m_commission},
    };
    for (const auto& [name, widget] : fields)
        if (name == refused->name)
            RefusedFieldFocus::give(widget);
}

void ProductEditorView::commitPendingEdits()
{
    if (m_retired)
        return;
    // CurrencyField::commit emits only for changed text. The codes are committed each time; the
    // two line edits only when modified.
    m_cost->commit();
    m_selling->commit();
    m_viewModel->commitCodes();
    if (m_reorder->isModified()) {
        m_reorder->setModified(false);
        m_viewModel->commitReorderLevel(m_reorder->text());
    }
    if (m_commission->isModified()) {
        m_commission->setModified(false);
        m_viewModel->commitCommission(m_commission->text());
    }
}

void ProductEditorView::retire()
{
    // The flag is set before the sheets are closed, so the guards against m_retired already hold
    // when the sheets close.
    m_retired = true;
    // done(Rejected) closes the sheet, and WA_DeleteOnClose deletes it.
    if (m_categorySheet)
        m_categorySheet->done(QDialog::Rejected);
    if (m_supplierSheet)
        m_supplierSheet->done(QDialog::Rejected);
}

void ProductEditorView::showNewCategorySheet()
{
    // The sheet saves the store: what was typed here is saved on its own first.
    if (m_retired || m_categorySheet || !m_viewModel->saveTyped())
        return;
    // The sheet works in the view model's context and is parented to the editor; the new category
    // goes back to the view model.
    presentCreationSheet(m_categorySheet, new NewCategorySheet(m_viewModel->context(), this), this, [this](Category* category) {
        if (active())
            m_viewModel->categoryCreated(category);
    });
}

void ProductEditorView::showNewSupplierSheet()
{
    // The same rules as for a new category: one sheet at a time, and only after saveTyped
    // succeeds.
    if (m_retired || m_supplierSheet || !m_viewModel->saveTyped())
        return;
    presentCreationSheet(m_supplierSheet, new NewSupplierSheet(m_viewModel->context(), this), this, [this](Supplier* supplier) {
        if (active())
            m_viewModel->supplierCreated(supplier);
    });
}

void ProductEditorView::askToDelete()
{
    // Without a presenter, the delete button does nothing.
    if (m_retired || !m_presenter)
        return;
    const bool confirmed = m_presenter->confirm(
        QStringLiteral("Delete this product?"), m_viewModel->deleteConfirmationMessage(), QStringLiteral("Delete"), true);
    // The answer is acted on only if active() still holds once confirm has returned.
    if (confirmed && active())
        m_viewModel->confirmDelete();
}
