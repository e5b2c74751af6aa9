#include "Views/Sales/RefundLineRow.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Models/Enums.h"
#include "Models/SaleItem.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/LocaleNumber.h"
#include "ViewModels/RefundViewModel.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Whole steps, the value written in the locale's own notation without trailing zeros ("2", not
// "2.000"). What is typed is read by the one reader of typed amounts, not the spin box's own:
// "1,000" (or "1.000" where the decimal mark is ",") is never taken as 1, nor "1.5" pieces as 1.
// Text that is no quantity for the line stays as typed when the box is left (Tab, Return, a click
// elsewhere), with the view model's message beside it, until it is corrected: a spin box would
// otherwise write its last value over it and the person would not see what was refused.
class RefundQuantityStepper : public QDoubleSpinBox {
public:
    RefundQuantityStepper(const SaleItem& item, QWidget* parent) : QDoubleSpinBox(parent), m_item(item) {}
    QLineEdit* editor() const { return lineEdit(); }

protected:
    QString textFromValue(double value) const override { return LocaleNumber::upTo(value, DecimalInput::quantity.places); }
    double valueFromText(const QString& text) const override
    {
        const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::quantity);
        return typed.isBlank() ? 0.0 : typed.value.value_or(value());
    }
    // A number of 0 or more that fits the unit and what is left of the line is taken; an empty
    // box is 0; anything else is not a quantity yet, and stays as typed with its message.
    QValidator::State validate(QString& text, int&) const override
    {
        return reads(text) ? QValidator::Acceptable : QValidator::Intermediate;
    }
    void fixup(QString&) const override {}
    void focusOutEvent(QFocusEvent* event) override
    {
        if (reads(text())) {
            QDoubleSpinBox::focusOutEvent(event);
            return;
        }
        QCoreApplication::sendEvent(lineEdit(), event);
        QWidget::focusOutEvent(event);
    }
    // A step starts from the quantity the box held before text that did not read; that text is
    // put back first as an edit, so the view model hears of it (the box's own revert is silent).
    void stepBy(int steps) override
    {
        if (!reads(text()))
            lineEdit()->setText(textFromValue(value()));
        QDoubleSpinBox::stepBy(steps);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !reads(text())) {
            event->ignore();
            return;
        }
        QDoubleSpinBox::keyPressEvent(event);
    }

private:
    bool reads(const QString& text) const { return RefundViewModel::typedFits(text, m_item); }

    const SaleItem& m_item;
};

} // namespace

RefundLineRow::RefundLineRow(SaleItem& item, RefundViewModel& viewModel, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("refundLineRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(item.productNameSnapshot(), this);
    name->setObjectName(QStringLiteral("refundLineName"));
    name->setTextFormat(Qt::PlainText);
    auto* caption = new CaptionLabel(RefundViewModel::lineCaption(item), this);
    caption->setObjectName(QStringLiteral("refundLineCaption"));
    texts->addWidget(name);
    texts->addWidget(caption);
    row->addLayout(texts, 1);

    // Why this line's quantity is refused, right beside its field.
    m_message = new MessageLabel(this);
    m_message->setObjectName(QStringLiteral("refundLineMessage"));
    m_message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // One line, shown or not: a long message ends in "…" (whole in its tooltip) rather than make the
    // row taller and move the lines below.
    m_message->holdLines(1);
    row->addWidget(m_message, 1);
    connect(&viewModel, &RefundViewModel::changed, m_message,
            [this, &viewModel, &item] { m_message->setMessage(viewModel.lineMessage(item).value_or(QString())); });

    const double remaining = RefundViewModel::remaining(item);
    const double current = viewModel.returnQuantity(item);
    if (RefundViewModel::takesTypedAmount(item)) {
        m_amountField = new QLineEdit(current > 0 ? LocaleNumber::upTo(current, DecimalInput::quantity.places) : QString(), this);
        m_amountField->setObjectName(QStringLiteral("refundAmountField"));
        m_amountField->setAccessibleName(item.productNameSnapshot());
        m_amountField->setPlaceholderText(QStringLiteral("0"));
        m_amountField->setFixedWidth(80);
        m_amountField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* unit = new CaptionLabel(SellingUnits::shortName(RefundViewModel::unitOf(item)), this);
        row->addWidget(m_amountField);
        row->addWidget(unit);
        connect(m_amountField, &QLineEdit::textChanged, this, [&viewModel, &item](const QString& text) { viewModel.setTypedAmount(item, text); });
    } else {
        auto* stepper = new RefundQuantityStepper(item, this);
        m_stepper = stepper;
        m_stepper->setObjectName(QStringLiteral("refundQuantityStepper"));
        m_stepper->setAccessibleName(item.productNameSnapshot());
        m_stepper->setDecimals(3);
        m_stepper->setRange(0, remaining);
        m_stepper->setSingleStep(1);
        m_stepper->setValue(current);
        m_stepper->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_stepper->setMinimumWidth(80);
        row->addWidget(m_stepper);
        connect(m_stepper, &QDoubleSpinBox::valueChanged, this, [&viewModel, &item](double value) { viewModel.setReturnQuantity(item, value); });
        // The text shown reaches the view model, typed or stepped: it says why text is refused
        // and keeps the line out of the refund while such text stands.
        connect(stepper->editor(), &QLineEdit::textChanged, this, [&viewModel, &item](const QString& text) { viewModel.setTypedAmount(item, text); });
    }
}
