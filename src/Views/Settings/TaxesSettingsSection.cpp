/*
 * Edits the model's taxes and tax groups: one widget row per tax and one block per group, kept in
 * hashes by UUID. refresh reconciles those widgets with the model's current lists. It reuses each
 * row and block whose id is still there, deletes those whose id is gone, and reorders the rest to
 * the model's order, so a field being typed in is never replaced. Every handler captures ids
 * rather than pointers and looks the tax or group up again when it fires. m_refreshing is true
 * while refresh sets controls, so handlers that would echo those changes back to the model ignore
 * them.
 */
#include "Views/Settings/TaxesSettingsSection.h"

#include "Components/MessageLabel.h"
#include "Components/MnemonicText.h"
#include "Components/PickerWidth.h"
#include "Components/QuestionFirst.h"
#include "Components/RefusedFieldFocus.h"
#include "Components/SymbolIcons.h"
#include "Models/FieldLengths.h"
#include "Models/Tax.h"
#include "Services/PlatformServices.h"
#include "Utilities/Palette.h"
#include "ViewModels/TaxesSettingsModel.h"
#include "Views/Settings/SettingsWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

// Holds the widgets of one tax row. The widgets belong to row->widget through Qt parenting;
// refresh frees the struct itself when its tax disappears.
struct TaxesSettingsSection::TaxRow {
    QWidget* widget = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* rate = nullptr;
    QComboBox* mode = nullptr;
    MessageLabel* message = nullptr;
};

// tickIds and tickTitles record which taxes the current ticks were built for, so fillGroupBlock
// can tell when the ticks must be remade.
struct TaxesSettingsSection::GroupBlock {
    QWidget* widget = nullptr;
    QLineEdit* name = nullptr;
    QLabel* total = nullptr;
    QLabel* count = nullptr;
    QPushButton* move = nullptr;
    QToolButton* remove = nullptr;
    QWidget* ticks = nullptr;
    QList<QUuid> tickIds;
    QStringList tickTitles;
};

