/*
 * Holds the quantity sheet's state for one product and checks what is typed against the product's
 * selling unit. The name, price and unit are copied in once, when the model is built, and the
 * typed text is the only thing that changes afterwards. parsed(), canConfirm(), message() and
 * lineTotal() each run the static parse() again on the current text, so they always agree with one
 * another.
 */
#include "ViewModels/QuantityEntryModel.h"

#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Currency.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/LocaleNumber.h"
#include "Utilities/PesewaShares.h"
#include "Utilities/Rounding.h"

#include <cmath>

// m_isUpdate is true exactly when an initial quantity is given; the starting text is written with
// at most DecimalInput::quantity.places decimals.
QuantityEntryModel::QuantityEntryModel(const Product& product, std::optional<double> initialQuantity, QString currencySymbol,
                                       QObject* parent)
    : QObject(parent), m_name(product.name()), m_price(product.sellingPrice()), m_unit(product.sellingUnit()),
      m_symbol(std::move(currencySymbol)), m_isUpdate(initialQuantity.has_value())
{
    // In the locale's own notation, which the reader takes back as written.
    if (initialQuantity)
        m_text = LocaleNumber::upTo(*initialQuantity, DecimalInput::quantity.places);
}

std::optional<double> QuantityEntryModel::parse(const QString& text, SellingUnit unit)
{
    // The checks run in order: read the text, check the sale-quantity limits, round, require a
    // value above zero, then check the unit.
    const std::optional<double> number = DecimalInput::readTyped(text, DecimalInput::quantity).value;
    // A typo of a billion kilos is refused like any other amount that cannot be sold.
    if (!number || !AmountLimits::isSaleQuantity(*number))
        return std::nullopt;
    // Rounding can turn a tiny positive amount into zero, so the zero test has to come after it.
    const double rounded = Rounding::quantity(*number);
    // Written as !(x > 0) so that a NaN is refused as well as zero and negative amounts.
    if (!(rounded > 0))
        return std::nullopt;
    // The unit is checked on the rounded value, so the whole-number test sees the same amount the
    // cart will get.
    if (!Quantity::fitsUnit(rounded, unit))
        return std::nullopt;
    return rounded;
}

QString QuantityEntryModel::fieldLabel(SellingUnit unit)
{
    // Hours are checked first, so they get their own label whatever allowsFractions says about
    // them.
    if (unit == SellingUnit::hour)
        return QStringLiteral("Hours");
    return SellingUnits::allowsFractions(unit) ? QStringLiteral("Weight / amount") : QStringLiteral("Quantity");
}

QString QuantityEntryModel::unitText(SellingUnit unit) { return SellingUnits::shortName(unit); }

QString QuantityEntryModel::unitWord(SellingUnit unit)
{
    return unit == SellingUnit::each ? QStringLiteral("item") : SellingUnits::shortName(unit);
}

QString QuantityEntryModel::validationMessage(SellingUnit unit)
{
    return SellingUnits::allowsFractions(unit) ? QStringLiteral("Enter an amount above zero, e.g. 1.5.")
                                               : QStringLiteral("Enter a whole number above zero.");
}

void QuantityEntryModel::setText(const QString& text)
{
    // Setting the same text again returns early and emits no textChanged.
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

QString QuantityEntryModel::priceLine() const { return Currency::format(m_price, m_symbol) + QStringLiteral(" per ") + unitWord(m_unit); }

QString QuantityEntryModel::message() const
{
    // An empty field shows nothing, since it has simply not been filled yet, and a valid amount
    // shows nothing either. Otherwise the reader's result picks the text, with the unit's own
    // message passed in.
    if (m_text.isEmpty() || parsed())
        return QString();
    return DecimalInput::readTyped(m_text, DecimalInput::quantity).message(validationMessage(m_unit));
}

// When nothing valid is typed the quantity is 0, so the total shows a formatted zero instead of
// going blank.
QString QuantityEntryModel::lineTotal() const
{
    // As the cart will show it: quantity × price on paper, rounded once (0.700 kg × 12.65 is 8.86).
    return Currency::format(PesewaShares::money(PesewaShares::rounded(PesewaShares::product(parsed().value_or(0), m_price))), m_symbol);
}

// A sheet opened with an initial quantity confirms as Update; one opened without it confirms as
// Add to Sale.
QString QuantityEntryModel::confirmTitle() const { return m_isUpdate ? QStringLiteral("Update") : QStringLiteral("Add to Sale"); }

QString QuantityEntryModel::confirmSymbol() const { return m_isUpdate ? QStringLiteral("checkmark") : QStringLiteral("plus"); }
