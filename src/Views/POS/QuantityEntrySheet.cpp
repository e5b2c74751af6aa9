/*
 * Builds the quantity sheet's widgets around a QuantityEntryModel that does the parsing, the
 * totals and the messages. Text in the field, whether typed or entered on the bound keypad, goes
 * into the model. Each change the model reports redraws the line total and the message and sets
 * whether the confirm button is enabled. Confirming reads the model's parsed quantity and hands it
 * to the host through confirmed.
 */
#include "Views/POS/QuantityEntrySheet.h"

#include "Components/MessageLabel.h"
#include "Components/NumericKeypad.h"
#include "Components/SymbolIcons.h"
#include "ViewModels/QuantityEntryModel.h"
#include "Views/POS/TillFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The model is parented to the sheet, so it lives and dies with it.
QuantityEntrySheet::QuantityEntrySheet(Product& product, std::optional<double> initialQuantity, const QString& currencySymbol, QWidget* parent)
    : QDialog(parent), m_model(new QuantityEntryModel(product, initialQuantity, currencySymbol, this))
{
    setObjectName(QStringLiteral("quantityEntrySheet"));
    setWindowTitle(m_model->productName());
    setModal(true);
    setFixedWidth(360);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    auto* name = new QLabel(m_model->productName(), this);
    name->setObjectName(QStringLiteral("quantityProductName"));
    // Plain text, so a product name is never read as markup.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setFont(TillFonts::scaled(name->font(), 1.4, true));
    auto* price = new QLabel(m_model->priceLine(), this);
    price->setObjectName(QStringLiteral("quantityPriceLine"));
    price->setTextFormat(Qt::PlainText);
    price->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(name);
    header->addWidget(price);
    column->addLayout(header);

    auto* amountRow = new QHBoxLayout;
    auto* label = new QLabel(m_model->fieldLabel(), this);
    label->setObjectName(QStringLiteral("quantityFieldLabel"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("quantityField"));
    m_field->setPlaceholderText(QStringLiteral("0"));
    m_field->setAlignment(Qt::AlignRight);
    m_field->setFixedWidth(140);
    m_field->setFont(TillFonts::scaled(m_field->font(), 1.4, false, true));
    // The field starts from the model's own text; this happens before textChanged is connected
    // below, so that text is not sent back into the model.
    m_field->setText(m_model->text());
    auto* unit = new QLabel(m_model->unitText(), this);
    unit->setObjectName(QStringLiteral("quantityUnitText"));
    unit->setFixedWidth(30);
    unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    unit->setForegroundRole(QPalette::PlaceholderText);
    unit->setFont(TillFonts::scaled(unit->font(), 1.2));
    amountRow->addWidget(label);
    amountRow->addStretch(1);
    amountRow->addWidget(m_field);
    amountRow->addWidget(unit);
    column->addLayout(amountRow);

    auto* totalRow = new QHBoxLayout;
    auto* totalLabel = new QLabel(QStringLiteral("Line total"), this);
    totalLabel->setForegroundRole(QPalette::PlaceholderText);
    m_lineTotal = new QLabel(this);
    m_lineTotal->setObjectName(QStringLiteral("quantityLineTotal"));
    m_lineTotal->setFont(TillFonts::scaled(m_lineTotal->font(), 1.2, true, true));
    totalRow->addWidget(totalLabel);
    totalRow->addStretch(1);
    totalRow->addWidget(m_lineTotal);
    column->addLayout(totalRow);

    auto* keypad = new NumericKeypad(NumericKeypad::standardRows(), this);
    keypad->setObjectName(QStringLiteral("quantityKeypad"));
    // The keypad writes into the same field, so its keys reach the model through the field's
    // textChanged, like typed ones.
    keypad->bindTo(m_field);
    column->addWidget(keypad);

    m_message = new MessageLabel(this);
    m_message->setObjectName(QStringLiteral("quantityMessage"));
    // Its room is kept, so the keys and buttons stay under the finger when a message comes or goes.
    m_message->holdLines(2);
    column->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("quantityCancelButton"));
    // Not a default candidate, so Return never goes to Cancel, even when it has the focus.
    cancel->setAutoDefault(false);
    m_confirm = new QPushButton(SymbolIcons::icon(m_model->confirmSymbol()), m_model->confirmTitle(), this);
    m_confirm->setObjectName(QStringLiteral("quantityConfirmButton"));
    m_confirm->setProperty("symbol", m_model->confirmSymbol());
    // Return anywhere in the sheet presses it, once; a disabled default button takes no Return.
    m_confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    // Field to model, then model back to the sheet: everything the sheet shows is read from the
    // model, not from the field.
    connect(m_field, &QLineEdit::textChanged, m_model, &QuantityEntryModel::setText);
    connect(m_model, &QuantityEntryModel::textChanged, this, &QuantityEntrySheet::refresh);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QuantityEntrySheet::confirm);
    // Shows the line total, the message and the button state for the initial text, since no change
    // signal has fired yet.
    refresh();
    m_field->setFocus();
}

void QuantityEntrySheet::refresh()
{
    m_lineTotal->setText(m_model->lineTotal());
    m_message->setMessage(m_model->message());
    m_confirm->setEnabled(m_model->canConfirm());
}

void QuantityEntrySheet::confirm()
{
    // With no parsed quantity nothing is sent and the sheet stays open.
    const std::optional<double> quantity = m_model->parsed();
    if (!quantity)
        return;
    emit confirmed(*quantity);
    // The host's slot may already have closed the sheet; accept is called only if the sheet still
    // shows.
    if (isVisible())
        accept();
}
