/*
 * Builds the Customers screen on the shared list-and-detail base. The constructor lays out the
 * contact, loyalty, account and history groups once and wires each field to CustomersViewModel.
 * showDetail then rewrites every field and rebuilds the three history lists from the selected
 * customer each time the detail is drawn. Field edits reach the view model only through signals
 * that fire on user input, so text that showDetail writes back is not sent to it again. Each of
 * the payment and points sheets opens window-modal, at most one at a time, and closing either one
 * calls refreshDetail so balances and histories are drawn again.
 */
#include "Views/Customers/CustomersView.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/SymbolIcons.h"
#include "Models/Customer.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Sale.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Palette.h"
#include "ViewModels/CustomersViewModel.h"
#include "Views/Customers/AdjustPointsSheet.h"
#include "Views/Customers/ReceiveAccountPaymentSheet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Names and texts that the list-detail base uses for this screen: object names for the list,
// search field, buttons and empty states, plus their titles, symbols and messages.
ListDetailTexts customersTexts()
{
    ListDetailTexts t;
    t.screenName = QStringLiteral("customersView");
    t.title = QStringLiteral("Customers");
    t.listName = QStringLiteral("customerList");
    t.noRecordsSymbol = QStringLiteral("person.2");
    t.noRecordsName = QStringLiteral("noCustomersState");
    t.noRecordsTitle = QStringLiteral("No customers");
    t.noRecordsMessage = QStringLiteral("Add a customer to track purchase history and loyalty points.");
    t.searchName = QStringLiteral("customerSearchField");
    t.searchPlaceholder = QStringLiteral("Search customers");
    t.newName = QStringLiteral("newCustomerButton");
    t.newTitle = QStringLiteral("New Customer");
    t.noSelectionSymbol = QStringLiteral("person.crop.circle");
    t.noSelectionName = QStringLiteral("noCustomerSelectedState");
    t.noSelectionTitle = QStringLiteral("Select a customer");
    t.noSelectionMessage = QStringLiteral("Choose a customer to view details and purchase history.");
    t.detailName = QStringLiteral("customerDetail");
    t.errorName = QStringLiteral("customerErrorLabel");
    return t;
}

// Empties a history layout before showDetail rebuilds it. Items are taken from the front until
// none are left. Every layout item is deleted, and only items that hold a widget have a widget to
// free.
void clearCustomerRows(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the pane at once; freed when the event loop is back.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

// The large figure font for the points balance and the balance owed. It is a bold copy of the base
// with a monospace hint and 1.2 times the point size, so a 10 pt base becomes 12 pt.
QFont customerFigureFont(const QFont& base)
{
    QFont f = base;
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setStyleHint(QFont::Monospace);
    return f;
}

// One history row: a description over a caption on the left, a coloured figure and a column on
// the right.
QWidget* customerHistoryRow(const char* objectName, const QString& title, const QString& caption, const QString& figure, const QColor& tint,
                            const QString& column, int columnWidth, bool struck = false, const QString& flag = QString())
{
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(objectName));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* name = new QLabel(title, row);
    name->setObjectName(QStringLiteral("rowTitle"));
    name->setTextFormat(Qt::PlainText);
    text->addWidget(name);
    auto* when = new CaptionLabel(caption, row);
    when->setObjectName(QStringLiteral("rowCaption"));
    text->addWidget(when);
    line->addLayout(text, 1);
    // The flag label is added only when text is given. Purchase rows pass Voided for a voided sale
    // and an empty string otherwise.
    if (!flag.isEmpty()) {
        auto* voided = new QLabel(flag, row);
        voided->setObjectName(QStringLiteral("rowFlag"));
        voided->setStyleSheet(Palette::textStyle(Palette::error()) + QStringLiteral(" font-weight: bold;"));
        line->addWidget(voided);
    }
    auto* amount = new QLabel(figure, row);
    amount->setObjectName(QStringLiteral("rowFigure"));
    // A default-constructed QColor is invalid, so purchase rows, which pass QColor(), keep the
    // label's ordinary colour.
    if (tint.isValid())
        amount->setStyleSheet(Palette::textStyle(tint));
    QFont digits = amount->font();
    digits.setStyleHint(QFont::Monospace);
    // When struck is set, a line is drawn through the figure; only purchase rows of voided sales
    // set it.
    digits.setStrikeOut(struck);
    amount->setFont(digits);
    line->addWidget(amount);
    // A width of 0 leaves the trailing column out, as purchase rows do. Account rows use 90 and
    // points rows 60, and the fixed width keeps that column the same size on every row of a list.
    if (columnWidth > 0) {
        auto* after = new QLabel(column, row);
        after->setObjectName(QStringLiteral("rowColumn"));
        after->setFixedWidth(columnWidth);
        after->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(after);
    }
    return row;
}

} // namespace

