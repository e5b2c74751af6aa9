/*
 * Builds the payment sheet's widgets and keeps them in step with PaymentSheetModel. Edits go into
 * the model through its setters, and each changed signal runs refresh, which reads every shown
 * text and state back from the model. From top to bottom the sheet has a header with the total and
 * a row of exclusive mode buttons. Below them, a scrolling body holds the loyalty section above a
 * stack with one section per mode, followed by the error message, Cancel and Complete Sale. Split
 * rows are recreated whenever the model's rows change, and quick-cash buttons only when their
 * amounts change. Return completes the sale from any field except the points field, where an event
 * filter turns it into a redemption.
 */
#include "Views/POS/PaymentSheetView.h"

#include "Components/ContentScrollArea.h"
#include "Components/LayoutItems.h"
#include "Components/MessageLabel.h"
#include "Components/MnemonicText.h"
#include "Components/NumericKeypad.h"
#include "Components/RefusedFieldFocus.h"
#include "Components/SheetFit.h"
#include "Components/SymbolIcons.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Utilities/Palette.h"
#include "ViewModels/PaymentSheetModel.h"
#include "Views/POS/TillFonts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


// The object name lets refresh and the focus code find the label with findChild.
QLabel* plainLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Customer names are shown as typed, never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Uses the palette's placeholder role for a dimmer caption beside a value.
QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A button that Return never presses: Return is Complete Sale wherever the cashier is.
QPushButton* sheetButton(const QString& text, const char* name, QWidget* parent, const QString& symbol = QString())
{
    auto* button = symbol.isEmpty() ? new QPushButton(text, parent) : new QPushButton(SymbolIcons::icon(symbol), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog, an auto-default button with focus becomes the default and would take Return.
    // Turning this off leaves Return to Complete Sale, the only default.
    button->setAutoDefault(false);
    return button;
}

// setText moves the cursor to the end and raises textChanged again. Skipping it when the text is
// equal leaves the cursor alone while the model echoes what was just typed, and it stops the
// tendered field, which feeds the model on textChanged, from going round again.
void setTextKeepingCursor(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// A style sheet that sets only the text colour, written as the colour's #rrggbb name.
QString colourStyle(const QColor& c) { return QStringLiteral("color: %1;").arg(c.name()); }

// Used by both the quick-cash row and its buttons, so the row has the same height with or without
// amounts.
constexpr int quickCashHeight = 34;

// Parts of which one shows at a time, in the room of the tallest, so what is below stays put
// whichever shows.
QStackedWidget* alternatives(const char* name, QWidget* parent)
{
    QStackedWidget* stack = SheetFit::alternatives(parent);
    stack->setObjectName(QString::fromLatin1(name));
    return stack;
}

// A section's parts from its top, whatever room the stack of sections gives it.
void fromTheTop(QVBoxLayout* column) { column->addStretch(1); }

} // namespace

PaymentSheetView::PaymentSheetView(PaymentSheetModel& model, AppEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_model(model), m_environment(environment)
{
    setObjectName(QStringLiteral("paymentSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    auto* title = new QLabel(QStringLiteral("Payment"), this);
    title->setFont(TillFonts::scaled(title->font(), 1.5, true));
    m_total = plainLabel(QString(), "paymentTotalLabel", this);
    m_total->setFont(TillFonts::scaled(m_total->font(), 1.5, true, true));
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_total);
    column->addLayout(header);

    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(20, 0, 20, 0);
    modeRow->setSpacing(0);
    // Only one mode is checked at a time. Each button's id is the mode's enum value, which
    // idClicked hands back.
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    for (const PaymentSheetModel::Mode mode : PaymentSheetModel::modes()) {
        auto* button = sheetButton(PaymentSheetModel::title(mode), "paymentModeButton", this);
        button->setCheckable(true);
        button->setMinimumHeight(34);
        m_modes->addButton(button, int(mode));
        modeRow->addWidget(button, 1);
    }
    // A click sets the mode in the model, then puts the keyboard in the field that mode uses.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.setMode(PaymentSheetModel::Mode(id));
        focusMode();
    });
    column->addLayout(modeRow);

    auto* scroll = new ContentScrollArea(this);
    scroll->setObjectName(QStringLiteral("paymentSheetContent"));
    // Tab moves between the sheet's controls, never onto the scrolling area itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(20, 12, 20, 12);
    body->setSpacing(16);
    // The loyalty section sits outside the stack of modes, so it shows in every mode.
    body->addWidget(buildLoyalty());
    // Each mode in the room of the tallest, so Complete Sale and the message stay put.
    m_sections = alternatives("paymentSections", content);
    m_cashSection = buildCash();
    m_chargeSection = buildCharge();
    m_accountSection = buildOnAccount();
    m_splitSection = buildSplit();
    // The order of the sections in the stack does not matter: refresh picks a section by its
    // widget, not its index.
    for (QWidget* section : {m_cashSection, m_chargeSection, m_accountSection, m_splitSection})
        m_sections->addWidget(section);
    body->addWidget(m_sections);
    // Keeps the sections at the top when the scroll area is taller than its content.
    body->addStretch(1);
    scroll->setWidget(content);
    // Stretch factor 1: the scrolling body takes the spare height, and the header, mode row,
    // message and buttons keep their size.
    column->addWidget(scroll, 1);

    // Above Complete Sale, outside what scrolls: in view whatever the mode and the window's size.
    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("paymentErrorLabel"));
    m_error->setContentsMargins(20, 0, 20, 8);
    m_error->holdLines(2);
    column->addWidget(m_error);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 20, 20, 20);
    m_cancel = sheetButton(QStringLiteral("Cancel"), "paymentCancelButton", this);
    m_complete = new QPushButton(SymbolIcons::icon(QStringLiteral("checkmark.circle.fill")), QStringLiteral("Complete Sale"), this);
    m_complete->setObjectName(QStringLiteral("completeSaleButton"));
    // As the dialog's default button it takes Return from fields that do not use the key
    // themselves.
    m_complete->setDefault(true);
    for (QPushButton* b : {m_cancel, m_complete}) {
        b->setFont(TillFonts::scaled(b->font(), 1.2));
        b->setMinimumHeight(40);
    }
    bottom->addWidget(m_cancel);
    bottom->addStretch(1);
    bottom->addWidget(m_complete);
    column->addLayout(bottom);
    connect(m_complete, &QPushButton::clicked, this, [this] {
        // Completing may close the sheet.
        const QPointer<PaymentSheetView> self(this);
        // If the view is gone after complete(), the QPointer is null and nothing more is touched.
        // Otherwise a refused amount gets the keyboard.
        m_model.complete();
        if (self)
            focusRefusedField();
    });

    connect(&m_model, &PaymentSheetModel::changed, this, &PaymentSheetView::refresh);
    connect(&m_model, &PaymentSheetModel::splitRowsChanged, this, &PaymentSheetView::rebuildSplitRows);
    connect(&m_model, &PaymentSheetModel::pointsReminderRaised, this, &PaymentSheetView::showReminder);
    // Rows come first: refresh fills the existing row widgets by index and leaves model rows that
    // have no widget yet untouched.
    rebuildSplitRows();
    refresh();
}

