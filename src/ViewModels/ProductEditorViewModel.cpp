/*
 * Edits one Product in place for the editor screen and decides when each change is saved. Most
 * setters go through saveChange or runSave, which hand the write to the screen's onSave action and
 * then emit changed. SKU, barcode, category, supplier and reorder level are written without
 * saving, after noteTyping gives the screen a way to put them back. Text that cannot be taken is
 * held in m_refused with its message, and save() will not finish while any is held. The pickers
 * and the history read the lists the screen passes in through the set* methods, so those should be
 * set before the editor is shown.
 */
#include "ViewModels/ProductEditorViewModel.h"

#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Models/Supplier.h"
#include "Models/Tax.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/ProductCodes.h"
#include "Services/StaffService.h"
#include "Services/TaxSetup.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/LocaleNumber.h"
#include "Models/Quantity.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// The currency symbol passed to every Currency::format call in this file.
const QString kSymbol = QStringLiteral("₵");

// Plain == is false for two NaNs, so without this a NaN price compared with a NaN value would
// count as a change and trigger a save.
bool sameDouble(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

ProductEditorViewModel::ProductEditorViewModel(Product& product, ModelContext& context, Actions actions, QObject* parent)
    : QObject(parent), m_product(product), m_context(context), m_actions(std::move(actions)), m_committedSku(product.sku()),
      m_committedBarcode(product.barcode())
{
}

// With no onSave action the change runs directly, nothing is saved and the result is true. changed
// is emitted even after a failed save, so the controls show the undone value.
bool ProductEditorViewModel::runSave(const std::function<void()>& change)
{
    bool ok = true;
    if (m_actions.onSave) {
        ok = m_actions.onSave(change);
    } else if (change) {
        change();
    }
    emit changed();
    return ok;
}

void ProductEditorViewModel::saveChange(bool changedSomething, const std::function<void()>& write)
{
    // Choosing what is already stored, such as the current type again, saves nothing and emits no
    // changed.
    if (!changedSomething)
        return;
    runSave(write);
}

void ProductEditorViewModel::noteTyping()
{
    // The screen gets a callable rather than the restore function itself, so the snapshot is taken
    // when the screen calls it, before this field is written.
    if (m_actions.onTyping)
        m_actions.onTyping([this] { return keepWaitingFields(); });
}

std::function<void()> ProductEditorViewModel::keepWaitingFields()
{
    // Everything is captured by value now, so the closure restores these values however the fields
    // change later.
    Product* product = &m_product;
    // QPointer becomes null when the editor is destroyed, which lets the closure run after the
    // editor is gone.
    const QPointer<ProductEditorViewModel> self(this);
    const QString sku = product->sku();
    const QString barcode = product->barcode();
    Category* category = product->category();
    const QString supplier = product->supplier();
    const double reorderLevel = product->reorderLevel();
    return [product, self, sku, barcode, category, supplier, reorderLevel] {
        product->setSku(sku);
        product->setBarcode(barcode);
        // A category deleted since the snapshot is not put back: the product gets no category
        // instead.
        product->setCategory(category && !category->isDeleted() ? category : nullptr);
        product->setSupplier(supplier);
        product->setReorderLevel(reorderLevel);
        // A code refused later goes back to what the store holds, not to what was put back.
        if (self) {
            self->m_committedSku = sku;
            self->m_committedBarcode = barcode;
        }
    };
}

// Identity

const std::vector<ProductType>& ProductEditorViewModel::typeChoices()
{
    // The order of allCases is the order in which the picker lists the types.
    return Enums::allCases<ProductType>();
}

QString ProductEditorViewModel::typeTitle(ProductType type)
{
    return ProductTypes::title(type);
}

ProductType ProductEditorViewModel::productType() const
{
    return m_product.productType();
}

void ProductEditorViewModel::setProductType(ProductType type)
{
    const QString raw = Enums::rawValue(type);
    // The raw texts are compared, so stored text that names no case still counts as a change when
    // any type is picked.
    saveChange(raw != m_product.productTypeRaw(), [this, raw] { m_product.setProductTypeRaw(raw); });
    // A field no longer shown (the reorder level of what holds no stock, the commission of what
    // is no service) has nothing left to correct, so what it refused no longer waits.
    const bool hidReorder = !m_product.tracksStock() && m_refused.take({reorderLevelField});
    const bool hidCommission = !showsStaffSection() && m_refused.take({commissionField});
    // saveChange has already emitted changed before the refusals were dropped, so a second signal
    // lets the controls clear the messages.
    if (hidReorder || hidCommission)
        emit changed();
}

void ProductEditorViewModel::setName(const QString& name)
{
    saveChange(name != m_product.name(), [this, name] { m_product.setName(name); });
}

void ProductEditorViewModel::setSku(const QString& sku)
{
    noteTyping();
    // otherWithSku looks for another product with this code, leaving out this one. On a clash the
    // record goes back to the committed SKU, and the typed text and a message naming the owner are
    // held instead.
    if (const Product* owner = ProductCodes::otherWithSku(m_context, sku, &m_product)) {
        m_product.setSku(m_committedSku);
        m_refused.refuse({skuField}, sku, QStringLiteral("The SKU %1 already belongs to \u201C%2\u201D.").arg(sku.trimmed(), owner->name()));
        emit changed();
        return;
    }
    // A free code is written without saving, so changed is emitted only when a message has to
    // disappear.
    const bool hadMessage = m_refused.take({skuField});
    m_product.setSku(sku);
    if (hadMessage)
        emit changed();
}

void ProductEditorViewModel::setBarcode(const QString& barcode)
{
    noteTyping();
    if (const Product* owner = ProductCodes::otherWithBarcode(m_context, barcode, &m_product)) {
        m_product.setBarcode(m_committedBarcode);
        m_refused.refuse({barcodeField}, barcode,
                         QStringLiteral("The barcode %1 already belongs to \u201C%2\u201D.").arg(barcode.trimmed(), owner->name()));
        emit changed();
        return;
    }
    const bool hadMessage = m_refused.take({barcodeField});
    m_product.setBarcode(barcode);
    if (hadMessage)
        emit changed();
}

void ProductEditorViewModel::commitCodes()
{
    // A code that is still refused is not committed, so the next refusal goes back to the last
    // code that was taken.
    if (!m_refused.holds({skuField}))
        m_committedSku = m_product.sku();
    if (!m_refused.holds({barcodeField}))
        m_committedBarcode = m_product.barcode();
}

QString ProductEditorViewModel::skuText() const
{
    return m_refused.text({skuField}, m_product.sku());
}

QString ProductEditorViewModel::barcodeText() const
{
    return m_refused.text({barcodeField}, m_product.barcode());
}

QStringList ProductEditorViewModel::categoryChoices() const
{
    // Index 0 is "None", so category i of m_categories is at i + 1 in the picker.
    QStringList out{QStringLiteral("None")};
    for (const Category* c : m_categories)
        out << c->name();
    return out;
}

int ProductEditorViewModel::selectedCategoryIndex() const
{
    const Category* current = m_product.category();
    if (!current)
        return 0;
    // Categories are matched by id, not by pointer. The result is -1 when the product's category
    // is not in the list.
    for (std::size_t i = 0; i < m_categories.size(); ++i)
        if (m_categories[i]->id() == current->id())
            return int(i) + 1;
    return -1;
}

void ProductEditorViewModel::chooseCategory(int index)
{
    noteTyping();
    // Index 0 or below clears the category; an index past the list changes nothing.
    if (index <= 0) {
        m_product.setCategory(nullptr);
    } else if (std::size_t(index) <= m_categories.size()) {
        // The first category with the chosen id, as the picker identifies entries by id.
        const QUuid id = m_categories[std::size_t(index) - 1]->id();
        auto it = std::find_if(m_categories.begin(), m_categories.end(), [&](Category* c) { return c->id() == id; });
        // find_if always finds a match, since the entry at index - 1 has that id itself.
        m_product.setCategory(*it);
    }
}

QStringList ProductEditorViewModel::supplierChoices() const
{
    QStringList out{QStringLiteral("None")};
    for (const Supplier* s : m_suppliers)
        out << s->name();
    return out;
}

int ProductEditorViewModel::selectedSupplierIndex() const
{
    // The supplier is stored as a name, with empty meaning none, so a stored name that no listed
    // supplier has gives -1.
    if (m_product.supplier().isEmpty())
        return 0;
    for (std::size_t i = 0; i < m_suppliers.size(); ++i)
        if (m_suppliers[i]->name() == m_product.supplier())
            return int(i) + 1;
    return -1;
}

void ProductEditorViewModel::chooseSupplier(int index)
{
    noteTyping();
    // Index 0 writes an empty name; a negative index or one past the list changes nothing.
    if (index == 0)
        m_product.setSupplier(QStringLiteral(""));
    else if (index > 0 && std::size_t(index) <= m_suppliers.size())
        m_product.setSupplier(m_suppliers[std::size_t(index) - 1]->name());
}

void ProductEditorViewModel::setActive(bool active)
{
    saveChange(active != m_product.isActive(), [this, active] { m_product.setIsActive(active); });
}

// Pricing

const std::vector<SellingUnit>& ProductEditorViewModel::unitChoices()
{
    return Enums::allCases<SellingUnit>();
}

QString ProductEditorViewModel::unitTitle(SellingUnit unit)
{
    switch (unit) {
    case SellingUnit::each: return QStringLiteral("Each (whole units)");
    case SellingUnit::kg: return QStringLiteral("Kilogram (kg)");
    case SellingUnit::g: return QStringLiteral("Gram (g)");
    case SellingUnit::litre: return QStringLiteral("Litre (L)");
    case SellingUnit::ml: return QStringLiteral("Millilitre (ml)");
    case SellingUnit::metre: return QStringLiteral("Metre (m)");
    case SellingUnit::hour: return QStringLiteral("Hour (hr)");
    }
    // Reached only for a value outside the listed cases, which gets an empty title.
    return QString();
}

QString ProductEditorViewModel::soldByTooltip()
{
    return QStringLiteral("Kilogram, litre, metre and hour can be sold in fractions (1.5 kg); the till asks for the amount.");
}

SellingUnit ProductEditorViewModel::sellingUnit() const
{
    return m_product.sellingUnit();
}

void ProductEditorViewModel::setSellingUnit(SellingUnit unit)
{
    const QString raw = Enums::rawValue(unit);
    saveChange(raw != m_product.sellingUnitRaw(), [this, raw] { m_product.setSellingUnitRaw(raw); });
}

QString ProductEditorViewModel::priceTitle(const QString& base) const
{
    // A unit text that names no unit reads as pieces, which have no short text.
    const auto unit = Enums::fromRaw<SellingUnit>(m_product.sellingUnitRaw());
    // For example, with a short text "kg" this gives "Cost Price (per kg)".
    const QString shortText = unit ? SellingUnits::shortName(*unit) : QString();
    if (shortText.isEmpty())
        return base;
    return base + QStringLiteral(" (per ") + shortText + QLatin1Char(')');
}

QString ProductEditorViewModel::costPriceTitle() const
{
    return priceTitle(QStringLiteral("Cost Price"));
}

QString ProductEditorViewModel::sellingPriceTitle() const
{
    return priceTitle(QStringLiteral("Selling Price"));
}

QString ProductEditorViewModel::amountText(double amount) const
{
    return LocaleNumber::fixed(amount, 2, m_locale);
}

bool ProductEditorViewModel::commitCostPrice(const QString& text)
{
    // Costs are kept to four decimals: "4.333" is a cost where "." is the decimal mark.
    return commitPrice(costPriceField, text, DecimalInput::cost, QStringLiteral("Enter a cost price of 0 or more."));
}

bool ProductEditorViewModel::commitSellingPrice(const QString& text)
{
    return commitPrice(sellingPriceField, text, DecimalInput::money, QStringLiteral("Enter a selling price of 0 or more."));
}

bool ProductEditorViewModel::commitPrice(const QString& field, const QString& text, DecimalInput::Field kind, const QString& message)
{
    // readTyped gives an optional value, whether the text was blank, and a message that falls back
    // to the one passed in.
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, kind, m_locale);
    // A value that reads is passed on to setPrice, which can still refuse it for being negative.
    if (typed.value)
        setPrice(field, text, *typed.value);
    else {
        // Text that is no price keeps the one stored and stays to be corrected; an emptied field
        // shows the stored price again.
        if (typed.isBlank())
            m_refused.take({field});
        else
            m_refused.refuse({field}, text, typed.message(message));
        emit changed();
    }
    return typed.value.has_value();
}