// The view model handed to the base is a CustomersViewModel, which is what lets viewModel() cast
// it back.
CustomersView::CustomersView(AppEnvironment* environment, SessionStore* session, QWidget* parent)
    : ListDetailView(new CustomersViewModel(environment, session), customersTexts(), parent), m_environment(environment), m_session(session)
{
    QWidget* detail = this->detail();
    QVBoxLayout* column = detailColumn();
    auto* contact = new QGroupBox(QStringLiteral("Contact"), detail);
    auto* form = new QFormLayout(contact);
    // Each call adds one labelled row to the Contact form and returns its line edit, so the rows
    // appear in call order.
    auto makeField = [&](const QString& label, const char* name) {
        auto* field = new QLineEdit(contact);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(label, field);
        return field;
    };
    m_name = makeField(QStringLiteral("Name"), "customerNameField");
    m_phone = makeField(QStringLiteral("Phone"), "customerPhoneField");
    m_email = makeField(CustomersViewModel::emailTitle, "customerEmailField");
    // The message goes under the form's last row, so it must come right after the e-mail row is
    // added and before Address.
    MessageLabel* emailMessage = MessageLabel::underLastRow(form, QStringLiteral("customerEmailMessage"));
    m_address = makeField(QStringLiteral("Address"), "customerAddressField");
    column->addWidget(contact);

    auto* loyalty = new QGroupBox(QStringLiteral("Loyalty Points"), detail);
    auto* loyaltyColumn = new QVBoxLayout(loyalty);
    auto* pointsRow = new QHBoxLayout;
    pointsRow->addWidget(new QLabel(QStringLiteral("Points Balance"), loyalty));
    pointsRow->addStretch(1);
    m_points = new QLabel(loyalty);
    m_points->setObjectName(QStringLiteral("pointsBalance"));
    m_points->setFont(customerFigureFont(m_points->font()));
    pointsRow->addWidget(m_points);
    m_pointsValue = new QLabel(loyalty);
    m_pointsValue->setObjectName(QStringLiteral("pointsValue"));
    m_pointsValue->setForegroundRole(QPalette::PlaceholderText);
    pointsRow->addWidget(m_pointsValue);
    loyaltyColumn->addLayout(pointsRow);
    auto* adjustRow = new QHBoxLayout;
    auto* adjust = new QPushButton(SymbolIcons::icon(QStringLiteral("star.circle")), QStringLiteral("Adjust Points…"), loyalty);
    adjust->setObjectName(QStringLiteral("adjustPointsButton"));
    adjustRow->addWidget(adjust);
    adjustRow->addStretch(1);
    loyaltyColumn->addLayout(adjustRow);
    m_noPoints = new CaptionLabel(QStringLiteral("No points yet. Points are earned automatically when this customer is on a sale."), loyalty);
    m_noPoints->setObjectName(QStringLiteral("noPointsNote"));
    loyaltyColumn->addWidget(m_noPoints);
    column->addWidget(loyalty);

    auto* account = new QGroupBox(QStringLiteral("Account (credit sales)"), detail);
    auto* accountColumn = new QVBoxLayout(account);
    m_allowCredit = new QCheckBox(QStringLiteral("Allow Credit (On Account)"), account);
    m_allowCredit->setObjectName(QStringLiteral("allowCreditToggle"));
    accountColumn->addWidget(m_allowCredit);
    // The label, hint and field share one container so showDetail can enable or disable the whole
    // credit-limit row from the customer's allowCredit setting.
    m_creditLimitRow = new QWidget(account);
    auto* limitRow = new QHBoxLayout(m_creditLimitRow);
    limitRow->setContentsMargins(0, 0, 0, 0);
    limitRow->addWidget(new QLabel(CustomersViewModel::creditLimitTitle, m_creditLimitRow));
    limitRow->addWidget(new CaptionLabel(QStringLiteral("(0 = no limit)"), m_creditLimitRow));
    limitRow->addStretch(1);
    m_creditLimit = new QLineEdit(m_creditLimitRow);
    m_creditLimit->setObjectName(QStringLiteral("creditLimitField"));
    m_creditLimit->setFixedWidth(110);
    m_creditLimit->setAlignment(Qt::AlignRight);
    limitRow->addWidget(m_creditLimit);
    accountColumn->addWidget(m_creditLimitRow);
    MessageLabel* limitMessage = MessageLabel::forField(QStringLiteral("creditLimitMessage"), account);
    accountColumn->addWidget(limitMessage);
    auto* balanceRow = new QHBoxLayout;
    balanceRow->addWidget(new QLabel(QStringLiteral("Balance Owed"), account));
    balanceRow->addStretch(1);
    m_balance = new QLabel(account);
    m_balance->setObjectName(QStringLiteral("balanceOwed"));
    m_balance->setFont(customerFigureFont(m_balance->font()));
    balanceRow->addWidget(m_balance);
    accountColumn->addLayout(balanceRow);
    auto* accountButtons = new QHBoxLayout;
    m_receivePayment = new QPushButton(SymbolIcons::icon(QStringLiteral("banknote")), QStringLiteral("Receive Payment…"), account);
    m_receivePayment->setObjectName(QStringLiteral("receivePaymentButton"));
    m_statement = new QPushButton(SymbolIcons::icon(QStringLiteral("doc.richtext")), QStringLiteral("Statement PDF"), account);
    m_statement->setObjectName(QStringLiteral("statementButton"));
    accountButtons->addWidget(m_receivePayment);
    accountButtons->addWidget(m_statement);
    accountButtons->addStretch(1);
    accountColumn->addLayout(accountButtons);
    column->addWidget(account);

    m_accountHistory = new QGroupBox(QStringLiteral("Account History"), detail);
    m_accountHistory->setObjectName(QStringLiteral("accountHistory"));
    m_accountRows = new QVBoxLayout(m_accountHistory);
    column->addWidget(m_accountHistory);

    // The save button sits after the account history and before the points and purchase histories.
    column->addWidget(saveButton(QStringLiteral("saveCustomerButton")));

    m_pointsHistory = new QGroupBox(QStringLiteral("Points History"), detail);
    m_pointsHistory->setObjectName(QStringLiteral("pointsHistory"));
    m_pointsRows = new QVBoxLayout(m_pointsHistory);
    column->addWidget(m_pointsHistory);

    auto* purchases = new QGroupBox(QStringLiteral("Purchase History"), detail);
    purchases->setObjectName(QStringLiteral("purchaseHistory"));
    m_purchaseRows = new QVBoxLayout(purchases);
    column->addWidget(purchases);

    auto* remove = new QPushButton(QStringLiteral("Delete Customer"), detail);
    remove->setObjectName(QStringLiteral("deleteCustomerButton"));
    remove->setStyleSheet(Palette::textStyle(Palette::error()));
    column->addWidget(remove, 0, Qt::AlignLeft);
    column->addStretch(1);

    CustomersViewModel* vm = &viewModel();
    // textEdited fires only for typing, not for setText, so the text showDetail puts back does not
    // return to the view model as an edit.
    connect(m_name, &QLineEdit::textEdited, vm, &CustomersViewModel::setName);
    connect(m_phone, &QLineEdit::textEdited, vm, &CustomersViewModel::setPhone);
    connect(m_email, &QLineEdit::textEdited, vm, &CustomersViewModel::setEmail);
    connect(m_address, &QLineEdit::textEdited, vm, &CustomersViewModel::setAddress);
    saveOnReturn({m_name, m_phone, m_email, m_address});
    // clicked, unlike toggled, is not emitted by setChecked, so showDetail can set the box without
    // writing to the view model.
    connect(m_allowCredit, &QCheckBox::clicked, vm, &CustomersViewModel::setAllowCredit);
    // Leaving the field commits the typed limit, except while isShowingDetail() reports true.
    connect(m_creditLimit, &QLineEdit::editingFinished, this, [this, vm] {
        if (!isShowingDetail())
            vm->commitCreditLimitText(m_creditLimit->text());
    });
    // Return takes the typed limit before saving (editingFinished comes after returnPressed).
    connect(m_creditLimit, &QLineEdit::returnPressed, this, [this, vm] {
        vm->commitCreditLimitText(m_creditLimit->text());
        vm->save();
    });
    connect(adjust, &QPushButton::clicked, this, &CustomersView::openAdjustPoints);
    connect(m_receivePayment, &QPushButton::clicked, this, &CustomersView::openPaymentSheet);
    connect(m_statement, &QPushButton::clicked, this, &CustomersView::exportStatement);
    deleteOnConfirm(remove, m_environment);
    refusableField(CustomersViewModel::emailField, m_email, emailMessage);
    refusableField(CustomersViewModel::creditLimitField, m_creditLimit, limitMessage);
    // This call comes last, once every widget and connection that showDetail uses is in place.
    start();
}

