/*
 * Builds the modal dialog that books a delivery against one purchase order, with one grid row for
 * each entry the view model offers. Each row shows the ordered and still-to-come figures, editable
 * arrived-quantity and unit-cost fields, and a preview line. Typing flows one way, from each field
 * into the view model by row index. The view model's changed signal flows back through
 * syncFromViewModel, which refreshes the previews, the quantity fields and the delivery value,
 * while errorChanged feeds the message label. Receive into Stock accepts the dialog only when the
 * view model reports success, and Cancel rejects it.
 */
#include "Views/PurchaseOrders/ReceivePurchaseOrderSheet.h"

#include "Components/MessageLabel.h"
#include "Components/SheetFit.h"
#include "Components/SymbolIcons.h"
#include "Models/PurchaseOrder.h"
#include "Utilities/Palette.h"
#include "ViewModels/ReceivePurchaseOrderViewModel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The view model is parented to the dialog, so it lives as long as the sheet. It is created in the
// initializer list because the title, instruction and entries read below all come from it.
ReceivePurchaseOrderSheet::ReceivePurchaseOrderSheet(PurchaseOrder& order, AppEnvironment* environment, SessionStore* session,
                                                     QWidget* parent)
    : QDialog(parent), m_viewModel(new ReceivePurchaseOrderViewModel(order, environment, session, this))
{
    setObjectName(QStringLiteral("receivePurchaseOrderSheet"));
    setWindowTitle(m_viewModel->title());
    setModal(true);
    setFixedWidth(720);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* title = new QLabel(m_viewModel->title(), this);
    title->setObjectName(QStringLiteral("receiveSheetTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    title->setFont(f);
    column->addWidget(title);
    auto* instruction = new QLabel(m_viewModel->instruction(), this);
    instruction->setObjectName(QStringLiteral("receiveInstruction"));
    instruction->setTextFormat(Qt::PlainText);
    instruction->setWordWrap(true);
    instruction->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(instruction);

    // The grid scrolls between 120 and 340 pixels of height, so a long order scrolls instead of
    // growing the sheet. With horizontal scrolling off, the product column has to give way when
    // space is short, which is why it has an Ignored size policy.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(120);
    scroll->setMaximumHeight(340);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* gridHolder = new QWidget(scroll);
    auto* grid = new QGridLayout(gridHolder);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(0, 4, 0, 4);
    // The headers fill grid row 0, so entry i goes into grid row i + 1. The order of these five
    // headers must match the columns 0 to 4 used below.
    const QStringList headers{QStringLiteral("Product"), QStringLiteral("Ordered"), QStringLiteral("Still to Come"), QStringLiteral("Arrived"),
                              QStringLiteral("Unit Cost")};
    for (int c = 0; c < headers.size(); ++c) {
        auto* h = new QLabel(headers[c], gridHolder);
        QFont hf = h->font();
        hf.setBold(true);
        hf.setPointSizeF(hf.pointSizeF() * 0.85);
        h->setFont(hf);
        h->setForegroundRole(QPalette::PlaceholderText);
        grid->addWidget(h, 0, c);
    }
    const auto& entries = m_viewModel->entries();
    // The row index i is captured by both edit lambdas and is also the entry's position in
    // m_entries. This keeps m_entries[i] paired with entries[i], and syncFromViewModel depends on
    // that pairing.
    for (int i = 0; i < int(entries.size()); ++i) {
        const auto& entry = entries[i];
        auto* product = new QWidget(gridHolder);
        // The product column takes what the figures leave; its texts wrap.
        product->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* productColumn = new QVBoxLayout(product);
        productColumn->setContentsMargins(0, 0, 0, 0);
        productColumn->setSpacing(2);
        auto* name = new QLabel(entry.line->productName(), product);
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        productColumn->addWidget(name);
        auto* preview = new QLabel(product);
        preview->setObjectName(QStringLiteral("receivePreview"));
        preview->setStyleSheet(Palette::textStyle(Palette::accent()));
        QFont pf = preview->font();
        pf.setPointSizeF(pf.pointSizeF() * 0.85);
        preview->setFont(pf);
        preview->setWordWrap(true);
        // Its line is kept while what was typed gives none, so the rows and their fields stay put.
        SheetFit::keepRoom(preview, 1);
        productColumn->addWidget(preview);
        grid->addWidget(product, i + 1, 0);
        grid->addWidget(new QLabel(m_viewModel->orderedText(entry), gridHolder), i + 1, 1);
        grid->addWidget(new QLabel(m_viewModel->outstandingText(entry), gridHolder), i + 1, 2);
        // The fields listen to textEdited rather than textChanged. textEdited fires only for user
        // edits, so the setText calls in syncFromViewModel do not feed back into the view model.
        auto* quantity = new QLineEdit(entry.quantityText, gridHolder);
        quantity->setObjectName(QStringLiteral("arrivedField"));
        quantity->setPlaceholderText(QStringLiteral("0"));
        quantity->setFixedWidth(70);
        quantity->setAlignment(Qt::AlignRight);
        grid->addWidget(quantity, i + 1, 3);
        auto* cost = new QLineEdit(entry.costText, gridHolder);
        cost->setObjectName(QStringLiteral("unitCostField"));
        cost->setPlaceholderText(QStringLiteral("0.00"));
        cost->setFixedWidth(80);
        cost->setAlignment(Qt::AlignRight);
        grid->addWidget(cost, i + 1, 4);
        connect(quantity, &QLineEdit::textEdited, this, [this, i](const QString& t) { m_viewModel->setQuantityText(i, t); });
        connect(cost, &QLineEdit::textEdited, this, [this, i](const QString& t) { m_viewModel->setCostText(i, t); });
        m_entries.push_back({preview, quantity, cost});
    }
    // Column 0 takes all spare width but never drops below 220 pixels. The stretch on the row
    // after the last entry keeps a short list packed at the top of the scroll area.
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(0, 220);
    grid->setRowStretch(int(entries.size()) + 1, 1);
    scroll->setWidget(gridHolder);
    column->addWidget(scroll);

    auto* valueRow = new QHBoxLayout;
    auto* valueLabel = new QLabel(QStringLiteral("Delivery value"), this);
    valueLabel->setForegroundRole(QPalette::PlaceholderText);
    valueRow->addWidget(valueLabel);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("deliveryValueLabel"));
    QFont tf = m_total->font();
    tf.setBold(true);
    m_total->setFont(tf);
    valueRow->addWidget(m_total);
    valueRow->addStretch(1);
    auto* clear = new QPushButton(QStringLiteral("Nothing Arrived — Clear"), this);
    clear->setObjectName(QStringLiteral("nothingArrivedButton"));
    // Clear and Cancel are not auto-default, so pressing Enter in a field triggers only the
    // default Receive into Stock button.
    clear->setAutoDefault(false);
    valueRow->addWidget(clear);
    column->addLayout(valueRow);

    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("receiveErrorLabel"));
    m_error->holdLines(2);
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelReceiveButton"));
    cancel->setAutoDefault(false);
    auto* receiveButton = new QPushButton(SymbolIcons::icon(QStringLiteral("checkmark")), QStringLiteral("Receive into Stock"), this);
    receiveButton->setObjectName(QStringLiteral("receiveIntoStockButton"));
    receiveButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(receiveButton);
    column->addLayout(buttons);

    // Clear goes straight to the view model, and the cleared quantities reach the fields through
    // changed and syncFromViewModel.
    connect(clear, &QPushButton::clicked, m_viewModel, &ReceivePurchaseOrderViewModel::clearQuantities);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(receiveButton, &QPushButton::clicked, this, &ReceivePurchaseOrderSheet::receive);
    connect(m_viewModel, &ReceivePurchaseOrderViewModel::changed, this, &ReceivePurchaseOrderSheet::syncFromViewModel);
    connect(m_viewModel, &ReceivePurchaseOrderViewModel::errorChanged, this, [this] { m_error->setMessage(m_viewModel->errorMessage()); });
    // This first sync fills the previews and the delivery value before the sheet is shown.
    syncFromViewModel();
}

// Writes view-model state into the widgets. A preview is shown with its text when the view model
// gives one and hidden otherwise. A quantity field is rewritten only when its text differs, so a
// field being typed in keeps its cursor. Cost fields are not rewritten here. The loop indexes
// m_entries by the same positions as entries.
void ReceivePurchaseOrderSheet::syncFromViewModel()
{
    const auto& entries = m_viewModel->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<QString> preview = m_viewModel->preview(entries[i]);
        m_entries[i].preview->setText(preview.value_or(QString()));
        m_entries[i].preview->setVisible(preview.has_value());
        if (m_entries[i].quantity->text() != entries[i].quantityText)
            m_entries[i].quantity->setText(entries[i].quantityText);
    }
    m_total->setText(m_viewModel->totalText());
}

// Only a successful receive closes the sheet. Otherwise the sheet stays open with what was typed,
// and any message the view model sets reaches the label through errorChanged.
void ReceivePurchaseOrderSheet::receive()
{
    if (m_viewModel->receive())
        accept();
}
