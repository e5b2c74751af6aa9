/*
 * Builds the Till & Shifts screen: a scrolling column with an error line, a backup note, an Open
 * Till card or an open-shift card, and the shift history. TillViewModel owns the field texts and
 * the list of shifts. bindField keeps each line edit and its model text in step both ways. refresh
 * chooses the shown shift with shownShift, shows exactly one of the two cards, and rebuilds the
 * figures, movements and history from scratch. It runs on shiftsChanged, while showMessages runs
 * on error and backup changes. Open, record and close call the view model with the environment and
 * session, then focusRefusedField moves focus to any field the model refused.
 */
#include "Views/Till/TillManagementView.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/RefusedFieldFocus.h"
#include "Components/StatCard.h"
#include "Components/SubmitOnReturn.h"
#include "Components/SymbolIcons.h"
#include "Models/CashMovement.h"
#include "Models/TillShift.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Services/TillService.h"
#include "Utilities/Palette.h"
#include "ViewModels/TillViewModel.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* tillHeadline(const QString& text, QWidget* parent, double scale = 1.1)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    return label;
}

// autoFill with AlternateBase paints the card in a shade that sets it apart from the page behind
// it.
QFrame* tillCard(QWidget* parent, const QString& name)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setFrameShape(QFrame::StyledPanel);
    card->setAutoFillBackground(true);
    card->setBackgroundRole(QPalette::AlternateBase);
    return card;
}

QFrame* tillDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton* tillButton(const QString& symbol, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(SymbolIcons::icon(symbol), text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMinimumHeight(30);
    return button;
}

// Empties a layout by taking items from the front until none are left. Each item's widget is
// deleted at once, along with the item itself.
void clearTillLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        delete item;
    }
}

// Each tone maps to its own palette colour. none, and any value outside the switch, falls through
// to the placeholder text colour.
QColor varianceColor(TillViewModel::VarianceTone tone, const QPalette& palette)
{
    switch (tone) {
    case TillViewModel::VarianceTone::balanced: return Palette::success();
    case TillViewModel::VarianceTone::over: return Palette::blue();
    case TillViewModel::VarianceTone::shortOf: return Palette::error();
    case TillViewModel::VarianceTone::none: break;
    }
    return palette.color(QPalette::PlaceholderText);
}

} // namespace