// The cast holds because the constructor gives the base a CustomersViewModel.
CustomersViewModel& CustomersView::viewModel() const { return static_cast<CustomersViewModel&>(listViewModel()); }

// The sheet is held in a QPointer, so this reads null again once the sheet, which is deleted on
// close, is gone.
ReceiveAccountPaymentSheet* CustomersView::paymentSheet() const { return m_paymentSheet; }

AdjustPointsSheet* CustomersView::adjustPointsSheet() const { return m_adjustSheet; }

// Rewrites the detail from the selected customer and the view model's figures. The customer
// pointer is dereferenced without a check, so this relies on a customer being selected.
void CustomersView::showDetail()
{
    CustomersViewModel* vm = &viewModel();
    Customer* c = vm->selected();
    keepText(m_name, c->name());
    keepText(m_phone, c->phone());
    keepText(m_email, vm->emailFieldText());
    keepText(m_address, c->address());
    // A refresh while the limit field has focus leaves the typed text alone instead of replacing
    // it mid-edit.
    if (!m_creditLimit->hasFocus())
        keepText(m_creditLimit, vm->creditLimitText());
    m_allowCredit->setChecked(c->allowCredit());
    // The limit row can be edited only when the customer allows credit.
    m_creditLimitRow->setEnabled(c->allowCredit());

    // Each figure read once: the detail is drawn again on every refresh, a sale at the till too.
    const CustomerFigures figures = vm->figures();
    m_points->setText(vm->pointsBalanceText());
    m_pointsValue->setText(vm->pointsValueText());
    // An empty value text hides its label rather than leaving a gap.
    m_pointsValue->setVisible(!m_pointsValue->text().isEmpty());
    m_noPoints->setVisible(figures.pointsHistory.empty());

    m_balance->setText(figures.balanceText);
    // An owed balance is drawn in the warning colour. Otherwise the style is cleared, so an
    // earlier warning colour does not stay after the debt is paid.
    m_balance->setStyleSheet(figures.balanceIsOwed ? Palette::textStyle(Palette::warning()) : QString());
    m_receivePayment->setEnabled(figures.canReceivePayment);
    m_statement->setEnabled(figures.canExportStatement);

    clearCustomerRows(m_accountRows);
    const std::vector<AccountEntry>& ledger = figures.accountHistory;
    // Account rows: a charge above zero shows in the warning colour and any other entry in the
    // success colour, with the running balance in a 90-wide column.
    for (const AccountEntry& e : ledger)
        m_accountRows->addWidget(customerHistoryRow("accountRow", e.description(), DateHelpers::abbreviatedDateTime(e.date),
                                                    CustomersViewModel::accountMovementText(e),
                                                    e.charge > 0 ? Palette::warning() : Palette::success(), Currency::format(e.balance), 90));
    // The group is hidden when the ledger has no entries.
    m_accountHistory->setVisible(!ledger.empty());

    clearCustomerRows(m_pointsRows);
    const std::vector<LoyaltyEntry*>& points = figures.pointsHistory;
    // Points rows: a gain above zero shows in the success colour and zero or a loss in the warning
    // colour, with the balance after the entry in a 60-wide column.
    for (const LoyaltyEntry* e : points)
        m_pointsRows->addWidget(customerHistoryRow("pointsRow", e->description(), DateHelpers::abbreviatedDateTime(e->timestamp()),
                                                   CustomersViewModel::pointsText(*e), e->points() > 0 ? Palette::success() : Palette::warning(),
                                                   QString::number(e->balanceAfter()), 60));
    m_pointsHistory->setVisible(!points.empty());

    clearCustomerRows(m_purchaseRows);
    const std::vector<Sale*> sales = vm->purchaseHistory();
    // An empty history gets a note instead of rows; addWidget moves the parentless label into the
    // group.
    if (sales.empty()) {
        auto* none = new QLabel(QStringLiteral("No purchases yet."));
        none->setObjectName(QStringLiteral("noPurchasesNote"));
        none->setForegroundRole(QPalette::PlaceholderText);
        m_purchaseRows->addWidget(none);
    }
    // Purchase rows have no tint and no trailing column; a voided sale is struck through and
    // flagged.
    for (const Sale* s : sales)
        m_purchaseRows->addWidget(customerHistoryRow("purchaseRow", s->invoiceNumber(), DateHelpers::abbreviatedDateTime(s->timestamp()),
                                                     Currency::format(s->total()), QColor(), QString(), 0, s->isVoided(),
                                                     s->isVoided() ? QStringLiteral("Voided") : QString()));
}