QWidget* PaymentSheetView::buildLoyalty()
{
    m_loyalty = new QFrame(this);
    m_loyalty->setObjectName(QStringLiteral("loyaltySection"));
    auto* box = new QVBoxLayout(m_loyalty);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(10);

    auto* top = new QHBoxLayout;
    auto* star = new QLabel(m_loyalty);
    // Drawn at the screen's pixel ratio so the icon is sharp on scaled displays.
    star->setPixmap(SymbolIcons::pixmap(QStringLiteral("star.circle.fill"), 18, Palette::accent(), devicePixelRatioF()));
    m_loyaltyHeadline = plainLabel(QString(), "loyaltyHeadline", m_loyalty);
    m_loyaltyHeadline->setFont(TillFonts::scaled(font(), 1.0, true));
    m_loyaltyWorth = plainLabel(QString(), "loyaltyWorth", m_loyalty);
    m_loyaltyWorth->setForegroundRole(QPalette::PlaceholderText);
    top->addWidget(star);
    top->addWidget(m_loyaltyHeadline);
    top->addStretch(1);
    top->addWidget(m_loyaltyWorth);
    box->addLayout(top);
    // The offer to redeem points, or the points redeemed: one at a time, in the same room. A
    // customer with too few points for this sale has the hint instead, as long as the sheet is open.
    m_loyaltyStates = alternatives("loyaltyStates", m_loyalty);
    box->addWidget(m_loyaltyStates);

    // The state shown once points are applied: what is redeemed, and Remove.
    m_redeemingRow = new QWidget(m_loyalty);
    auto* redeemingColumn = new QVBoxLayout(m_redeemingRow);
    redeemingColumn->setContentsMargins(0, 0, 0, 0);
    auto* redeemingRow = new QHBoxLayout;
    redeemingColumn->addLayout(redeemingRow);
    fromTheTop(redeemingColumn);
    m_redeeming = plainLabel(QString(), "redeemingLabel", m_redeemingRow);
    m_redeeming->setStyleSheet(colourStyle(Palette::success()));
    auto* remove = sheetButton(QStringLiteral("Remove"), "removePointsButton", m_redeemingRow);
    // Remove goes straight to the model; the offer comes back when refresh reads the new state.
    connect(remove, &QPushButton::clicked, &m_model, &PaymentSheetModel::removePoints);
    redeemingRow->addWidget(m_redeeming);
    redeemingRow->addStretch(1);
    redeemingRow->addWidget(remove);
    m_loyaltyStates->addWidget(m_redeemingRow);

    // The hint sits outside the state stack. For a customer who cannot redeem, refresh shows it in
    // place of the stack.
    m_loyaltyHint = plainLabel(QString(), "loyaltyHint", m_loyalty);
    m_loyaltyHint->setForegroundRole(QPalette::PlaceholderText);
    m_loyaltyHint->setWordWrap(true);
    box->addWidget(m_loyaltyHint);

    // The offer: the ask, the points field, the use button, Redeem Points and a footnote.
    m_canRedeem = new QWidget(m_loyalty);
    auto* can = new QVBoxLayout(m_canRedeem);
    can->setContentsMargins(0, 0, 0, 0);
    can->setSpacing(10);
    auto* askRow = new QHBoxLayout;
    auto* hand = new QLabel(m_canRedeem);
    hand->setPixmap(SymbolIcons::pixmap(QStringLiteral("hand.point.right.fill"), 16, Palette::accent(), devicePixelRatioF()));
    m_ask = plainLabel(QString(), "askLabel", m_canRedeem);
    m_ask->setFont(TillFonts::scaled(font(), 0.95, true));
    m_ask->setStyleSheet(colourStyle(Palette::accent()));
    m_ask->setWordWrap(true);
    askRow->addWidget(hand);
    askRow->addWidget(m_ask, 1);
    can->addLayout(askRow);
    auto* pointsRow = new QHBoxLayout;
    m_points = new QLineEdit(m_canRedeem);
    m_points->setObjectName(QStringLiteral("pointsField"));
    m_points->setPlaceholderText(QStringLiteral("Points"));
    m_points->setFixedWidth(100);
    m_points->setAlignment(Qt::AlignRight);
    // Lets eventFilter turn Return here into a redemption.
    m_points->installEventFilter(this);
    // Its title comes from the model in refresh.
    m_usePoints = sheetButton(QString(), "usePointsButton", m_canRedeem);
    auto* redeem = sheetButton(QStringLiteral("Redeem Points"), "redeemPointsButton", m_canRedeem, QStringLiteral("star.fill"));
    pointsRow->addWidget(m_points);
    pointsRow->addWidget(m_usePoints);
    pointsRow->addWidget(redeem);
    pointsRow->addStretch(1);
    can->addLayout(pointsRow);
    m_footnote = plainLabel(QString(), "loyaltyFootnote", m_canRedeem);
    m_footnote->setForegroundRole(QPalette::PlaceholderText);
    m_footnote->setFont(TillFonts::scaled(font(), 0.85));
    m_footnote->setWordWrap(true);
    can->addWidget(m_footnote);
    fromTheTop(can);
    m_loyaltyStates->addWidget(m_canRedeem);

    // textEdited fires only for the cashier's edits, not for the text refresh writes back, so the
    // model's own value does not loop in again.
    connect(m_points, &QLineEdit::textEdited, &m_model, &PaymentSheetModel::setPointsText);
    connect(m_usePoints, &QPushButton::clicked, &m_model, &PaymentSheetModel::useRedeemable);
    connect(redeem, &QPushButton::clicked, &m_model, &PaymentSheetModel::redeem);
    return m_loyalty;
}

