/*
 * Builds one cart line's row. The name sits over a wrapping details line holding the unit price,
 * an optional staff picker, and price-changed and discount notes. Beside them come either an
 * amount button for measured lines or a minus, quantity, plus stepper, then the line total and a
 * menu of line actions. The row never changes the cart itself; it only emits requests, and the
 * owner pushes fresh texts through setTexts. fits() says whether the row can take new texts: only
 * when the measured flag and staff list match those it was built with, since they decided which
 * widgets exist.
 */
#include "Views/POS/CartLineRow.h"

#include "Components/FlowLayout.h"
#include "Components/MnemonicText.h"
#include "Components/SymbolIcons.h"
#include "Components/TwoLineLabel.h"
#include "Models/Staff.h"
#include "Utilities/Palette.h"
#include "ViewModels/CartPanelModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* cartRowCaption(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    // Captions are 85% of the body size and plain text, so names are never read as markup.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    return label;
}

QToolButton* cartRowRoundButton(const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(SymbolIcons::icon(symbol));
    button->setFixedSize(32, 32);
    button->setAutoRaise(false);
    // The accessible name follows the symbol: "minus" gives One less, and any other symbol gives
    // One more.
    button->setAccessibleName(symbol == QLatin1String("minus") ? QStringLiteral("One less") : QStringLiteral("One more"));
    return button;
}

} // namespace

CartLineRow::CartLineRow(const QUuid& lineID, const CartLineRowText& text, const std::vector<StaffMember*>& staff, QWidget* parent)
    : QWidget(parent), m_lineID(lineID), m_measured(text.measured), m_staff(staff), m_staffAssigned(text.staffAssigned)
{
    setObjectName(QStringLiteral("cartLineRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 10, 4, 10);
    // Tight enough that a line with its staff picker fits the panel at its narrowest.
    row->setSpacing(6);

    auto* info = new QVBoxLayout;
    info->setSpacing(2);
    m_name = new TwoLineLabel(text.name, this);
    m_name->setObjectName(QStringLiteral("lineName"));
    info->addWidget(m_name);

    // The unit price and its notes wrap onto another line rather than widen the row past the panel.
    m_details = new FlowLayout(nullptr, 6);
    m_unitPrice = cartRowCaption(text.unitPrice, QStringLiteral("lineUnitPrice"), this);
    m_unitPrice->setForegroundRole(QPalette::PlaceholderText);
    m_details->addWidget(m_unitPrice);
    // With no staff there is no picker and no staff menu; setTexts checks for the picker before
    // touching it.
    if (!staff.empty()) {
        // A flat push button: with a menu it keeps room for the menu's arrow beside the name.
        m_staffPicker = new QPushButton(this);
        m_staffPicker->setObjectName(QStringLiteral("staffPicker"));
        m_staffPicker->setText(MnemonicText::literal(text.staffLabel));
        m_staffPicker->setToolTip(QStringLiteral("Who did this service"));
        m_staffPicker->setFlat(true);
        m_staffPicker->setAutoDefault(false);
        QFont bold = m_staffPicker->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 0.85);
        m_staffPicker->setFont(bold);
        m_staffMenu = new QMenu(m_staffPicker);
        m_staffMenu->setObjectName(QStringLiteral("staffMenu"));
        for (StaffMember* member : staff)
            connect(m_staffMenu->addAction(MnemonicText::literal(member->name())), &QAction::triggered, this, [this, member] { emit staffChosen(member); });
        m_staffPicker->setMenu(m_staffMenu);
        m_details->addWidget(m_staffPicker);
        // Colours the picker, and adds Nobody when someone is already assigned.
        showStaff(text.staffAssigned);
    }
    // At construction there is no note yet, so each is made only when its flag holds; the
    // price-changed note comes first and the discount note after it.
    m_priceChanged = showNote(nullptr, text.priceChanged, QStringLiteral("price changed"), QStringLiteral("linePriceChanged"),
                              Palette::purple(), nullptr);
    m_discountNote = showNote(nullptr, !text.discountNote.isEmpty(), text.discountNote, QStringLiteral("lineDiscountNote"),
                              Palette::warning(), nullptr);
    info->addLayout(m_details);
    row->addLayout(info, 1);

    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    big.setStyleHint(QFont::Monospace);
    // Measured lines change their amount through an editor behind one button; counted lines step
    // by one with minus and plus.
    if (text.measured) {
        m_amount = new QPushButton(text.quantity, this);
        m_amount->setObjectName(QStringLiteral("amountButton"));
        m_amount->setToolTip(QStringLiteral("Change the amount"));
        m_amount->setMinimumWidth(90);
        m_amount->setAutoDefault(false);
        m_amount->setFont(big);
        connect(m_amount, &QPushButton::clicked, this, &CartLineRow::editQuantityRequested);
        row->addWidget(m_amount);
    } else {
        QToolButton* minus = cartRowRoundButton(QStringLiteral("minus"), QStringLiteral("minusButton"), this);
        m_quantity = new QLabel(text.quantity, this);
        m_quantity->setObjectName(QStringLiteral("quantityLabel"));
        m_quantity->setFont(big);
        m_quantity->setAlignment(Qt::AlignCenter);
        m_quantity->setMinimumWidth(32);
        QToolButton* plus = cartRowRoundButton(QStringLiteral("plus"), QStringLiteral("plusButton"), this);
        connect(minus, &QToolButton::clicked, this, &CartLineRow::decrementRequested);
        connect(plus, &QToolButton::clicked, this, &CartLineRow::incrementRequested);
        row->addWidget(minus);
        row->addWidget(m_quantity);
        row->addWidget(plus);
    }

    m_total = new QLabel(text.lineTotal, this);
    m_total->setObjectName(QStringLiteral("lineTotal"));
    QFont boldBody = font();
    boldBody.setBold(true);
    m_total->setFont(boldBody);
    m_total->setMinimumWidth(80);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_total);

    auto* more = new QToolButton(this);
    more->setObjectName(QStringLiteral("lineMenuButton"));
    more->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis.circle.fill")));
    more->setIconSize(QSize(22, 22));
    more->setFixedSize(36, 36);
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setAccessibleName(QStringLiteral("Line actions"));
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("lineMenu"));
    // Its title comes from the texts and can change later, so the action is kept.
    m_quantityAction = menu->addAction(text.quantityMenuTitle);
    m_quantityAction->setObjectName(QStringLiteral("changeQuantityAction"));
    QAction* discountAction = menu->addAction(QStringLiteral("Line Discount…"));
    discountAction->setObjectName(QStringLiteral("lineDiscountAction"));
    QAction* priceAction = menu->addAction(QStringLiteral("Change Price…"));
    priceAction->setObjectName(QStringLiteral("changePriceAction"));
    QAction* removeAction = menu->addAction(QStringLiteral("Remove"));
    removeAction->setObjectName(QStringLiteral("removeLineAction"));
    connect(m_quantityAction, &QAction::triggered, this, &CartLineRow::editQuantityRequested);
    connect(discountAction, &QAction::triggered, this, &CartLineRow::editDiscountRequested);
    connect(priceAction, &QAction::triggered, this, &CartLineRow::editPriceRequested);
    connect(removeAction, &QAction::triggered, this, &CartLineRow::removeRequested);
    more->setMenu(menu);
    row->addWidget(more);
}