// Opens the payment sheet for the selected customer with the balance the customer owes. Nothing
// happens when there is no selection, when the sheet is already open, when the view model refuses
// payments or when saving the typed edits fails. saveTyped is checked last, so it runs only once
// the other checks pass.
void CustomersView::openPaymentSheet()
{
    CustomersViewModel* vm = &viewModel();
    Customer* c = vm->selected();
    if (!c || m_paymentSheet || !vm->canReceivePayment() || !vm->saveTyped())
        return;
    m_paymentSheet = new ReceiveAccountPaymentSheet(*c, vm->balance(*c), m_environment, m_session, this);
    // Deleting the sheet on close also resets m_paymentSheet through its QPointer, which lets the
    // sheet be opened again.
    m_paymentSheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes on both Record Payment and Cancel, so the detail is redrawn either way.
    connect(m_paymentSheet, &QDialog::finished, this, &CustomersView::refreshDetail);
    // open() shows the sheet window-modal and returns at once; the result arrives through
    // finished.
    m_paymentSheet->open();
}

void CustomersView::openAdjustPoints()
{
    CustomersViewModel* vm = &viewModel();
    Customer* c = vm->selected();
    // These are the same guards as for the payment sheet, except for the can-receive check.
    if (!c || m_adjustSheet || !vm->saveTyped())
        return;
    m_adjustSheet = new AdjustPointsSheet(*c, m_environment, m_session, this);
    m_adjustSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_adjustSheet, &QDialog::finished, this, &CustomersView::refreshDetail);
    m_adjustSheet->open();
}

// Asks for a save path and writes the statement there. Nothing happens without an environment or
// its file dialogs, or when the view model cannot export. The suggested name is the view model's
// statement name with .pdf added.
void CustomersView::exportStatement()
{
    CustomersViewModel* vm = &viewModel();
    FileDialogs* dialogs = m_environment ? m_environment->fileDialogs() : nullptr;
    if (!dialogs || !vm->canExportStatement())
        return;
    const std::optional<QString> path =
        dialogs->chooseFileToSave(QStringLiteral("Statement PDF"), vm->statementFileName() + QStringLiteral(".pdf"), {QStringLiteral("PDF files (*.pdf)")});
    // A cancelled dialog yields no path, so nothing is written.
    if (path)
        vm->exportStatement(*path);
}