QWidget* PaymentSheetView::buildCash()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* tenderedRow = new QHBoxLayout;
    tenderedRow->addWidget(new QLabel(QStringLiteral("Cash Tendered"), section));
    tenderedRow->addStretch(1);
    m_tendered = new QLineEdit(section);
    m_tendered->setObjectName(QStringLiteral("cashTenderedField"));
    m_tendered->setPlaceholderText(QStringLiteral("0.00"));
    m_tendered->setAlignment(Qt::AlignRight);
    m_tendered->setFixedWidth(160);
    m_tendered->setFont(TillFonts::scaled(m_tendered->font(), 1.5, true, true));
    tenderedRow->addWidget(m_tendered);
    column->addLayout(tenderedRow);
    // textChanged also reports text set from code, not only typing. setTextKeepingCursor's
    // equality check is what stops refresh's echo from coming back.
    connect(m_tendered, &QLineEdit::textChanged, &m_model, &PaymentSheetModel::setCashTenderedText);

    // The row keeps a button's height while it has none, so the keypad stays put when the amounts come.
    auto* quickCash = new QWidget(section);
    quickCash->setObjectName(QStringLiteral("quickCashRow"));
    quickCash->setMinimumHeight(quickCashHeight);
    m_quickCashRow = new QHBoxLayout(quickCash);
    m_quickCashRow->setContentsMargins(0, 0, 0, 0);
    m_quickCashRow->setSpacing(8);
    column->addWidget(quickCash);

    auto* changeRow = new QHBoxLayout;
    changeRow->setContentsMargins(0, 4, 0, 4);
    changeRow->addWidget(secondaryLabel(QStringLiteral("Change Due"), section));
    changeRow->addStretch(1);
    m_change = plainLabel(QString(), "changeDueLabel", section);
    m_change->setFont(TillFonts::scaled(m_change->font(), 2.0, true, true));
    changeRow->addWidget(m_change);
    column->addLayout(changeRow);

    auto* keypad = new NumericKeypad(NumericKeypad::standardRows(), section);
    keypad->setObjectName(QStringLiteral("cashKeypad"));
    keypad->setMaximumWidth(300);
    // Cash is keyed in whole pesewas: a third decimal is not taken.
    keypad->setMaxDecimals(2);
    keypad->bindTo(m_tendered);
    column->addWidget(keypad);
    fromTheTop(column);
    return section;
}

