/*
 * Builds the stock adjustment dialog and keeps it in step with StockAdjustmentViewModel. The
 * fields and mode buttons pass a person's edits to the view model, and each changed signal runs
 * syncFromViewModel, which writes the mode, labels, field texts, cost preview and error back into
 * the widgets. Apply, from its button or from Return in any text field, accepts the dialog only if
 * the view model's apply succeeds; Cancel rejects it. The delivery fields, cost preview and error
 * label keep their room while hidden or empty, so the dialog does not jump as the mode and input
 * change.
 */
#include "Views/Inventory/StockAdjustmentSheet.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/SheetFit.h"
#include "Components/SubmitOnReturn.h"
#include "Components/SymbolIcons.h"
#include "ViewModels/StockAdjustmentViewModel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* numberField(const QString& objectName, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    // A fixed width with right alignment lines the number fields up like figures.
    field->setFixedWidth(100);
    field->setAlignment(Qt::AlignRight);
    return field;
}

// A text field with its label before it, the field taking the rest of the row.
QHBoxLayout* labelledRow(const QString& objectName, const QString& title, QLineEdit* field, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(title, parent);
    label->setObjectName(objectName);
    // The buddy ties the label to the field it names.
    label->setBuddy(field);
    // Both labelled fields start at one edge.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Supplier")) + 8);
    row->addWidget(label);
    row->addWidget(field, 1);
    return row;
}

QLabel* secondaryLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // The placeholder-text role gives the unit and currency symbol a dimmed colour.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