void ProductEditorViewModel::setCostPrice(double value)
{
    // The value is turned into two-decimal text so that a refused negative shows in the field as a
    // price would.
    setPrice(costPriceField, amountText(value), value);
}

void ProductEditorViewModel::setSellingPrice(double value)
{
    setPrice(sellingPriceField, amountText(value), value);
}

bool ProductEditorViewModel::setPrice(const QString& field, const QString& text, double value)
{
    const bool cost = field == costPriceField;
    // A negative price is held as refused and the record is left as it is.
    if (value < 0) {
        m_refused.refuse({field}, text, cost ? QStringLiteral("The cost price can't be negative.") : QStringLiteral("The selling price can't be negative."));
        emit changed();
        return false;
    }
    // The refusal is dropped before the comparison, so typing the stored price back clears the
    // message. For example, with 5 stored, "abc" refused and then "5" typed, changed is emitted
    // and nothing is saved.
    const bool hadMessage = m_refused.take({field});
    if (sameDouble(value, cost ? m_product.costPrice() : m_product.sellingPrice())) {
        if (hadMessage)
            emit changed();
        return true;
    }
    // runSave emits changed, so no separate signal is needed here.
    runSave([this, cost, value] {
        if (cost)
            m_product.setCostPrice(value);
        else
            m_product.setSellingPrice(value);
    });
    return true;
}