QWidget* PaymentSheetView::buildCharge()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_chargeNote = plainLabel(QString(), "chargeNoteLabel", section);
    m_chargeNote->setForegroundRole(QPalette::PlaceholderText);
    m_chargeReference = new QLineEdit(section);
    m_chargeReference->setObjectName(QStringLiteral("referenceField"));
    column->addWidget(m_chargeNote);
    column->addWidget(m_chargeReference);
    fromTheTop(column);
    // The reference, like the account note below, goes through the model's single reference text.
    connect(m_chargeReference, &QLineEdit::textEdited, &m_model, &PaymentSheetModel::setReferenceText);
    return section;
}

QWidget* PaymentSheetView::buildOnAccount()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_accountProblem = plainLabel(QString(), "onAccountProblemLabel", section);
    m_accountProblem->setWordWrap(true);
    m_accountProblem->setStyleSheet(colourStyle(Palette::warning()));
    // The problem, or the customer's figures: one at a time, in the same room.
    m_accountStates = alternatives("onAccountStates", section);
    auto* problem = new QWidget(section);
    auto* problemColumn = new QVBoxLayout(problem);
    problemColumn->setContentsMargins(0, 0, 0, 0);
    auto* problemRow = new QHBoxLayout;
    problemColumn->addLayout(problemRow);
    fromTheTop(problemColumn);
    // Index 0 of the stack, which refresh picks when the model reports a problem; the figures go
    // in at index 1.
    m_accountStates->addWidget(problem);
    auto* triangle = new QLabel(section);
    triangle->setObjectName(QStringLiteral("onAccountProblemIcon"));
    triangle->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 16, Palette::warning(), devicePixelRatioF()));
    // Aligned to the top, so the icon stays beside the first line when the problem wraps.
    problemRow->addWidget(triangle, 0, Qt::AlignTop);
    problemRow->addWidget(m_accountProblem, 1);

    m_accountFigures = new QWidget(section);
    auto* figures = new QVBoxLayout(m_accountFigures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(10);
    m_accountSummary = plainLabel(QString(), "onAccountSummaryLabel", m_accountFigures);
    m_accountSummary->setWordWrap(true);
    figures->addWidget(m_accountSummary);
    // Adds a title and value row to the figures and returns the value label for refresh to fill;
    // bold marks Will owe.
    const auto figureRow = [&](const QString& title, const char* name, bool bold) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(title, m_accountFigures);
        auto* value = plainLabel(QString(), name, m_accountFigures);
        if (bold) {
            label->setFont(TillFonts::scaled(font(), 1.0, true));
            value->setFont(TillFonts::scaled(font(), 1.0, true));
        }
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(value);
        figures->addLayout(row);
        return value;
    };
    m_owesNow = figureRow(QStringLiteral("Owes now"), "owesNowValue", false);
    m_willOwe = figureRow(QStringLiteral("Will owe"), "willOweValue", true);
    m_creditLimit = figureRow(QStringLiteral("Credit limit"), "creditLimitValue", false);
    fromTheTop(figures);
    m_accountStates->addWidget(m_accountFigures);
    column->addWidget(m_accountStates);

    m_accountNote = new QLineEdit(section);
    m_accountNote->setObjectName(QStringLiteral("onAccountNoteField"));
    // The placeholder is fixed to On Account's, unlike the charge field, whose placeholder refresh
    // sets by mode.
    m_accountNote->setPlaceholderText(PaymentSheetModel::referencePlaceholder(PaymentSheetModel::Mode::onAccount));
    column->addWidget(m_accountNote);
    fromTheTop(column);
    connect(m_accountNote, &QLineEdit::textEdited, &m_model, &PaymentSheetModel::setReferenceText);
    return section;
}

