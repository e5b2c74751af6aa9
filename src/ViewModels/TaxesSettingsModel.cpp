/*
 * Backs the tax editor by reading taxes and groups from the model context, turning them into
 * display texts, and sending every edit through write(). Typed name or rate text that fails its
 * rule is held with refuseTyped under a key made of taxNameField or taxRateField plus the tax's
 * id. takeTyped drops that text once the field is accepted. Rate, compound and tick changes call
 * TaxSetup::syncAll inside the same write as the edit. Deleting takes two steps: a request stores
 * only an id, and confirm looks the record up again, acts, and then clears the request.
 */
#include "ViewModels/TaxesSettingsModel.h"

#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Models/Tax.h"
#include "Persistence/ModelContext.h"
#include "Services/TaxSetup.h"
#include "Utilities/Currency.h"
#include "Utilities/LocaleNumber.h"

#include <algorithm>
#include <cmath>

namespace {

// A rate of -100 % or less would make a tax-inclusive price divide by zero or turn negative.
constexpr double kMaxRatePercent = 1000;
constexpr double kMinRatePercent = -100;

} // namespace

TaxesSettingsModel::TaxesSettingsModel(ModelContext& context, AppSettings& settings, QObject* parent)
    : SettingsSectionModel(context, settings,
                           {Tax::entityDescriptor().name, TaxGroup::entityDescriptor().name, Product::entityDescriptor().name}, parent)
{
}

QString TaxesSettingsModel::nameMessage() { return QStringLiteral("A tax name can't contain \"|\" or a line break."); }

QString TaxesSettingsModel::rateMessage() { return QStringLiteral("Enter a tax rate from 0 to 1000%."); }

void TaxesSettingsModel::appear()
{
    // This runs on every appearance, inside write() like any other edit.
    write([this] { TaxSetup::ensure(context(), &settings()); });
}

bool TaxesSettingsModel::leave()
{
    // Refused fields whose tax no longer exists are dropped one by one. The loop stops at the
    // first that belongs to a listed tax, so the base leave() still sees it. This relies on
    // takeTypedOf removing every refused field of that record, or refusedField() would return the
    // same field forever.
    const std::vector<Tax*> shown = taxes();
    while (const auto refused = refusedField()) {
        if (std::any_of(shown.begin(), shown.end(), [&refused](const Tax* t) { return t->id() == refused->record; }))
            break;
        takeTypedOf(refused->record);
    }
    return SettingsSectionModel::leave();
}

std::vector<Tax*> TaxesSettingsModel::taxes() const
{
    std::vector<Tax*> list = context().fetch<Tax>();
    // The sort is stable, so taxes that taxOrderBefore ranks equal keep the order fetch returned
    // them in.
    std::stable_sort(list.begin(), list.end(), [](const Tax* a, const Tax* b) { return taxOrderBefore(a, b); });
    return list;
}

std::vector<TaxGroup*> TaxesSettingsModel::groups() const { return TaxSetup::groups(context()); }

TaxGroup* TaxesSettingsModel::defaultGroup() const { return TaxSetup::defaultGroup(context(), &settings()); }

QString TaxesSettingsModel::totalText(const TaxGroup& group) { return Currency::percentText(TaxSetup::totalRate(group)); }

int TaxesSettingsModel::productCount(const TaxGroup& group) { return int(group.products().size()); }

QString TaxesSettingsModel::productCountText(const TaxGroup& group)
{
    return QStringLiteral("· %1 product(s)").arg(productCount(group));
}

// Rates are stored as fractions, so 0.025 shows as "2.5" with at most four decimals.
QString TaxesSettingsModel::rateText(const Tax& tax, const QLocale& locale) { return LocaleNumber::upTo(tax.rate() * 100, 4, locale); }

QString TaxesSettingsModel::compoundTitle(bool isCompound)
{
    return isCompound ? QStringLiteral("On Price + other taxes") : QStringLiteral("Charged on Price");
}

QString TaxesSettingsModel::defaultChoiceTitle(const TaxGroup& group) { return group.name() + QStringLiteral(" — ") + totalText(group); }

bool TaxesSettingsModel::isTicked(const TaxGroup& group, const Tax& tax)
{
    // Taxes are matched by id, not by pointer, so another object for the same record still counts
    // as ticked.
    for (const Tax* t : group.taxes())
        if (t->id() == tax.id())
            return true;
    return false;
}

std::vector<TaxGroup*> TaxesSettingsModel::moveTargets(const TaxGroup& group) const
{
    std::vector<TaxGroup*> out;
    // Only the group itself is left out (by pointer), and the order of groups() is kept.
    for (TaxGroup* g : groups())
        if (g != &group)
            out.push_back(g);
    return out;
}

// When there is no default group at all, every group counts as deletable.
bool TaxesSettingsModel::canDelete(const TaxGroup& group) const { return defaultGroup() != &group; }