std::optional<QString> ProductEditorViewModel::refusedPriceText(const QString& field) const
{
    // nullopt tells "nothing refused" apart from a refused field whose text is empty.
    if (!m_refused.holds({field}))
        return std::nullopt;
    return m_refused.text({field}, QString());
}

void ProductEditorViewModel::setTaxable(bool taxable)
{
    // Turning tax on for a product with no group applies the default setup from the settings
    // instead of only setting the flag.
    if (taxable && !m_product.taxGroup()) {
        runSave([this] { TaxSetup::applyDefault(m_product, m_context, m_settings); });
        return;
    }
    runSave([this, taxable] {
        m_product.setIsTaxable(taxable);
        TaxSetup::sync(m_product);
    });
}

QStringList ProductEditorViewModel::taxChoices() const
{
    QStringList out;
    // With no group, the product's own rate comes first and each group moves down by one. For
    // example, with three groups the picker has four entries and index 2 is group 1.
    if (!m_product.taxGroup())
        out << QStringLiteral("Tax ") + Currency::percentText(m_product.taxRate());
    for (const TaxGroup* g : m_taxGroups)
        out << g->name() + QStringLiteral(" — ") + Currency::percentText(TaxSetup::totalRate(*g));
    return out;
}

int ProductEditorViewModel::selectedTaxChoice() const
{
    const TaxGroup* group = m_product.taxGroup();
    if (!group)
        return 0;
    for (std::size_t i = 0; i < m_taxGroups.size(); ++i)
        if (m_taxGroups[i] == group)
            return int(i);
    // With a group set there is no own-rate entry, so the group's index is the choice itself; -1
    // when the group is not listed.
    return -1;
}