QWidget* PaymentSheetView::buildSplit()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Holds one widget per model row, in the model's order. Refresh and focusRefusedField match
    // layout index i to model row i.
    m_splitRows = new QVBoxLayout;
    m_splitRows->setSpacing(10);
    column->addLayout(m_splitRows);
    // Kept as the last stop of the split rows' tab chain.
    auto* add = m_addSplitRow = sheetButton(QStringLiteral("Add Payment Method"), "addPaymentMethodButton", section, QStringLiteral("plus"));
    connect(add, &QPushButton::clicked, &m_model, &PaymentSheetModel::addSplitRow);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    column->addLayout(addRow);
    auto* remainingRow = new QHBoxLayout;
    remainingRow->addWidget(secondaryLabel(QStringLiteral("Remaining"), section));
    remainingRow->addStretch(1);
    m_remaining = plainLabel(QString(), "splitRemainingValue", section);
    m_remaining->setFont(TillFonts::scaled(font(), 1.0, false, true));
    remainingRow->addWidget(m_remaining);
    column->addLayout(remainingRow);
    fromTheTop(column);
    return section;
}

void PaymentSheetView::rebuildSplitRows()
{
    // A row's Remove button may be the click under way.
    LayoutItems::takeOutAll(*m_splitRows);
    for (const PaymentSheetModel::SplitRow& r : m_model.splitRows()) {
        // Parented to the split section, not to this view.
        auto* row = new QWidget(m_splitSection);
        row->setObjectName(QStringLiteral("splitRow"));
        auto* rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(4);
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        rowColumn->addLayout(line);
        auto* method = new QComboBox(row);
        method->setObjectName(QStringLiteral("splitMethodPicker"));
        method->setFixedWidth(140);
        for (const PaymentMethodType m : PaymentSheetModel::splitMethods())
            method->addItem(PaymentMethodTypes::title(m), int(m));
        // Each item carries its method's enum as data and the current item is found by that data.
        // A method not in the list gives index -1, so the picker shows nothing chosen.
        method->setCurrentIndex(method->findData(int(r.method)));
        auto* amount = new QLineEdit(r.amountText, row);
        amount->setObjectName(QStringLiteral("splitAmountField"));
        amount->setPlaceholderText(QStringLiteral("Amount"));
        amount->setAlignment(Qt::AlignRight);
        auto* tendered = new QLineEdit(r.tenderedText, row);
        tendered->setObjectName(QStringLiteral("splitTenderedField"));
        tendered->setPlaceholderText(QStringLiteral("Tendered"));
        tendered->setAlignment(Qt::AlignRight);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("splitRemoveButton"));
        remove->setAutoRaise(true);
        remove->setIcon(SymbolIcons::icon(QStringLiteral("minus.circle")));
        remove->setToolTip(QStringLiteral("Remove"));
        line->addWidget(method);
        line->addWidget(amount, 1);
        line->addWidget(tendered, 1);
        line->addWidget(remove);
        // Only a cash row is tendered; the others keep the field's room, so the amounts line up.
        SheetFit::keepRoom(tendered);
        // A cash row handed more than its amount shows its change, as Cash mode does.
        auto* change = new QWidget(row);
        change->setObjectName(QStringLiteral("splitChangeDueRow"));
        auto* changeLine = new QHBoxLayout(change);
        changeLine->setContentsMargins(0, 0, 0, 0);
        changeLine->addStretch(1);
        changeLine->addWidget(secondaryLabel(QStringLiteral("Change Due"), change));
        auto* changeValue = plainLabel(QString(), "splitChangeDueLabel", change);
        changeValue->setFont(TillFonts::scaled(changeValue->font(), 1.0, true, true));
        changeLine->addWidget(changeValue);
        // Its line is kept while there is no change, so the rows below stay under the finger.
        SheetFit::keepRoom(change);
        rowColumn->addWidget(change);
        m_splitRows->addWidget(row);
        // Each connection captures the row's id, not its position, so an edit still reaches the
        // right model row after a row before it is removed.
        const QUuid id = r.id;
        // activated fires only on the cashier's choice, not on setCurrentIndex above, so building
        // a row writes nothing back.
        connect(method, &QComboBox::activated, this,
                [this, id, method] { m_model.setSplitMethod(id, PaymentMethodType(method->currentData().toInt())); });
        connect(amount, &QLineEdit::textEdited, this, [this, id](const QString& t) { m_model.setSplitAmountText(id, t); });
        connect(tendered, &QLineEdit::textEdited, this, [this, id](const QString& t) { m_model.setSplitTenderedText(id, t); });
        connect(remove, &QToolButton::clicked, this, [this, id] { m_model.removeSplitRow(id); });
    }
    // Tab goes from the Split button through the rows in order, then to Add Payment Method.
    QWidget* previous = m_modes->button(int(PaymentSheetModel::Mode::split));
    // Each row contributes its picker, amount, tendered field and Remove in that order. With two
    // rows, Tab goes from Split through picker 1, amount 1, tendered 1 and Remove 1, then through
    // row 2 the same way, then to Add Payment Method.
    for (int i = 0; i < m_splitRows->count(); ++i)
        if (QWidget* row = m_splitRows->itemAt(i)->widget())
            for (QWidget* w : std::initializer_list<QWidget*>{row->findChild<QComboBox*>(), row->findChild<QLineEdit*>(QStringLiteral("splitAmountField")),
                                                             row->findChild<QLineEdit*>(QStringLiteral("splitTenderedField")),
                                                             row->findChild<QToolButton*>()}) {
                QWidget::setTabOrder(previous, w);
                previous = w;
            }
    QWidget::setTabOrder(previous, m_addSplitRow);
    // New rows carry only their texts; refresh sets which fields show, whether Remove is enabled
    // and each change line.
    refresh();
}