TillManagementView::TillManagementView(AppEnvironment* environment, SessionStore& session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_viewModel(new TillViewModel(environment, this))
{
    setObjectName(QStringLiteral("tillManagementView"));
    setWindowTitle(QStringLiteral("Till & Shifts"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tillScroll"));
    // The content stretches to the viewport's width instead of keeping its size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the scroll bar always present, the content width stays the same when the history grows
    // past the window's height.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto* title = tillHeadline(QStringLiteral("Till & Shifts"), content, 1.8);
    title->setObjectName(QStringLiteral("tillTitle"));
    column->addWidget(title);

    // Its room is kept, so the till's fields and buttons stay where they were as a message comes
    // and goes.
    m_error = new MessageLabel(content);
    m_error->setObjectName(QStringLiteral("tillErrorLabel"));
    m_error->holdLines(2);
    column->addWidget(m_error);

    m_backupNote = new QFrame(content);
    m_backupNote->setObjectName(QStringLiteral("tillBackupNote"));
    // The note is tinted with the success colour at alpha 31 of 255, about 12 percent. The
    // object-name selector keeps the background and rounded corners off the labels inside it.
    m_backupNote->setStyleSheet(QStringLiteral("#tillBackupNote { background: rgba(%1, %2, %3, 31); border-radius: 10px; }")
                                    .arg(Palette::success().red())
                                    .arg(Palette::success().green())
                                    .arg(Palette::success().blue()));
    auto* noteRow = new QHBoxLayout(m_backupNote);
    noteRow->setContentsMargins(12, 12, 12, 12);
    auto* noteIcon = new QLabel(m_backupNote);
    noteIcon->setPixmap(SymbolIcons::pixmap(QStringLiteral("checkmark.circle.fill"), 18, Palette::success(), devicePixelRatioF()));
    m_backupText = new QLabel(m_backupNote);
    m_backupText->setObjectName(QStringLiteral("tillBackupText"));
    m_backupText->setTextFormat(Qt::PlainText);
    m_backupText->setWordWrap(true);
    // Lets the user select and copy the backup message.
    m_backupText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_backupText->setStyleSheet(Palette::textStyle(Palette::success()));
    noteRow->addWidget(noteIcon, 0, Qt::AlignTop);
    noteRow->addWidget(m_backupText, 1);
    column->addWidget(m_backupNote);

    // Both cards are built and added once; refresh then toggles which one is visible.
    m_openFloatCard = buildOpenFloatCard();
    m_openShiftCard = buildOpenShiftCard();
    column->addWidget(m_openFloatCard);
    column->addWidget(m_openShiftCard);

    column->addWidget(tillHeadline(QStringLiteral("Shift History"), content));
    m_noHistory = new CaptionLabel(QStringLiteral("No closed shifts yet."), content);
    m_noHistory->setObjectName(QStringLiteral("noClosedShiftsLabel"));
    column->addWidget(m_noHistory);
    // History rows go into this bare layout, which sits between the empty-history caption and the
    // closing stretch.
    m_history = new QVBoxLayout;
    m_history->setSpacing(24);
    column->addLayout(m_history);
    column->addStretch(1);

    connect(m_viewModel, &TillViewModel::errorMessageChanged, this, &TillManagementView::showMessages);
    connect(m_viewModel, &TillViewModel::backupMessageChanged, this, &TillManagementView::showMessages);
    connect(m_viewModel, &TillViewModel::shiftsChanged, this, &TillManagementView::refresh);
    // Both are run once so the screen shows the model's state before any signal arrives.
    showMessages();
    refresh();
}

// Takes pointers to a getter, a setter and a change signal on TillViewModel. The field starts with
// the getter's text, every textChanged is passed to the setter, and the model's change signal
// writes the text back only when it differs. For example, typing "5" calls set("5"), which emits
// changed; the field already reads "5", so setText is skipped. That breaks the loop and leaves the
// cursor where it was.
void TillManagementView::bindField(QLineEdit* field, const QString& (TillViewModel::*get)() const, void (TillViewModel::*set)(const QString&),
                                   void (TillViewModel::*changed)())
{
    field->setText((m_viewModel->*get)());
    // textChanged, unlike textEdited, also forwards the text written back below, but the
    // comparison there stops the round trip.
    connect(field, &QLineEdit::textChanged, m_viewModel, [this, set](const QString& text) { (m_viewModel->*set)(text); });
    connect(m_viewModel, changed, field, [this, field, get] {
        if (field->text() != (m_viewModel->*get)())
            field->setText((m_viewModel->*get)());
    });
}

QWidget* TillManagementView::buildOpenFloatCard()
{
    QFrame* card = tillCard(this, QStringLiteral("openFloatCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(tillHeadline(QStringLiteral("Open Till"), card));
    column->addWidget(new CaptionLabel(QStringLiteral("Enter the opening cash float to start a new shift."), card));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Opening Float"), card));
    // Kept as a member so focusRefusedField can hand it focus.
    auto* field = m_openingFloat = new QLineEdit(card);
    field->setObjectName(QStringLiteral("openingFloatField"));
    field->setPlaceholderText(QStringLiteral("0.00"));
    field->setFixedWidth(120);
    bindField(field, &TillViewModel::openingFloatText, &TillViewModel::setOpeningFloatText, &TillViewModel::openingFloatTextChanged);
    row->addWidget(field);
    auto* open = tillButton(QStringLiteral("lock.open.fill"), QStringLiteral("Open Till"), QStringLiteral("openTillButton"), card);
    row->addWidget(open);
    row->addStretch(1);
    column->addLayout(row);
    // Shared by the button and by Return. With no environment nothing is opened, but
    // focusRefusedField still runs.
    const auto openTill = [this] {
        if (m_environment)
            m_viewModel->openShift(*m_environment, m_session);
        focusRefusedField();
    };
    connect(open, &QPushButton::clicked, this, openTill);
    // Return after typing the float opens the till, as the button does.
    new SubmitOnReturn(field, openTill);
    return card;
}

QWidget* TillManagementView::buildOpenShiftCard()
{
    QFrame* card = tillCard(this, QStringLiteral("openShiftCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* dot = new QLabel(card);
    dot->setPixmap(SymbolIcons::pixmap(QStringLiteral("circle.fill"), 12, Palette::success(), devicePixelRatioF()));
    m_shiftHeader = new QLabel(card);
    m_shiftHeader->setObjectName(QStringLiteral("tillOpenHeader"));
    m_shiftHeader->setTextFormat(Qt::PlainText);
    m_shiftHeader->setStyleSheet(Palette::textStyle(Palette::success()));
    m_since = new CaptionLabel(QString(), card);
    m_since->setObjectName(QStringLiteral("tillSinceLabel"));
    m_since->setWordWrap(false);
    header->addWidget(dot);
    header->addWidget(m_shiftHeader);
    header->addStretch(1);
    header->addWidget(m_since);
    column->addLayout(header);

    m_figures = new QWidget(card);
    m_figures->setObjectName(QStringLiteral("tillFigures"));
    auto* figures = new QHBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(14);
    column->addWidget(m_figures);

    column->addWidget(tillDivider(card));
    column->addWidget(tillHeadline(QStringLiteral("Paid In / Paid Out"), card, 1.0));
    auto* payRow = new QHBoxLayout;
    // QButtonGroup is exclusive by default, so only one of Paid In and Paid Out can be checked.
    m_payType = new QButtonGroup(card);
    auto* paidIn = new QPushButton(QStringLiteral("Paid In"), card);
    paidIn->setObjectName(QStringLiteral("paidInChoice"));
    auto* paidOut = new QPushButton(QStringLiteral("Paid Out"), card);
    paidOut->setObjectName(QStringLiteral("paidOutChoice"));
    for (QPushButton* choice : {paidIn, paidOut}) {
        choice->setCheckable(true);
        choice->setAutoDefault(false);
        choice->setFixedWidth(100);
        payRow->addWidget(choice);
    }
    // No spacing, so the two choices sit side by side as one segmented control.
    payRow->setSpacing(0);
    // Each button's id is its CashMovementType value, so idClicked can turn the id back into the
    // type. The model's payType must be one of these two types for button() to find a button to
    // check.
    m_payType->addButton(paidIn, int(CashMovementType::payIn));
    m_payType->addButton(paidOut, int(CashMovementType::payOut));
    m_payType->button(int(m_viewModel->payType()))->setChecked(true);
    connect(m_payType, &QButtonGroup::idClicked, m_viewModel, [this](int id) { m_viewModel->setPayType(CashMovementType(id)); });
    // Keeps the checked button in step when the model changes the type itself.
    connect(m_viewModel, &TillViewModel::payTypeChanged, this, [this] { m_payType->button(int(m_viewModel->payType()))->setChecked(true); });
    auto* amount = m_payAmount = new QLineEdit(card);
    amount->setObjectName(QStringLiteral("payAmountField"));
    amount->setPlaceholderText(QStringLiteral("Amount"));
    amount->setFixedWidth(100);
    bindField(amount, &TillViewModel::payAmountText, &TillViewModel::setPayAmountText, &TillViewModel::payAmountTextChanged);
    auto* reason = new QLineEdit(card);
    reason->setObjectName(QStringLiteral("payReasonField"));
    reason->setPlaceholderText(QStringLiteral("Reason"));
    bindField(reason, &TillViewModel::payReason, &TillViewModel::setPayReason, &TillViewModel::payReasonChanged);
    auto* record = tillButton(QStringLiteral("plus"), QStringLiteral("Record"), QStringLiteral("recordMovementButton"), card);
    payRow->addSpacing(12);
    payRow->addWidget(amount);
    payRow->addWidget(reason, 1);
    payRow->addWidget(record);
    column->addLayout(payRow);
    // Records only when a shift is shown, since the movement is added to m_shown.
    connect(record, &QPushButton::clicked, this, [this] {
        if (m_environment && m_shown)
            m_viewModel->recordCashMovement(*m_shown, *m_environment, m_session);
        focusRefusedField();
    });

    // The movement rows get their own widget, so refresh can hide the whole list when it is empty.
    auto* movementList = new QWidget(card);
    movementList->setObjectName(QStringLiteral("movementList"));
    m_movements = new QVBoxLayout(movementList);
    m_movements->setContentsMargins(0, 0, 0, 0);
    m_movements->setSpacing(16);
    column->addWidget(movementList);

    column->addWidget(tillDivider(card));
    column->addWidget(tillHeadline(QStringLiteral("Close Till"), card, 1.0));
    auto* closeRow = new QHBoxLayout;
    closeRow->addWidget(new QLabel(QStringLiteral("Counted Cash"), card));
    auto* counted = m_countedCash = new QLineEdit(card);
    counted->setObjectName(QStringLiteral("countedCashField"));
    counted->setPlaceholderText(QStringLiteral("0.00"));
    counted->setFixedWidth(100);
    bindField(counted, &TillViewModel::countedCashText, &TillViewModel::setCountedCashText, &TillViewModel::countedCashTextChanged);
    auto* notes = new QLineEdit(card);
    notes->setObjectName(QStringLiteral("closingNotesField"));
    notes->setPlaceholderText(QStringLiteral("Notes"));
    bindField(notes, &TillViewModel::closingNotes, &TillViewModel::setClosingNotes, &TillViewModel::closingNotesChanged);
    auto* close = tillButton(QStringLiteral("lock.fill"), QStringLiteral("Close Till"), QStringLiteral("closeTillButton"), card);
    closeRow->addWidget(counted);
    closeRow->addWidget(notes, 1);
    closeRow->addWidget(close);
    column->addLayout(closeRow);
    // Closes only the shown shift. Like openTill, it runs focusRefusedField even when nothing was
    // closed.
    const auto closeTill = [this] {
        if (m_environment && m_shown)
            m_viewModel->closeShift(*m_shown, *m_environment, m_session);
        focusRefusedField();
    };
    connect(close, &QPushButton::clicked, this, closeTill);
    // Return after typing the count closes the till, as the button does.
    new SubmitOnReturn(counted, closeTill);
    return card;
}

void TillManagementView::showMessages()
{
    // With no message, the label gets an empty string; the backup note below is hidden altogether
    // instead.
    m_error->setMessage(m_viewModel->errorMessage().value_or(QString()));
    m_backupText->setText(m_viewModel->backupMessage().value_or(QString()));
    m_backupNote->setVisible(m_viewModel->backupMessage().has_value());
}

void TillManagementView::focusRefusedField()
{
    // Read after each action; with no refused field, focus stays where it is.
    const std::optional<TillViewModel::CashField> refused = m_viewModel->refusedField();
    if (!refused)
        return;
    switch (*refused) {
    case TillViewModel::CashField::openingFloat: RefusedFieldFocus::give(m_openingFloat); break;
    case TillViewModel::CashField::payAmount: RefusedFieldFocus::give(m_payAmount); break;
    case TillViewModel::CashField::countedCash: RefusedFieldFocus::give(m_countedCash); break;
    }
}

void TillManagementView::refresh()
{
    const std::vector<TillShift*>& shifts = m_viewModel->shifts();
    // shownShift returns null when no shift is to be shown, so the Open Till card appears in place
    // of the shift card.
    m_shown = TillViewModel::shownShift(shifts);
    m_openFloatCard->setVisible(!m_shown);
    m_openShiftCard->setVisible(m_shown != nullptr);
    if (m_shown)
        fillOpenShiftCard(*m_shown);
    // History is rebuilt on every refresh, whether or not a shift is shown.
    fillHistory(TillViewModel::history(shifts));
}

void TillManagementView::fillOpenShiftCard(TillShift& shift)
{
    m_shiftHeader->setText(TillViewModel::openHeader(shift));
    m_since->setText(TillViewModel::sinceText(shift));

    clearTillLayout(m_figures->layout());
    // shiftFigures returns the cash-sales and expected-cash texts as a pair, unpacked here.
    const auto [cashSales, expected] = m_viewModel->shiftFigures(shift, m_environment);
    // The three figures are described in this local table, so each stat card is built by the same
    // loop with a fixed object name.
    const struct {
        const char* name;
        QString title;
        QString value;
        QString icon;
        QColor tint;
    } figures[] = {{"openingFloatFigure", QStringLiteral("Opening Float"), TillViewModel::money(shift.openingFloat()), QStringLiteral("banknote"), Palette::accent()},
                   {"cashSalesFigure", QStringLiteral("Cash Sales"), cashSales, QStringLiteral("cart.fill"), Palette::success()},
                   {"expectedCashFigure", QStringLiteral("Expected Cash"), expected, QStringLiteral("checkmark.circle"), Palette::purple()}};
    for (const auto& f : figures) {
        auto* card = new StatCard(f.title, f.value, std::nullopt, f.icon, f.tint, m_figures);
        card->setObjectName(QString::fromLatin1(f.name));
        m_figures->layout()->addWidget(card);
    }

    clearTillLayout(m_movements);
    // Movements are listed newest first; each row is parented to the movement list widget that
    // holds m_movements.
    for (CashMovement* m : TillViewModel::movementsNewestFirst(shift)) {
        auto* row = new QWidget(m_movements->parentWidget());
        row->setObjectName(QStringLiteral("movementRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* kind = new CaptionLabel(TillViewModel::movementLabel(*m), row);
        kind->setObjectName(QStringLiteral("movementKind"));
        kind->setForegroundRole(QPalette::WindowText);
        auto* reason = new CaptionLabel(m->reason(), row);
        reason->setObjectName(QStringLiteral("movementReason"));
        // The reason is shown exactly as typed, with no rich-text interpretation.
        reason->setTextFormat(Qt::PlainText);
        auto* amount = new CaptionLabel(TillViewModel::money(m->amount()), row);
        amount->setObjectName(QStringLiteral("movementAmount"));
        amount->setForegroundRole(QPalette::WindowText);
        for (QLabel* l : {static_cast<QLabel*>(kind), static_cast<QLabel*>(reason), static_cast<QLabel*>(amount)})
            l->setWordWrap(false);
        line->addWidget(kind);
        line->addWidget(reason);
        line->addStretch(1);
        line->addWidget(amount);
        m_movements->addWidget(row);
    }
    // The list is hidden when the shift has no movements, so its spacing leaves no empty gap in
    // the card.
    m_movements->parentWidget()->setVisible(m_movements->count() > 0);
}

void TillManagementView::fillHistory(const std::vector<TillShift*>& closed)
{
    clearTillLayout(m_history);
    // The caption shows only when there are no closed shifts.
    m_noHistory->setVisible(closed.empty());
    for (TillShift* shift : closed) {
        QFrame* row = tillCard(this, QStringLiteral("shiftHistoryRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 10, 10, 10);
        auto* left = new QVBoxLayout;
        left->setSpacing(2);
        auto* name = tillHeadline(TillViewModel::historyName(*shift), row, 1.0);
        name->setObjectName(QStringLiteral("historyName"));
        name->setTextFormat(Qt::PlainText);
        auto* times = new CaptionLabel(TillViewModel::historyTimes(*shift), row);
        times->setObjectName(QStringLiteral("historyTimes"));
        left->addWidget(name);
        left->addWidget(times);
        line->addLayout(left);
        line->addStretch(1);
        auto* right = new QVBoxLayout;
        right->setSpacing(2);
        // A missing expected or counted amount is shown as money(0).
        auto* expected = new CaptionLabel(QStringLiteral("Expected ") + TillViewModel::money(shift->expectedCash().value_or(0)), row);
        expected->setObjectName(QStringLiteral("historyExpected"));
        auto* counted = new CaptionLabel(QStringLiteral("Counted ") + TillViewModel::money(shift->countedCash().value_or(0)), row);
        counted->setObjectName(QStringLiteral("historyCounted"));
        // The text and the colour both come from the shift's variance, so the colour's tone always
        // matches the figure shown.
        auto* variance = new CaptionLabel(TillViewModel::varianceText(shift->variance()), row);
        variance->setObjectName(QStringLiteral("historyVariance"));
        QFont bold = variance->font();
        bold.setBold(true);
        variance->setFont(bold);
        variance->setStyleSheet(Palette::textStyle(varianceColor(TillViewModel::varianceTone(shift->variance()), palette())));
        times->setWordWrap(false);
        // The three amounts stack right-aligned on the right side of the card, facing the name and
        // times on the left.
        for (QLabel* l : {expected, counted, variance}) {
            l->setWordWrap(false);
            l->setAlignment(Qt::AlignRight);
            right->addWidget(l);
        }
        line->addLayout(right);
        m_history->addWidget(row);
    }
}