void ProductEditorViewModel::chooseTaxChoice(int index)
{
    // The offset must match how taxChoices() built the list: one extra entry when the product has
    // no group.
    const int offset = m_product.taxGroup() ? 0 : 1;
    const int groupIndex = index - offset;
    if (groupIndex < 0 || std::size_t(groupIndex) >= m_taxGroups.size())
        return; // the product's own rate: no change
    // The group is looked up again by id, and find_if always finds a match because the entry at
    // groupIndex has that id.
    const QUuid id = m_taxGroups[std::size_t(groupIndex)]->id();
    auto it = std::find_if(m_taxGroups.begin(), m_taxGroups.end(), [&](TaxGroup* g) { return g->id() == id; });
    TaxGroup* chosen = *it;
    runSave([this, chosen] {
        m_product.setTaxGroup(chosen);
        TaxSetup::sync(m_product);
    });
}

QString ProductEditorViewModel::taxBreakdown() const
{
    const TaxGroup* group = m_product.taxGroup();
    if (!group)
        return QString();
    const auto taxes = group->sortedTaxes();
    // A group with a single tax shows nothing, since its total is just that tax.
    if (taxes.size() < 2)
        return QString();
    QStringList parts;
    // Gives "name (rate) + name (rate) = total", in sortedTaxes order.
    for (const Tax* t : taxes)
        parts << t->name() + QStringLiteral(" (") + Currency::percentText(t->rate()) + QLatin1Char(')');
    return parts.join(QStringLiteral(" + ")) + QStringLiteral(" = ") + Currency::percentText(TaxSetup::totalRate(*group));
}