void PaymentSheetView::rebuildQuickCash()
{
    const std::vector<double> options = m_model.quickCashOptions();
    // Refresh runs on every model change, so the buttons are rebuilt only when the amounts differ.
    // The count check makes the first call build even though its amounts equal the empty starting
    // list; after that, the trailing stretch alone keeps the count above zero.
    if (options == m_quickCashShown && m_quickCashRow->count() > 0)
        return;
    m_quickCashShown = options;
    LayoutItems::takeOutAll(*m_quickCashRow);
    for (const double value : options) {
        auto* button = sheetButton(MnemonicText::literal(m_model.money(value)), "quickCashButton", m_cashSection);
        button->setMinimumHeight(quickCashHeight);
        // The amount is captured by value for the button's lifetime.
        connect(button, &QPushButton::clicked, this, [this, value] {
            m_model.chooseQuickCash(value);
            // The amount is selected, so the next key typed or keyed starts a new amount.
            m_tendered->setFocus();
            m_tendered->selectAll();
        });
        m_quickCashRow->addWidget(button);
    }
    // Keeps the buttons at the left of the row.
    m_quickCashRow->addStretch(1);
}

void PaymentSheetView::refresh()
{
    using Mode = PaymentSheetModel::Mode;
    const Mode mode = m_model.mode();
    m_total->setText(m_model.totalText());
    // Checks the mode's button when the model changed the mode itself. setChecked raises no
    // idClicked, so nothing writes back.
    if (QAbstractButton* b = m_modes->button(int(mode)); b && !b->isChecked())
        b->setChecked(true);

    // Loyalty.
    const PaymentSheetModel::LoyaltyState loyalty = m_model.loyaltyState();
    // In the hidden state the whole frame goes, loyalty headline included.
    m_loyalty->setVisible(loyalty != PaymentSheetModel::LoyaltyState::hidden);
    if (loyalty != PaymentSheetModel::LoyaltyState::hidden) {
        m_loyaltyHeadline->setText(m_model.loyaltyHeadline());
        m_loyaltyWorth->setText(m_model.loyaltyWorth());
        // cannotRedeem shows the hint instead of the stack. Otherwise the stack shows the applied
        // points for redeeming, or the offer for canRedeem.
        const bool cannotRedeem = loyalty == PaymentSheetModel::LoyaltyState::cannotRedeem;
        m_loyaltyHint->setVisible(cannotRedeem);
        m_loyaltyStates->setVisible(!cannotRedeem);
        m_loyaltyStates->setCurrentWidget(loyalty == PaymentSheetModel::LoyaltyState::redeeming ? m_redeemingRow : m_canRedeem);
        // Both texts are set in every visible state; only the one on screen is seen.
        m_redeeming->setText(m_model.redeemingText());
        m_loyaltyHint->setText(m_model.loyaltyHint());
        // The offer keeps its words while the points are used: their room is the section's.
        if (loyalty == PaymentSheetModel::LoyaltyState::canRedeem) {
            m_ask->setText(m_model.askText());
            m_usePoints->setText(m_model.useButtonTitle());
            m_footnote->setText(m_model.loyaltyFootnote());
        }
        setTextKeepingCursor(m_points, m_model.pointsText());
        // The highlight's colour comes from the palette's accent, and the plain state uses the
        // palette's mid colour.
        const bool highlighted = m_model.isLoyaltyHighlighted();
        m_loyalty->setProperty("highlighted", highlighted);
        // The plain border stands a pixel inside where the highlight's begins: the same room either way.
        m_loyalty->setStyleSheet(highlighted ? QStringLiteral("QFrame#loyaltySection { border: 2px solid %1; border-radius: 8px; }")
                                                   .arg(Palette::accent().name())
                                             : QStringLiteral("QFrame#loyaltySection { border: 1px solid palette(mid); border-radius: 8px; margin: 1px; }"));
    }

    // The chosen mode's section.
    switch (mode) {
    // Card and mobile money share one section; only its note and placeholder differ.
    case Mode::cash: m_sections->setCurrentWidget(m_cashSection); break;
    case Mode::card:
    case Mode::mobileMoney: m_sections->setCurrentWidget(m_chargeSection); break;
    case Mode::onAccount: m_sections->setCurrentWidget(m_accountSection); break;
    case Mode::split: m_sections->setCurrentWidget(m_splitSection); break;
    }
    setTextKeepingCursor(m_tendered, m_model.cashTenderedText());
    // Returns early when the amounts are unchanged, so typing in the tendered field keeps its
    // buttons.
    rebuildQuickCash();
    m_change->setText(m_model.changeDueText());
    m_chargeNote->setText(m_model.chargeNote());
    // The charge section shows only for card or mobile money, so every mode except mobile money is
    // given card's placeholder.
    m_chargeReference->setPlaceholderText(PaymentSheetModel::referencePlaceholder(mode == Mode::mobileMoney ? Mode::mobileMoney : Mode::card));
    setTextKeepingCursor(m_chargeReference, m_model.referenceText());
    // Both fields show the one reference text, so a note typed under Card appears under On
    // Account.
    setTextKeepingCursor(m_accountNote, m_model.referenceText());
    const std::optional<QString> problem = m_model.onAccountProblem();
    // Index 0 is the problem and 1 is the figures, in the order they were added.
    m_accountStates->setCurrentIndex(problem ? 0 : 1);
    m_accountProblem->setText(problem.value_or(QString()));
    // With a problem, the figures keep their last values behind the stack and are not refilled.
    if (!problem) {
        m_accountSummary->setText(m_model.onAccountSummary());
        m_owesNow->setText(m_model.owesNowText());
        m_willOwe->setText(m_model.willOweText());
        m_creditLimit->setText(m_model.creditLimitText());
    }

    // Split rows: their texts, the tendered field of cash rows, and whether a row may go.
    const auto& rows = m_model.splitRows();
    // Walks only as far as both the layout and the model have rows. Rows added or removed but not
    // yet rebuilt are left as they are until splitRowsChanged rebuilds them.
    for (int i = 0; i < m_splitRows->count() && std::size_t(i) < rows.size(); ++i) {
        QWidget* row = m_splitRows->itemAt(i)->widget();
        if (!row)
            continue;
        const PaymentSheetModel::SplitRow& r = rows[std::size_t(i)];
        setTextKeepingCursor(row->findChild<QLineEdit*>(QStringLiteral("splitAmountField")), r.amountText);
        auto* tendered = row->findChild<QLineEdit*>(QStringLiteral("splitTenderedField"));
        setTextKeepingCursor(tendered, r.tenderedText);
        tendered->setVisible(r.method == PaymentMethodType::cash);
        // One answer from the model for all rows.
        row->findChild<QToolButton*>(QStringLiteral("splitRemoveButton"))->setEnabled(m_model.canRemoveSplitRow());
        const std::optional<QString> change = m_model.splitChangeDueText(r.id);
        row->findChild<QLabel*>(QStringLiteral("splitChangeDueLabel"))->setText(change.value_or(QString()));
        // The line shows only when the model gives a change amount for that row; keepRoom holds
        // its space either way.
        row->findChild<QWidget*>(QStringLiteral("splitChangeDueRow"))->setVisible(change.has_value());
    }
    const bool settled = m_model.isSplitSettled();
    m_remaining->setText(m_model.remainingText());
    m_remaining->setProperty("settled", settled);
    // Settled shows in the success colour; anything still remaining shows in the warning colour.
    m_remaining->setStyleSheet(colourStyle(settled ? Palette::success() : Palette::warning()));

    // No message clears the label.
    m_error->setMessage(m_model.errorMessage().value_or(QString()));
}

