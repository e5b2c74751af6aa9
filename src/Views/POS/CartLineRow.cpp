#include "Views/POS/CartLineRow.h"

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
    button->setAccessibleName(symbol == QLatin1String("minus") ? QStringLiteral("One less") : QStringLiteral("One more"));
    return button;
}

} // namespace

CartLineRow::CartLineRow(const QUuid& lineID, const CartLineRowText& text, const std::vector<StaffMember*>& staff, QWidget* parent)
    : QWidget(parent), m_lineID(lineID)
{
    setObjectName(QStringLiteral("cartLineRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 10, 4, 10);
    row->setSpacing(8);

    auto* info = new QVBoxLayout;
    info->setSpacing(2);
    auto* name = new TwoLineLabel(text.name, this);
    name->setObjectName(QStringLiteral("lineName"));
    info->addWidget(name);

    auto* details = new QHBoxLayout;
    details->setSpacing(6);
    QLabel* price = cartRowCaption(text.unitPrice, QStringLiteral("lineUnitPrice"), this);
    price->setForegroundRole(QPalette::PlaceholderText);
    details->addWidget(price);
    if (!staff.empty()) {
        auto* picker = new QToolButton(this);
        picker->setObjectName(QStringLiteral("staffPicker"));
        picker->setText(text.staffLabel);
        picker->setToolTip(QStringLiteral("Who did this service"));
        picker->setPopupMode(QToolButton::InstantPopup);
        picker->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        picker->setAutoRaise(true);
        const QColor colour = text.staffAssigned ? Palette::purple() : Palette::warning();
        picker->setIcon(SymbolIcons::icon(QStringLiteral("person.fill"), colour));
        QFont bold = picker->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 0.85);
        picker->setFont(bold);
        picker->setStyleSheet(Palette::textStyle(colour));
        auto* menu = new QMenu(picker);
        menu->setObjectName(QStringLiteral("staffMenu"));
        for (StaffMember* member : staff)
            connect(menu->addAction(member->name()), &QAction::triggered, this, [this, member] { emit staffChosen(member); });
        if (text.staffAssigned) {
            menu->addSeparator();
            QAction* nobody = menu->addAction(QStringLiteral("Nobody"));
            nobody->setObjectName(QStringLiteral("staffNobodyAction"));
            connect(nobody, &QAction::triggered, this, [this] { emit staffChosen(nullptr); });
        }
        picker->setMenu(menu);
        details->addWidget(picker);
    }
    if (text.priceChanged) {
        QLabel* note = cartRowCaption(QStringLiteral("price changed"), QStringLiteral("linePriceChanged"), this);
        note->setStyleSheet(Palette::textStyle(Palette::purple()));
        details->addWidget(note);
    }
    if (!text.discountNote.isEmpty()) {
        QLabel* note = cartRowCaption(text.discountNote, QStringLiteral("lineDiscountNote"), this);
        note->setStyleSheet(Palette::textStyle(Palette::warning()));
        details->addWidget(note);
    }
    details->addStretch(1);
    info->addLayout(details);
    row->addLayout(info, 1);

    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    big.setStyleHint(QFont::Monospace);
    if (text.measured) {
        auto* amount = new QPushButton(text.quantity, this);
        amount->setObjectName(QStringLiteral("amountButton"));
        amount->setToolTip(QStringLiteral("Change the amount"));
        amount->setMinimumWidth(90);
        amount->setAutoDefault(false);
        amount->setFont(big);
        connect(amount, &QPushButton::clicked, this, &CartLineRow::editQuantityRequested);
        row->addWidget(amount);
    } else {
        QToolButton* minus = cartRowRoundButton(QStringLiteral("minus"), QStringLiteral("minusButton"), this);
        auto* quantity = new QLabel(text.quantity, this);
        quantity->setObjectName(QStringLiteral("quantityLabel"));
        quantity->setFont(big);
        quantity->setAlignment(Qt::AlignCenter);
        quantity->setMinimumWidth(32);
        QToolButton* plus = cartRowRoundButton(QStringLiteral("plus"), QStringLiteral("plusButton"), this);
        connect(minus, &QToolButton::clicked, this, &CartLineRow::decrementRequested);
        connect(plus, &QToolButton::clicked, this, &CartLineRow::incrementRequested);
        row->addWidget(minus);
        row->addWidget(quantity);
        row->addWidget(plus);
    }

    auto* total = new QLabel(text.lineTotal, this);
    total->setObjectName(QStringLiteral("lineTotal"));
    QFont boldBody = font();
    boldBody.setBold(true);
    total->setFont(boldBody);
    total->setMinimumWidth(80);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(total);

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
    QAction* quantityAction = menu->addAction(text.quantityMenuTitle);
    quantityAction->setObjectName(QStringLiteral("changeQuantityAction"));
    QAction* discountAction = menu->addAction(QStringLiteral("Line Discount…"));
    discountAction->setObjectName(QStringLiteral("lineDiscountAction"));
    QAction* priceAction = menu->addAction(QStringLiteral("Change Price…"));
    priceAction->setObjectName(QStringLiteral("changePriceAction"));
    QAction* removeAction = menu->addAction(QStringLiteral("Remove"));
    removeAction->setObjectName(QStringLiteral("removeLineAction"));
    connect(quantityAction, &QAction::triggered, this, &CartLineRow::editQuantityRequested);
    connect(discountAction, &QAction::triggered, this, &CartLineRow::editDiscountRequested);
    connect(priceAction, &QAction::triggered, this, &CartLineRow::editPriceRequested);
    connect(removeAction, &QAction::triggered, this, &CartLineRow::removeRequested);
    more->setMenu(menu);
    row->addWidget(more);
}