QString ProductEditorViewModel::noTaxCaption()
{
    return QStringLiteral("No tax is charged on this item.");
}

QString ProductEditorViewModel::marginText() const
{
    return Currency::format(m_product.marginPerUnit(), kSymbol);
}

// Inventory

bool ProductEditorViewModel::tracksStock() const
{
    return m_product.tracksStock();
}

QString ProductEditorViewModel::stockOnHandText() const
{
    return Quantity::format(m_product.stockQuantity(), m_product.sellingUnit());
}

QString ProductEditorViewModel::reorderLevelText() const
{
    return m_refused.text({reorderLevelField}, LocaleNumber::upTo(m_product.reorderLevel(), 3, m_locale));
}

bool ProductEditorViewModel::commitReorderLevel(const QString& text)
{
    // Reorder level is a field that waits: a value that reads is written without saving, and
    // noteTyping runs only when it is about to be written.
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::quantity, m_locale);
    if (typed.value) {
        m_refused.take({reorderLevelField});
        noteTyping();
        m_product.setReorderLevel(*typed.value);
    } else {
        // Kept in the field to be corrected: going back to the stored level would drop it unseen.
        m_refused.refuse({reorderLevelField}, text, typed.message(QStringLiteral("Enter the reorder level as a number, like 5.")));
    }
    // changed is emitted both ways, because a refusal has to show its message and a written level
    // has to show its new text.
    emit changed();
    return typed.value.has_value();
}

QString ProductEditorViewModel::stockCaption()
{
    return QStringLiteral("Use Inventory to change stock quantity so a movement is recorded.");
}

QString ProductEditorViewModel::noStockText() const
{
    // Every type that is not a service gets the non-inventory text here.
    if (productType() == ProductType::service)
        return QStringLiteral("Services have no stock. They're always available to sell.");
    return QStringLiteral("Non-inventory items are sold without counting stock — no stock levels, low-stock alerts or stock value.");
}