void PaymentSheetView::focusMode()
{
    using Mode = PaymentSheetModel::Mode;
    // Each mode's first field takes the keyboard. Split takes the first row's amount, and nothing
    // when there are no rows.
    switch (m_model.mode()) {
    case Mode::cash: m_tendered->setFocus(); break;
    case Mode::card:
    case Mode::mobileMoney: m_chargeReference->setFocus(); break;
    case Mode::onAccount: m_accountNote->setFocus(); break;
    case Mode::split:
        if (m_splitRows->count() > 0)
            if (QWidget* row = m_splitRows->itemAt(0)->widget())
                row->findChild<QLineEdit*>(QStringLiteral("splitAmountField"))->setFocus();
        break;
    }
}

void PaymentSheetView::focusRefusedField()
{
    const std::optional<PaymentSheetModel::TypedField> refused = m_model.fieldWithTooManyDecimals();
    // Acts only when the model names a field with too many decimals and also has a message to
    // show.
    if (!refused || !m_model.errorMessage())
        return;
    using Kind = PaymentSheetModel::TypedField::Kind;
    // The cash field is found directly. A split field is found by matching the refused row's id,
    // then picking the amount or tendered field by kind.
    if (refused->kind == Kind::cashTendered) {
        RefusedFieldFocus::give(m_tendered);
        return;
    }
    const auto& rows = m_model.splitRows();
    for (int i = 0; i < m_splitRows->count() && std::size_t(i) < rows.size(); ++i)
        if (rows[std::size_t(i)].id == refused->row)
            if (QWidget* row = m_splitRows->itemAt(i)->widget())
                RefusedFieldFocus::give(row->findChild<QLineEdit*>(refused->kind == Kind::splitAmount ? QStringLiteral("splitAmountField")
                                                                                                     : QStringLiteral("splitTenderedField")));
}