StockAdjustmentSheet::StockAdjustmentSheet(Product& product, AppEnvironment* environment, SessionStore* session, QWidget* parent)
    : QDialog(parent), m_viewModel(new StockAdjustmentViewModel(product, environment, session, this))
{
    setObjectName(QStringLiteral("stockAdjustmentSheet"));
    setModal(true);
    setFixedWidth(460);
    setWindowTitle(m_viewModel->title());
    new SheetFit(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* title = new QLabel(m_viewModel->title(), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    column->addWidget(title);

    // Segmented picker: one checkable button per mode.
    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("modePicker"));
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    // modeNames needs one entry for every mode allModes returns, in the same order, because each
    // one is read by index i.
    const char* modeNames[] = {"modeStockIn", "modeStockOut", "modeAdjust"};
    int i = 0;
    for (auto mode : StockAdjustmentViewModel::allModes()) {
        auto* b = new QPushButton(StockAdjustmentViewModel::label(mode), picker);
        b->setObjectName(QString::fromLatin1(modeNames[i]));
        b->setCheckable(true);
        // autoDefault is off, so Return on a focused mode button does not press any button.
        b->setAutoDefault(false);
        b->setMinimumHeight(30);
        // The button id is the mode's integer value. idClicked casts it back to a mode, and
        // syncFromViewModel uses it to find the button.
        m_modes->addButton(b, int(mode));
        pickerRow->addWidget(b, 1);
        ++i;
    }
    column->addWidget(picker);

    auto* quantityRow = new QHBoxLayout;
    m_quantityLabel = new QLabel(this);
    m_quantityLabel->setObjectName(QStringLiteral("quantityLabel"));
    quantityRow->addWidget(m_quantityLabel);
    quantityRow->addStretch(1);
    // The unit label is added only when the view model has a unit text.
    if (!m_viewModel->unitText().isEmpty()) {
        auto* unit = secondaryLabel(QStringLiteral("quantityUnit"), this);
        unit->setText(m_viewModel->unitText());
        quantityRow->addWidget(unit);
    }
    m_quantityField = numberField(QStringLiteral("quantityField"), QStringLiteral("0"), this);
    quantityRow->addWidget(m_quantityField);
    column->addLayout(quantityRow);

    m_deliveryFields = new QWidget(this);
    m_deliveryFields->setObjectName(QStringLiteral("deliveryFields"));
    auto* delivery = new QVBoxLayout(m_deliveryFields);
    delivery->setContentsMargins(0, 0, 0, 0);
    delivery->setSpacing(16);
    auto* costRow = new QHBoxLayout;
    auto* costLabel = new QLabel(m_viewModel->unitCostLabel(), m_deliveryFields);
    costLabel->setObjectName(QStringLiteral("unitCostLabel"));
    costRow->addWidget(costLabel);
    costRow->addStretch(1);
    auto* symbol = secondaryLabel(QStringLiteral("currencySymbolLabel"), m_deliveryFields);
    symbol->setText(m_viewModel->currencySymbol());
    costRow->addWidget(symbol);
    m_unitCostField = numberField(QStringLiteral("unitCostField"), QStringLiteral("0.00"), m_deliveryFields);
    // The unit cost field starts with the view model's text; the quantity field is filled by
    // syncFromViewModel.
    m_unitCostField->setText(m_viewModel->unitCostText());
    costRow->addWidget(m_unitCostField);
    delivery->addLayout(costRow);
    m_costPreview = new CaptionLabel(QString(), m_deliveryFields);
    m_costPreview->setObjectName(QStringLiteral("costPreview"));
    // The preview's two lines are kept free while it is hidden, so the fields below stay put
    // when it comes and goes as the figures are typed.
    SheetFit::keepRoom(m_costPreview, 2);
    m_costPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    delivery->addWidget(m_costPreview);
    m_supplierField = new QLineEdit(m_viewModel->supplier(), m_deliveryFields);
    m_supplierField->setObjectName(QStringLiteral("supplierField"));
    m_supplierField->setPlaceholderText(QStringLiteral("Supplier (optional)"));
    delivery->addLayout(labelledRow(QStringLiteral("supplierLabel"), QStringLiteral("Supplier"), m_supplierField, m_deliveryFields));
    // Stock Out and Adjust keep the delivery's room, so Reason, Apply and Cancel stay where they
    // were in every mode.
    SheetFit::keepRoom(m_deliveryFields);
    column->addWidget(m_deliveryFields);

    m_reasonField = new QLineEdit(this);
    m_reasonField->setObjectName(QStringLiteral("reasonField"));
    m_reasonField->setPlaceholderText(QStringLiteral("Reason / note"));
    column->addLayout(labelledRow(QStringLiteral("reasonLabel"), QStringLiteral("Reason"), m_reasonField, this));

    m_errorLabel = new MessageLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errorMessage"));
    // Its room is kept, so Apply and Cancel stay where they were when a message comes or goes.
    m_errorLabel->holdLines(2);
    column->addWidget(m_errorLabel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    m_applyButton = new QPushButton(SymbolIcons::icon(QStringLiteral("checkmark")), QStringLiteral("Apply"), this);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    // Return applies from the fields only (below), never from a focused mode or Cancel button.
    m_applyButton->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_applyButton);
    column->addLayout(buttons);

    // Tab runs down the fields in the order shown, then to Cancel, then to Apply.
    setTabOrder(m_quantityField, m_unitCostField);
    setTabOrder(m_unitCostField, m_supplierField);
    setTabOrder(m_supplierField, m_reasonField);
    setTabOrder(m_reasonField, cancel);
    setTabOrder(cancel, m_applyButton);

    connect(m_modes, &QButtonGroup::idClicked, this,
            [this](int id) { m_viewModel->setMode(static_cast<StockAdjustmentViewModel::Mode>(id)); });
    // textEdited, not textChanged: only typing reaches the view model, so the setText calls in
    // syncFromViewModel are not sent back to it.
    connect(m_quantityField, &QLineEdit::textEdited, m_viewModel, &StockAdjustmentViewModel::setQuantityText);
    connect(m_unitCostField, &QLineEdit::textEdited, m_viewModel, &StockAdjustmentViewModel::setUnitCostText);
    connect(m_supplierField, &QLineEdit::textEdited, m_viewModel, &StockAdjustmentViewModel::setSupplier);
    connect(m_reasonField, &QLineEdit::textEdited, m_viewModel, &StockAdjustmentViewModel::setReason);
    connect(m_viewModel, &StockAdjustmentViewModel::changed, this, &StockAdjustmentSheet::syncFromViewModel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_applyButton, &QPushButton::clicked, this, &StockAdjustmentSheet::apply);
    // Return in any of the four text fields runs the same apply as the button.
    for (QLineEdit* field : {m_quantityField, m_unitCostField, m_supplierField, m_reasonField})
        new SubmitOnReturn(field, [this] { apply(); });

    // Sets the checked mode, the labels and the visibility before the sheet is first shown.
    syncFromViewModel();
    m_quantityField->setFocus();
}

void StockAdjustmentSheet::apply()
{
    // When apply fails, the sheet stays open with its input as it was.
    if (m_viewModel->apply())
        accept();
}

void StockAdjustmentSheet::syncFromViewModel()
{
    const auto mode = m_viewModel->mode();
    // The button is found by the mode's id and checked only if it is not already checked; nothing
    // happens if the mode has no button.
    if (auto* b = m_modes->button(int(mode)); b && !b->isChecked())
        b->setChecked(true);
    m_quantityLabel->setText(m_viewModel->quantityLabel());
    // The hidden delivery fields keep their room, so the rows below do not move.
    m_deliveryFields->setVisible(m_viewModel->showsDeliveryFields());
    // Fields keep their own text while typed; set them only when the view model differs.
    auto sync = [](QLineEdit* field, const QString& text) {
        // Comparing first leaves the cursor and undo history alone while a person types, because
        // QLineEdit::setText resets both.
        if (field->text() != text)
            field->setText(text);
    };
    sync(m_quantityField, m_viewModel->quantityText());
    sync(m_unitCostField, m_viewModel->unitCostText());
    sync(m_supplierField, m_viewModel->supplier());
    sync(m_reasonField, m_viewModel->reason());
    const auto preview = m_viewModel->costPreview();
    m_costPreview->setText(preview.value_or(QString()));
    // The preview shows only when the view model has one; otherwise its two lines stay reserved.
    m_costPreview->setVisible(preview.has_value());
    m_errorLabel->setMessage(m_viewModel->errorMessage());
}