QString ProductEditorViewModel::noStockSymbol() const
{
    return productType() == ProductType::service ? QStringLiteral("wrench.and.screwdriver.fill") : QStringLiteral("bag.fill");
}

QString ProductEditorViewModel::earlierStockCaption() const
{
    // Zero stock has nothing left uncounted, so there is no caption.
    if (m_product.stockQuantity() == 0)
        return QString();
    return Quantity::format(m_product.stockQuantity(), m_product.sellingUnit())
        + QStringLiteral(" recorded while this was an Inventory Item aren't counted now. Switch back to Inventory Item to track them again.");
}

// Staff & Commission

bool ProductEditorViewModel::showsStaffSection() const
{
    // This tests the raw stored text, so only the exact text "service" shows the section.
    return m_product.productTypeRaw() == QLatin1String("service");
}

void ProductEditorViewModel::setAskForStaff(bool ask)
{
    saveChange(ask != m_product.askForStaff(), [this, ask] { m_product.setAskForStaff(ask); });
}

QString ProductEditorViewModel::commissionText() const
{
    if (m_refused.holds({commissionField}))
        return m_refused.text({commissionField}, QString());
    // A product with no rate of its own shows an empty field.
    const auto rate = m_product.commissionRate();
    if (!rate)
        return QString();
    // The rate is stored as a fraction and shown as a percentage: 0.125 shows as 12.5.
    return LocaleNumber::upTo(*rate * 100, 2, m_locale);
}

bool ProductEditorViewModel::commitCommission(const QString& text)
{
    std::optional<double> rate;
    // Blank text leaves rate empty, so the save below clears the product's own rate.
    if (!text.trimmed().isEmpty()) {
        const DecimalInput::Typed percent = DecimalInput::readTyped(text, DecimalInput::percent, m_locale);
        if (!percent.value) {
            m_refused.refuse({commissionField}, text, percent.message(StaffService::commissionRateMessage()));
            emit changed();
            return false;
        }
        rate = StaffService::commissionRateOfPercent(*percent.value);
    }
    // A refusal for this field is dropped before the save, so the field shows the saved rate.
    m_refused.take({commissionField});
    runSave([this, rate] { m_product.setCommissionRate(rate); });
    return true;
}

QString ProductEditorViewModel::staffCaption()
{
    return QStringLiteral("With Ask Who Did It on, the till asks which staff member did this service (once you've added staff in Staff). "
                          "Leave the commission blank to use each staff member's own rate.");
}

// Refused values

QString ProductEditorViewModel::fieldTitle(const QString& field) const
{
    if (field == skuField)
        return skuTitle;
    if (field == barcodeField)
        return barcodeTitle;
    if (field == costPriceField)
        return costPriceTitle();
    if (field == sellingPriceField)
        return sellingPriceTitle();
    if (field == reorderLevelField)
        return reorderLevelTitle;
    if (field == commissionField)
        return commissionTitle;
    // A name that is not one of the fields is returned as it is.
    return field;
}

std::vector<EditsInPlace::Dropped> ProductEditorViewModel::dropRefused()
{
    std::vector<EditsInPlace::Dropped> dropped;
    // With nothing refused the list is empty and no signal is sent.
    if (m_refused.isEmpty())
        return dropped;
    // Named as the store knows it: a refused code never reached the product.
    QString record = EditsInPlace::recordTitle(showsStaffSection() ? QStringLiteral("service") : QStringLiteral("product"), m_product.name());
    // The SKU is added only when it is not blank, and trimmed. For example, "Rice" with SKU " R1 "
    // gets " (SKU R1)" after its record title.
    if (!m_product.sku().trimmed().isEmpty())
        record += QStringLiteral(" (SKU ") + m_product.sku().trimmed() + QLatin1Char(')');
    for (const RefusedEntries::Held& held : m_refused.held())
        dropped.push_back({record, fieldTitle(held.field.name), held.text, held.message});
    // Nothing needs undoing: a refused value never reached the record, so clearing the held
    // entries is enough.
    m_refused.clear();
    emit changed();
    return dropped;
}