void PaymentSheetView::showReminder()
{
    // With no presenter, chosen stays 0 and the sheet takes the Redeem Points path.
    AlertPresenter* alerts = m_environment.alertPresenter();
    Alert alert;
    alert.style = Alert::Style::informational;
    alert.title = m_model.pointsReminderTitle();
    alert.text = m_model.pointsReminderMessage();
    // What the points can take off follows the sale: an item scanned while it is up goes into it.
    alert.followedText = {[this] { return m_model.pointsReminderMessage(); },
                          [this](QObject* context, std::function<void()> changed) {
                              connect(&m_model, &PaymentSheetModel::changed, context, std::move(changed));
                          }};
    alert.buttons = {QStringLiteral("Redeem Points"), QStringLiteral("Complete Without Points")};
    alert.defaultButton = 0;
    // The returned index picks the path: 0 is Redeem Points, also the default, and 1 is Complete
    // Without Points.
    const int chosen = alerts ? alerts->showAlert(alert) : 0;
    if (chosen == 1) {
        // The model completes without raising the reminder again.
        m_model.completeWithoutPoints();
        return;
    }
    // For any other answer the reminder is closed, and the keyboard goes to the points field so an
    // amount can be typed.
    m_model.closePointsReminder();
    // The field is hidden unless the offer is showing, for example while points are already
    // applied.
    if (m_points->isVisible())
        m_points->setFocus();
}

bool PaymentSheetView::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the points field applies the points instead of completing the sale.
    if (watched == m_points && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The field's text is pushed first, so the redemption uses exactly what is shown.
            m_model.setPointsText(m_points->text());
            m_model.redeem();
            // Consuming the key keeps it from the dialog, whose default button would otherwise
            // complete the sale.
            return true;
        }
    }
    // Every other key and event goes on as usual.
    return QWidget::eventFilter(watched, event);
}
