#include "Views/Sales/RefundLineRow.h"

#include "Components/CaptionLabel.h"
#include "Models/Enums.h"
#include "Models/Quantity.h"
#include "Models/SaleItem.h"
#include "ViewModels/RefundViewModel.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Whole steps, the value written as quantities are written everywhere ("2", not "2.000").
class RefundQuantityStepper : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    QString textFromValue(double value) const override { return Quantity::format(value); }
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

    const double remaining = RefundViewModel::remaining(item);
    const double current = viewModel.returnQuantity(item);
    if (RefundViewModel::takesTypedAmount(item)) {
        m_amountField = new QLineEdit(current > 0 ? Quantity::format(current) : QString(), this);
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
        m_stepper = new RefundQuantityStepper(this);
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
    }
}