bool CartLineRow::fits(const CartLineRowText& text, const std::vector<StaffMember*>& staff) const
{
    // Vectors of pointers compare member by member and in order. The same staff in another order
    // does not fit, and the owner has to build a new row.
    return text.measured == m_measured && staff == m_staff;
}

void CartLineRow::setTexts(const CartLineRowText& text)
{
    // QLabel and the buttons skip a text that is already shown, so only changes cost a layout.
    m_name->setText(text.name);
    m_unitPrice->setText(text.unitPrice);
    if (m_staffPicker) {
        m_staffPicker->setText(MnemonicText::literal(text.staffLabel));
        // The picker is restyled only when the assignment flips, so Nobody is never added or
        // removed twice.
        if (text.staffAssigned != m_staffAssigned)
            showStaff(text.staffAssigned);
    }
    // Passing the discount note as before puts a newly needed price-changed note ahead of a
    // discount note already shown, keeping the constructor's order.
    m_priceChanged = showNote(m_priceChanged, text.priceChanged, QStringLiteral("price changed"), QStringLiteral("linePriceChanged"),
                              Palette::purple(), m_discountNote);
    m_discountNote = showNote(m_discountNote, !text.discountNote.isEmpty(), text.discountNote, QStringLiteral("lineDiscountNote"),
                              Palette::warning(), nullptr);
    if (m_amount)
        m_amount->setText(text.quantity);
    if (m_quantity)
        m_quantity->setText(text.quantity);
    m_total->setText(text.lineTotal);
    // Compared first, so an unchanged title leaves the action alone.
    if (m_quantityAction->text() != text.quantityMenuTitle)
        m_quantityAction->setText(text.quantityMenuTitle);
}

void CartLineRow::showStaff(bool assigned)
{
    m_staffAssigned = assigned;
    // Purple for an assigned line, the warning colour while nobody is assigned.
    const QColor colour = assigned ? Palette::purple() : Palette::warning();
    m_staffPicker->setIcon(SymbolIcons::icon(QStringLiteral("person.fill"), colour));
    m_staffPicker->setStyleSheet(Palette::textStyle(colour));
    // "Nobody" is offered only once someone is chosen.
    if (assigned && !m_nobody) {
        m_staffSeparator = m_staffMenu->addSeparator();
        m_nobody = m_staffMenu->addAction(QStringLiteral("Nobody"));
        m_nobody->setObjectName(QStringLiteral("staffNobodyAction"));
        connect(m_nobody, &QAction::triggered, this, [this] { emit staffChosen(nullptr); });
    } else if (!assigned && m_nobody) {
        // Deleting a QAction removes it from the menu. The pointers are cleared so the next
        // assignment adds both afresh.
        delete m_nobody;
        delete m_staffSeparator;
        m_nobody = nullptr;
        m_staffSeparator = nullptr;
    }
}

// A note under the name, made when it is first needed and gone again when it no longer is; it
// goes before `before`, or at the end of the details.
QLabel* CartLineRow::showNote(QLabel* note, bool shown, const QString& text, const QString& name, const QColor& colour, QWidget* before)
{
    if (!shown) {
        // Deleting nullptr does nothing, so a note that was never made is handled too; the caller
        // stores the returned nullptr.
        delete note;
        return nullptr;
    }
    if (note) {
        note->setText(text);
        return note;
    }
    note = cartRowCaption(text, name, this);
    note->setStyleSheet(Palette::textStyle(colour));
    // indexOf gives before's place in the details; without before the index is -1, which puts the
    // note at the end.
    const int index = before ? m_details->indexOf(before) : -1;
    m_details->insertWidget(index, note);
    return note;
}