QString TaxesSettingsModel::deleteHelp(const TaxGroup& group) const
{
    return canDelete(group) ? QStringLiteral("Delete this group") : QStringLiteral("The default group can't be deleted.");
}

void TaxesSettingsModel::addTax()
{
    // top starts at 0, so the first tax gets sort order 1. With orders 1 and 3 the new tax gets 4.
    // It starts with rate 0, is not compound and is in no group, so nothing needs syncing.
    qint64 top = 0;
    for (const Tax* t : context().fetch<Tax>())
        top = std::max(top, t->sortOrder());
    write([&] { context().create<Tax>(QStringLiteral("New Tax"), 0.0, false, top + 1); });
}

void TaxesSettingsModel::addGroup()
{
    qint64 top = 0;
    // Sort orders work as in addTax; the new group starts with no taxes ticked.
    for (const TaxGroup* g : context().fetch<TaxGroup>())
        top = std::max(top, g->sortOrder());
    write([&] { context().create<TaxGroup>(QStringLiteral("New Tax Group"), std::vector<Tax*>{}, top + 1); });
}

// This shows the refused text while one is held for this tax's name, else the stored name.
QString TaxesSettingsModel::taxNameText(const Tax& tax) const { return typedText({taxNameField, tax.id()}, tax.name()); }

QString TaxesSettingsModel::taxRateFieldText(const Tax& tax, const QLocale& locale) const
{
    return typedText({taxRateField, tax.id()}, rateText(tax, locale));
}

void TaxesSettingsModel::setTaxName(Tax& tax, const QString& name)
{
    const RefusedField field{taxNameField, tax.id()};
    // A refused name leaves the stored name untouched and keeps the typed text with its message.
    if (name.contains(QLatin1Char('|')) || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'))) {
        refuseTyped(field, name, nameMessage());
        return;
    }
    // The refused text is dropped before the equality check, so retyping the stored name still
    // clears the field's error.
    takeTyped(field);
    if (name == tax.name())
        return;
    write([&] { tax.setName(name); });
}

void TaxesSettingsModel::setTaxRatePercent(Tax& tax, double percent)
{
    // No locale is passed here, so the refused text on this path is the number in the default
    // formatting.
    enterRate(tax, LocaleNumber::upTo(percent, 4), percent);
}

void TaxesSettingsModel::setTaxRateText(Tax& tax, const QString& text, const QLocale& locale)
{
    // "1,000" says to drop the separator rather than that the rate is out of bounds.
    const DecimalInput::Typed percent = readBounded(text, locale, kMinRatePercent, kMaxRatePercent);
    // message() is given rateMessage() as the field's own message; blank input is handled first
    // because it is not an error.
    if (percent.isBlank()) {
        // An emptied field shows the stored rate again.
        if (!takeTyped({taxRateField, tax.id()}))
            emit changed();
        return;
    }
    // No value means the text did not read as a number within the bounds.
    if (!percent.value) {
        refuseTyped({taxRateField, tax.id()}, text, percent.message(rateMessage()));
        return;
    }
    enterRate(tax, text, *percent.value);
}

void TaxesSettingsModel::enterRate(Tax& tax, const QString& text, double percent)
{
    const RefusedField field{taxRateField, tax.id()};
    // This check also covers setTaxRatePercent, which skips readBounded. NaN and infinities are
    // refused here.
    if (!std::isfinite(percent) || percent <= kMinRatePercent || percent > kMaxRatePercent) {
        refuseTyped(field, text, rateMessage());
        return;
    }
    takeTyped(field);
    // Negative rates above -100 are stored as 0: -5 becomes 0.0, while 12.5 becomes 0.125.
    const double rate = percent < 0 ? 0.0 : percent / 100;
    write([&] {
        tax.setRate(rate);
        // The sync runs in the same write as the rate change, so products' stored rates follow it.
        TaxSetup::syncAll(context());
    });
}

void TaxesSettingsModel::setCompound(Tax& tax, bool isCompound)
{
    // An unchanged flag skips both the write and the sync.
    if (tax.isCompound() == isCompound)
        return;
    write([&] {
        tax.setIsCompound(isCompound);
        TaxSetup::syncAll(context());
    });
}

void TaxesSettingsModel::setTicked(TaxGroup& group, Tax& tax, bool ticked)
{
    if (isTicked(group, tax) == ticked)
        return;
    write([&] {
        if (ticked) {
            group.addTax(&tax);
        } else {
            // The loop runs over a copy because removeTax changes the list. Every entry with this
            // id goes, including duplicates.
            for (Tax* t : group.taxes().toVector())
                if (t->id() == tax.id())
                    group.removeTax(t);
        }
        TaxSetup::syncAll(context());
    });
}

void TaxesSettingsModel::setGroupName(TaxGroup& group, const QString& name)
{
    // Unlike tax names, group names are not checked, and no sync follows because a name does not
    // change any rate.
    if (name == group.name())
        return;
    write([&] { group.setName(name); });
}