namespace {

QToolButton* trashButton(QWidget* parent, const QString& objectName)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(SymbolIcons::icon(QStringLiteral("trash"), Palette::error()));
    b->setAutoRaise(true);
    return b;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Puts the widgets into the layout in this order, moving only what stands elsewhere.
void arrange(QVBoxLayout* layout, const QList<QWidget*>& wanted)
{
    // For layout [A, B, C] and wanted [B, C]: at 0, B is moved before A, giving [B, A, C]; at 1, C
    // is moved before A, giving [B, C, A]. Widgets not in `wanted` end up after them, and a widget
    // not yet in the layout is simply inserted.
    for (int i = 0; i < wanted.size(); ++i) {
        QLayoutItem* at = layout->itemAt(i);
        if (at && at->widget() == wanted[i])
            continue;
        layout->removeWidget(wanted[i]);
        layout->insertWidget(i, wanted[i]);
    }
}

void setTextKeepingTyping(QLineEdit* edit, const QString& text)
{
    // setText would move the cursor to the end and clear the undo history and modified flag, so it
    // runs only when the text really differs.
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

TaxesSettingsSection::TaxesSettingsSection(TaxesSettingsModel& model, MessagePresenter* presenter, QWidget* parent)
    : QWidget(parent), m_model(model), m_presenter(presenter)
{
    setObjectName(QStringLiteral("taxesSettingsSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("Taxes"), this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);

    column->addWidget(heading(QStringLiteral("Taxes and levies"), box));
    auto* taxRows = new QWidget(box);
    m_taxRows = new QVBoxLayout(taxRows);
    m_taxRows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(taxRows);
    auto* addTax = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("Add Tax"), box);
    addTax->setObjectName(QStringLiteral("addTaxButton"));
    column->addWidget(addTax, 0, Qt::AlignLeft);
    // The help text names the two choices in each row's mode picker.
    column->addWidget(SettingsWidgets::helpText(QStringLiteral("**Charged on Price** is how Ghana's VAT, NHIL and GETFund work now: each on the "
                                                               "tax-exclusive value. **Price + other taxes** charges a tax on top of the "
                                                               "group's other taxes."),
                                                box));

    column->addSpacing(8);
    column->addWidget(heading(QStringLiteral("Tax groups"), box));
    auto* groupBlocks = new QWidget(box);
    m_groupBlocks = new QVBoxLayout(groupBlocks);
    m_groupBlocks->setContentsMargins(0, 0, 0, 0);
    m_groupBlocks->setSpacing(10);
    column->addWidget(groupBlocks);
    auto* addGroup = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("Add Tax Group"), box);
    addGroup->setObjectName(QStringLiteral("addTaxGroupButton"));
    column->addWidget(addGroup, 0, Qt::AlignLeft);

    auto* defaultRow = new QHBoxLayout;
    defaultRow->addWidget(new QLabel(QStringLiteral("Default for New Products"), box));
    m_defaultGroup = new QComboBox(box);
    m_defaultGroup->setObjectName(QStringLiteral("defaultTaxGroupPicker"));
    defaultRow->addWidget(m_defaultGroup, 1);
    column->addLayout(defaultRow);
    column->addWidget(SettingsWidgets::helpText(QStringLiteral("A product is charged every tax ticked in its group. Items with no tax at all "
                                                               "have **Taxable** turned off in Products."),
                                                box));

    // Both keep their room, so nothing moves as they come and go.
    m_result = SettingsWidgets::resultLine(box, QStringLiteral("taxesResultMessage"), 1);
    m_result->setColour(Palette::success());
    column->addWidget(m_result);
    m_error = new MessageLabel(box);
    m_error->setObjectName(QStringLiteral("taxesMessage"));
    m_error->holdLines(2);
    column->addWidget(m_error);

    connect(addTax, &QPushButton::clicked, this, [this] { m_model.addTax(); });
    connect(addGroup, &QPushButton::clicked, this, [this] { m_model.addGroup(); });
    // activated fires only on a user's choice, not when refresh sets the index, and the group is
    // found by the id stored as the entry's data.
    connect(m_defaultGroup, &QComboBox::activated, this, [this](int index) {
        if (TaxGroup* g = groupWithId(m_defaultGroup->itemData(index).toUuid()))
            m_model.setDefaultGroup(*g);
    });
    connect(&m_model, &SettingsSectionModel::changed, this, &TaxesSettingsSection::refresh);
    // Only a refusal tied to a tax row gets focus: the name field when the refused field is the
    // name, otherwise the rate field.
    connect(&m_model, &SettingsSectionModel::leaveRefused, this, [this] {
        const auto refused = m_model.refusedField();
        TaxRow* row = refused ? m_taxRowsById.value(refused->record) : nullptr;
        if (row)
            RefusedFieldFocus::give(refused->name == TaxesSettingsModel::taxNameField ? row->name : row->rate);
    });
    // Builds the first rows and blocks from the model right away.
    refresh();
}

// Linear search over the model's current taxes; null once the tax is gone, and every handler then
// does nothing.
Tax* TaxesSettingsSection::taxWithId(const QUuid& id) const
{
    for (Tax* t : m_model.taxes())
        if (t->id() == id)
            return t;
    return nullptr;
}

TaxGroup* TaxesSettingsSection::groupWithId(const QUuid& id) const
{
    for (TaxGroup* g : m_model.groups())
        if (g->id() == id)
            return g;
    return nullptr;
}

// Returns the existing row for the tax's id if there is one, so refresh keeps the same widgets. A
// new row is parented to the rows' container but added to the layout later by arrange.
TaxesSettingsSection::TaxRow* TaxesSettingsSection::taxRow(Tax* tax)
{
    const QUuid id = tax->id();
    if (TaxRow* row = m_taxRowsById.value(id))
        return row;
    auto* row = new TaxRow;
    row->widget = new QWidget(m_taxRows->parentWidget());
    row->widget->setObjectName(QStringLiteral("taxRow"));
    auto* h = new QHBoxLayout(row->widget);
    h->setContentsMargins(0, 0, 0, 0);
    row->name = new QLineEdit(row->widget);
    row->name->setObjectName(QStringLiteral("taxNameField"));
    row->name->setPlaceholderText(TaxesSettingsModel::taxNameTitle);
    row->name->setFixedWidth(160);
    row->rate = new QLineEdit(row->widget);
    row->rate->setObjectName(QStringLiteral("taxRateField"));
    row->rate->setPlaceholderText(TaxesSettingsModel::taxRateTitle);
    row->rate->setFixedWidth(60);
    row->rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->mode = new QComboBox(row->widget);
    row->mode->setObjectName(QStringLiteral("taxModePicker"));
    row->mode->addItem(TaxesSettingsModel::compoundTitle(false));
    // Index 0 means charged on the price and index 1 compound; the mode handler and refresh rely
    // on this order.
    row->mode->addItem(TaxesSettingsModel::compoundTitle(true));
    row->mode->setFixedWidth(190);
    QToolButton* remove = trashButton(row->widget, QStringLiteral("deleteTaxButton"));
    remove->setToolTip(QStringLiteral("Delete this tax"));
    // A refusal of what was typed into the row stands beside it, in room the row always keeps.
    row->message = SettingsWidgets::resultLine(row->widget, QStringLiteral("taxRowMessage"), MessageLabel::fieldLines);
    row->message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->addWidget(row->name);
    h->addWidget(row->rate);
    h->addWidget(new QLabel(QStringLiteral("%"), row->widget));
    h->addWidget(row->mode);
    h->addWidget(row->message, 1);
    h->addWidget(remove);

    // textEdited fires for typing only, not for refresh's setText, so every keystroke goes to the
    // model without echo.
    connect(row->name, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        // The model says changed when the name is written, refused or taken back; that redraws.
        if (Tax* t = taxWithId(id))
            m_model.setTaxName(*t, text);
    });
    QLineEdit* rate = row->rate;
    // The rate goes to the model only when editing ends and the user actually changed the text.
    // The m_refreshing check ignores an editingFinished that arrives while refresh is setting
    // controls.
    connect(rate, &QLineEdit::editingFinished, this, [this, id, rate] {
        if (m_refreshing || !rate->isModified())
            return;
        // The flag is cleared first, because refresh only rewrites a rate field that isn't marked
        // modified.
        rate->setModified(false);
        if (Tax* t = taxWithId(id))
            m_model.setTaxRateText(*t, rate->text());
        // Runs after the model call so the field shows the model's text for the rate now that it
        // is no longer marked modified.
        refresh();
    });
    connect(row->mode, &QComboBox::activated, this, [this, id](int index) {
        if (Tax* t = taxWithId(id))
            m_model.setCompound(*t, index == 1);
    });
    connect(remove, &QToolButton::clicked, this, [this, id] { askToDeleteTax(id); });
    m_taxRowsById.insert(id, row);
    return row;
}

// Like taxRow, returns the existing block for the id or builds a new one. The move menu and the
// ticks are filled later by fillGroupBlock.
TaxesSettingsSection::GroupBlock* TaxesSettingsSection::groupBlock(TaxGroup* group)
{
    const QUuid id = group->id();
    if (GroupBlock* block = m_groupBlocksById.value(id))
        return block;
    auto* block = new GroupBlock;
    block->widget = new QWidget(m_groupBlocks->parentWidget());
    block->widget->setObjectName(QStringLiteral("taxGroupBlock"));
    auto* v = new QVBoxLayout(block->widget);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(6);
    auto* first = new QHBoxLayout;
    block->name = new QLineEdit(block->widget);
    block->name->setObjectName(QStringLiteral("groupNameField"));
    // The name field can't take more characters than FieldLengths allows for a group name.
    block->name->setMaxLength(int(FieldLengths::taxGroupName));
    block->name->setPlaceholderText(QStringLiteral("Group name"));
    block->name->setMaximumWidth(280);
    block->total = new QLabel(block->widget);
    block->total->setObjectName(QStringLiteral("groupTotalLabel"));
    QFont bold = block->total->font();
    bold.setBold(true);
    bold.setStyleHint(QFont::Monospace);
    block->total->setFont(bold);
    block->count = new QLabel(block->widget);
    block->count->setObjectName(QStringLiteral("groupProductCountLabel"));
    block->count->setForegroundRole(QPalette::PlaceholderText);
    // A push button with a menu keeps room for the menu's arrow beside its title.
    block->move = new QPushButton(QStringLiteral("Move Products To"), block->widget);
    block->move->setObjectName(QStringLiteral("moveProductsButton"));
    block->move->setAutoDefault(false);
    block->move->setMenu(new QMenu(block->move));
    block->remove = trashButton(block->widget, QStringLiteral("deleteGroupButton"));
    first->addWidget(block->name, 3);
    first->addWidget(block->total);
    first->addWidget(block->count);
    first->addStretch(1);
    first->addWidget(block->move);
    first->addWidget(block->remove);
    v->addLayout(first);
    block->ticks = new QWidget(block->widget);
    block->ticks->setObjectName(QStringLiteral("groupTaxTicks"));
    auto* ticks = new QHBoxLayout(block->ticks);
    ticks->setContentsMargins(0, 0, 0, 0);
    ticks->setSpacing(14);
    v->addWidget(block->ticks);

    connect(block->name, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        if (TaxGroup* g = groupWithId(id))
            m_model.setGroupName(*g, text);
    });
    connect(block->remove, &QToolButton::clicked, this, [this, id] { askToDeleteGroup(id); });
    m_groupBlocksById.insert(id, block);
    return block;
}