// Cost history

std::vector<ProductEditorViewModel::CostHistoryRow> ProductEditorViewModel::costHistoryRows() const
{
    std::vector<CostHistoryRow> rows;
    // Only the first five entries are shown, in the order the screen passed them in.
    const std::size_t n = std::min<std::size_t>(5, m_costHistory.size());
    for (std::size_t i = 0; i < n; ++i) {
        const InventoryMovement& m = *m_costHistory[i];
        CostHistoryRow row;
        // A movement with a unit cost is shown as a delivery; otherwise its reason is used, or
        // "Cost edited" when the reason is empty.
        if (m.unitCost())
            row.title = QStringLiteral("Delivery ") + Quantity::format(m.quantityChange(), m_product.sellingUnit()) + QStringLiteral(" at ")
                + Currency::format(*m.unitCost(), kSymbol);
        else
            row.title = m.reason().isEmpty() ? QStringLiteral("Cost edited") : m.reason();
        row.detail = DateHelpers::abbreviatedDateTime(m.timestamp(), m_locale);
        if (const User* by = m.performedBy())
            row.detail += QStringLiteral(" · ") + by->name();
        // A missing cost before or after shows as zero.
        row.change = Currency::format(m.costBefore().value_or(0), kSymbol) + QStringLiteral(" → ")
            + Currency::format(m.costAfter().value_or(0), kSymbol);
        rows.push_back(row);
    }
    return rows;
}

QString ProductEditorViewModel::costHistoryFooter() const
{
    // The footer appears only when entries are hidden, that is, with six or more.
    if (m_costHistory.size() <= 5)
        return QString();
    return QStringLiteral("Latest 5 of ") + QString::number(qulonglong(m_costHistory.size()))
        + QStringLiteral(". Reports → Cost Changes shows them all.");
}

QString ProductEditorViewModel::emptyCostHistoryCaption() const
{
    if (m_product.tracksStock())
        return QStringLiteral("No cost changes yet. Stock In with the delivery's unit cost updates the cost price to the weighted average.");
    return QStringLiteral("No cost changes yet. Edits to Cost Price are recorded here.");
}

// Actions

void ProductEditorViewModel::save()
{
    // A refused value still in its field would be lost silently if the editor closed.
    if (!refusedMessage().isEmpty()) {
        emit changed();
        return;
    }
    // runSave gets an empty change, so onSave only stamps and saves; onDone runs only when that
    // worked.
    if (runSave({}) && m_actions.onDone)
        m_actions.onDone();
}

bool ProductEditorViewModel::saveTyped()
{
    // With no onSaveTyped action this counts as success; on a failure changed lets the controls
    // show the values put back.
    if (!m_actions.onSaveTyped || m_actions.onSaveTyped())
        return true;
    emit changed();
    return false;
}

QString ProductEditorViewModel::deleteConfirmationMessage() const
{
    const QString name = m_product.name().trimmed();
    // A blank or spaces-only name is shown as "This product".
    const QString what = name.isEmpty() ? QStringLiteral("This product") : QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
    return what + QStringLiteral(" will be deleted. This cannot be undone. Past sales keep their own snapshot of this product's name and price.");
}

void ProductEditorViewModel::confirmDelete()
{
    if (m_actions.onDelete)
        m_actions.onDelete();
}

void ProductEditorViewModel::categoryCreated(Category* category)
{
    // A new category is saved at once through runSave, unlike a category picked with
    // chooseCategory, which waits.
    runSave([this, category] { m_product.setCategory(category); });
}

void ProductEditorViewModel::supplierCreated(Supplier* supplier)
{
    // A null supplier saves an empty name, which clears the supplier.
    const QString name = supplier ? supplier->name() : QString();
    runSave([this, name] { m_product.setSupplier(name); });
}