void TaxesSettingsModel::moveProducts(TaxGroup& from, TaxGroup& to)
{
    int moved = 0;
    // The message is set only when the write succeeds. It stays until the next successful move.
    if (write([&] { moved = TaxSetup::moveProducts(from, to, context()); })) {
        m_message = QStringLiteral("Moved %1 product(s) to %2.").arg(moved).arg(to.name());
        emit changed();
    }
}

void TaxesSettingsModel::setDefaultGroup(const TaxGroup& group)
{
    const std::optional<QUuid> id = group.id();
    // The group id is passed as an optional to writeField together with the settings getter and
    // setter.
    writeField(&AppSettings::defaultTaxGroupID, &AppSettings::setDefaultTaxGroupID, id);
}

// Deleting a tax

void TaxesSettingsModel::requestDeleteTax(const Tax& tax)
{
    // Only the id is kept; taxToDelete fetches again, so a tax deleted in the meantime makes
    // confirm do nothing.
    m_taxToDelete = tax.id();
    emit changed();
}

Tax* TaxesSettingsModel::taxToDelete() const
{
    // A null id means no delete is pending.
    if (m_taxToDelete.isNull())
        return nullptr;
    for (Tax* t : context().fetch<Tax>())
        if (t->id() == m_taxToDelete)
            return t;
    return nullptr;
}

QString TaxesSettingsModel::deleteTaxTitle() const
{
    const Tax* tax = taxToDelete();
    // "Delete VAT?" for a tax named VAT, or "Delete tax?" once the record is gone.
    return QStringLiteral("Delete ") + (tax ? tax->name() : QStringLiteral("tax")) + QLatin1Char('?');
}

QString TaxesSettingsModel::deleteTaxMessage() const
{
    return QStringLiteral("It comes out of every tax group, so products in those groups are charged less from now on. Past sales "
                          "keep the tax they were charged.");
}

void TaxesSettingsModel::confirmDeleteTax()
{
    if (Tax* tax = taxToDelete()) {
        // The id is read before the write, so takeTypedOf does not reach through the tax after
        // deleteTax has run.
        const QUuid id = tax->id();
        // A deleted tax's row has nothing left to correct.
        if (write([&] { TaxSetup::deleteTax(*tax, context()); }))
            takeTypedOf(id);
    }
    // The request is cleared even when no tax was found or the write failed.
    cancelDeleteTax();
}

void TaxesSettingsModel::cancelDeleteTax()
{
    m_taxToDelete = QUuid();
    emit changed();
}

// Deleting a group

void TaxesSettingsModel::requestDeleteGroup(const TaxGroup& group)
{
    m_groupToDelete = group.id();
    emit changed();
}

TaxGroup* TaxesSettingsModel::groupToDelete() const
{
    if (m_groupToDelete.isNull())
        return nullptr;
    for (TaxGroup* g : context().fetch<TaxGroup>())
        if (g->id() == m_groupToDelete)
            return g;
    return nullptr;
}

QString TaxesSettingsModel::deleteGroupTitle() const
{
    const TaxGroup* group = groupToDelete();
    return QStringLiteral("Delete ") + (group ? group->name() : QStringLiteral("group")) + QLatin1Char('?');
}

QString TaxesSettingsModel::deleteGroupMessage() const
{
    const TaxGroup* group = groupToDelete();
    // The message counts 0 products when the group is already gone.
    const TaxGroup* fallback = defaultGroup();
    return QStringLiteral("Its ") + QString::number(group ? productCount(*group) : 0) + QStringLiteral(" product(s) move to ")
        + (fallback ? fallback->name() : QStringLiteral("the default group")) + QStringLiteral(". Past sales keep the tax they were charged.");
}

void TaxesSettingsModel::confirmDeleteGroup()
{
    TaxGroup* group = groupToDelete();
    TaxGroup* fallback = defaultGroup();
    // The default group is never removed here, even if it was requested; the request is still
    // cleared.
    if (group && fallback && fallback->id() != group->id()) {
        write([&] {
            // The products are moved before the group is removed, in the same write.
            TaxSetup::moveProducts(*group, *fallback, context());
            context().remove(group);
        });
    }
    cancelDeleteGroup();
}

void TaxesSettingsModel::cancelDeleteGroup()
{
    m_groupToDelete = QUuid();
    emit changed();
}

QString TaxesSettingsModel::fieldTitle(const RefusedField& field) const
{
    if (field.name == taxNameField)
        return taxNameTitle;
    if (field.name == taxRateField)
        return taxRateTitle;
    return SettingsSectionModel::fieldTitle(field);
}

QString TaxesSettingsModel::recordTitle(const RefusedField& field) const
{
    // A tax that can no longer be found gives a title with an empty name.
    for (const Tax* tax : context().fetch<Tax>())
        if (tax->id() == field.record)
            return EditsInPlace::recordTitle(QStringLiteral("tax"), tax->name());
    return EditsInPlace::recordTitle(QStringLiteral("tax"), QString());
}