// Sets one block from its group. It is called from refresh, so m_refreshing is true while the
// ticks are checked and their toggled handlers do nothing.
void TaxesSettingsSection::fillGroupBlock(GroupBlock& block, TaxGroup& group, const std::vector<Tax*>& taxes,
                                          const std::vector<TaxGroup*>& groups)
{
    const QUuid id = group.id();
    setTextKeepingTyping(block.name, group.name());
    block.total->setText(TaxesSettingsModel::totalText(group));
    block.count->setText(TaxesSettingsModel::productCountText(group));
    block.move->setEnabled(TaxesSettingsModel::canMoveProducts(group));
    QMenu* menu = block.move->menu();
    // The move menu is rebuilt on every call and lists every group except this one.
    menu->clear();
    for (TaxGroup* target : groups) {
        if (target == &group)
            continue;
        const QUuid targetId = target->id();
        // The action keeps both ids and looks the groups up again when chosen; if either is gone,
        // nothing moves.
        menu->addAction(MnemonicText::literal(target->name()), this, [this, id, targetId] {
            TaxGroup* from = groupWithId(id);
            TaxGroup* to = groupWithId(targetId);
            if (from && to)
                m_model.moveProducts(*from, *to);
        });
    }
    block.remove->setEnabled(m_model.canDelete(group));
    block.remove->setToolTip(m_model.deleteHelp(group));

    // One tick per tax; remade only when the taxes or their labels change.
    QList<QUuid> ids;
    QStringList titles;
    for (const Tax* t : taxes) {
        ids << t->id();
        titles << t->label();
    }
    auto* layout = static_cast<QHBoxLayout*>(block.ticks->layout());
    // Old ticks are only removed if the list of tax ids or labels differs from the one they were
    // built for, so an unchanged list keeps the same check boxes.
    if (ids != block.tickIds || titles != block.tickTitles) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            // deleteLater, not delete, because the tick whose toggle is being handled may be one
            // of them.
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        for (const Tax* t : taxes) {
            auto* tick = new QCheckBox(MnemonicText::literal(t->label()), block.ticks);
            tick->setObjectName(QStringLiteral("taxTick"));
            const QUuid taxId = t->id();
            connect(tick, &QCheckBox::toggled, this, [this, id, taxId](bool on) {
                if (m_refreshing)
                    return;
                TaxGroup* g = groupWithId(id);
                Tax* tax = taxWithId(taxId);
                if (g && tax)
                    m_model.setTicked(*g, *tax, on);
            });
            layout->addWidget(tick);
            // The container may already be visible, and a child added later stays hidden until
            // shown.
            tick->show();
        }
        // The stretch comes after the ticks, so layout items 0 to taxes.size()-1 are the ticks in
        // tax order, as the loop below requires.
        layout->addStretch(1);
        block.tickIds = ids;
        block.tickTitles = titles;
    }
    for (int i = 0; i < int(taxes.size()); ++i) {
        auto* tick = static_cast<QCheckBox*>(layout->itemAt(i)->widget());
        // setChecked can fire toggled, which the m_refreshing guard ignores, so only the user's
        // clicks reach setTicked.
        tick->setChecked(TaxesSettingsModel::isTicked(group, *taxes[std::size_t(i)]));
    }
}

void TaxesSettingsSection::refresh()
{
    m_refreshing = true;
    // Copies of the lists, so the whole pass works on one snapshot.
    const std::vector<Tax*> taxes = m_model.taxes();
    const std::vector<TaxGroup*> groups = m_model.groups();

    QList<QWidget*> taxWidgets;
    QSet<QUuid> taxIds;
    for (Tax* t : taxes) {
        TaxRow* row = taxRow(t);
        taxIds.insert(t->id());
        taxWidgets << row->widget;
        setTextKeepingTyping(row->name, m_model.taxNameText(*t));
        // A rate the user changed but hasn't finished editing is left as typed.
        if (!row->rate->isModified())
            setTextKeepingTyping(row->rate, m_model.taxRateFieldText(*t));
        row->mode->setCurrentIndex(t->isCompound() ? 1 : 0);
    }
    for (auto it = m_taxRowsById.begin(); it != m_taxRowsById.end();) {
        if (taxIds.contains(it.key())) {
            ++it;
            continue;
        }
        // Possibly the widget whose button is being handled: removed once that is done.
        it.value()->widget->hide();
        it.value()->widget->deleteLater();
        delete it.value();
        it = m_taxRowsById.erase(it);
    }
    arrange(m_taxRows, taxWidgets);
    // New rows show now, not on the next turn of the event loop.
    for (QWidget* w : taxWidgets)
        w->show();

    QList<QWidget*> groupWidgets;
    QSet<QUuid> groupIds;
    for (TaxGroup* g : groups) {
        GroupBlock* block = groupBlock(g);
        groupIds.insert(g->id());
        groupWidgets << block->widget;
        fillGroupBlock(*block, *g, taxes, groups);
    }
    for (auto it = m_groupBlocksById.begin(); it != m_groupBlocksById.end();) {
        if (groupIds.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->widget->hide();
        it.value()->widget->deleteLater();
        delete it.value();
        it = m_groupBlocksById.erase(it);
    }
    arrange(m_groupBlocks, groupWidgets);
    for (QWidget* w : groupWidgets)
        w->show();

    QStringList titles;
    for (TaxGroup* g : groups)
        titles << TaxesSettingsModel::defaultChoiceTitle(*g);
    QStringList shownTitles;
    for (int i = 0; i < m_defaultGroup->count(); ++i)
        shownTitles << m_defaultGroup->itemText(i);
    // Refilled only when its entries change: each refill would measure the picker again.
    if (titles != shownTitles || m_defaultGroup->count() != int(groups.size())) {
        m_defaultGroup->clear();
        for (TaxGroup* g : groups)
            m_defaultGroup->addItem(TaxesSettingsModel::defaultChoiceTitle(*g), g->id());
        PickerWidth::fitEntries(m_defaultGroup);
    } else {
        // When the titles are unchanged, only the ids stored as data are updated, so a choice
        // still maps to the right group.
        for (int i = 0; i < int(groups.size()); ++i)
            m_defaultGroup->setItemData(i, groups[std::size_t(i)]->id());
    }
    TaxGroup* fallback = m_model.defaultGroup();
    // Without a default group, or if its id isn't in the picker, the index is -1 and the picker
    // shows no choice.
    m_defaultGroup->setCurrentIndex(fallback ? m_defaultGroup->findData(fallback->id()) : -1);

    m_result->setMessage(m_model.message().value_or(QString()));
    // A refusal of what was typed into a row stands beside that row; anything else above.
    for (auto it = m_taxRowsById.cbegin(); it != m_taxRowsById.cend(); ++it) {
        // The name's refusal is shown first, and the rate's only when the name has none.
        QString refused = m_model.fieldMessage({TaxesSettingsModel::taxNameField, it.key()});
        if (refused.isEmpty())
            refused = m_model.fieldMessage({TaxesSettingsModel::taxRateField, it.key()});
        it.value()->message->setMessage(refused);
    }
    m_error->setMessage(m_model.bandMessage());
    m_refreshing = false;
}

// The request comes before the question, so deleteTaxTitle and deleteTaxMessage describe this tax,
// and the request always ends in either confirm or cancel.
void TaxesSettingsSection::askToDeleteTax(const QUuid& id)
{
    Tax* tax = taxWithId(id);
    if (!tax)
        return;
    m_model.requestDeleteTax(*tax);
    if (QuestionFirst::confirm(m_presenter, m_model.deleteTaxTitle(), m_model.deleteTaxMessage(), QStringLiteral("Delete"), true))
        m_model.confirmDeleteTax();
    else
        m_model.cancelDeleteTax();
}

// Same order as askToDeleteTax, for a group.
void TaxesSettingsSection::askToDeleteGroup(const QUuid& id)
{
    TaxGroup* group = groupWithId(id);
    if (!group)
        return;
    m_model.requestDeleteGroup(*group);
    if (QuestionFirst::confirm(m_presenter, m_model.deleteGroupTitle(), m_model.deleteGroupMessage(), QStringLiteral("Delete"), true))
        m_model.confirmDeleteGroup();
    else
        m_model.cancelDeleteGroup();
}
