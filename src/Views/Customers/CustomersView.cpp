#include "Views/Customers/CustomersView.h"

#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Components/SymbolIcons.h"
#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Palette.h"
#include "ViewModels/CustomersViewModel.h"
#include "Views/Customers/AdjustPointsSheet.h"
#include "Views/Customers/CustomerListModel.h"
#include "Views/Customers/CustomerRowDelegate.h"
#include "Views/Customers/ReceiveAccountPaymentSheet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Keeps the text as the user types it: only a different text is written into the field.
void customerFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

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
    if (!flag.isEmpty()) {
        auto* voided = new QLabel(flag, row);
        voided->setObjectName(QStringLiteral("rowFlag"));
        voided->setStyleSheet(Palette::textStyle(Palette::error()) + QStringLiteral(" font-weight: bold;"));
        line->addWidget(voided);
    }
    auto* amount = new QLabel(figure, row);
    amount->setObjectName(QStringLiteral("rowFigure"));
    if (tint.isValid())
        amount->setStyleSheet(Palette::textStyle(tint));
    QFont digits = amount->font();
    digits.setStyleHint(QFont::Monospace);
    digits.setStrikeOut(struck);
    amount->setFont(digits);
    line->addWidget(amount);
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

CustomersView::CustomersView(AppEnvironment* environment, SessionStore* session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_viewModel(new CustomersViewModel(environment, session, this)),
      m_model(new CustomerListModel(*m_viewModel, this))
{
    setObjectName(QStringLiteral("customersView"));
    setWindowTitle(QStringLiteral("Customers"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    // The list pane.
    auto* listPane = new QWidget(split);
    listPane->setMinimumWidth(340);
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    m_search = new QLineEdit(listPane);
    m_search->setObjectName(QStringLiteral("customerSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search customers"));
    m_search->setClearButtonEnabled(true);
    auto* newButton = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("New Customer"), listPane);
    newButton->setObjectName(QStringLiteral("newCustomerButton"));
    bar->addWidget(m_search, 1);
    bar->addWidget(newButton);
    listColumn->addLayout(bar);
    auto* divider = new QFrame(listPane);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    listColumn->addWidget(divider);
    m_listStack = new QStackedWidget(listPane);
    m_noCustomers = new EmptyStateView(QStringLiteral("person.2"), QStringLiteral("No customers"),
                                       QStringLiteral("Add a customer to track purchase history and loyalty points."), m_listStack);
    m_noCustomers->setObjectName(QStringLiteral("noCustomersState"));
    m_list = new QListView(m_listStack);
    m_list->setObjectName(QStringLiteral("customerList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new CustomerRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_listStack->addWidget(m_noCustomers);
    m_listStack->addWidget(m_list);
    listColumn->addWidget(m_listStack, 1);

    // The detail pane.
    m_detailStack = new QStackedWidget(split);
    m_detailStack->setMinimumWidth(380);
    m_noSelection = new EmptyStateView(QStringLiteral("person.crop.circle"), QStringLiteral("Select a customer"),
                                       QStringLiteral("Choose a customer to view details and purchase history."), m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noCustomerSelectedState"));
    m_detailStack->addWidget(m_noSelection);
    auto* scroll = new QScrollArea(m_detailStack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* detail = new QWidget(scroll);
    detail->setObjectName(QStringLiteral("customerDetail"));
    scroll->setWidget(detail);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);

    auto* contact = new QGroupBox(QStringLiteral("Contact"), detail);
    auto* form = new QFormLayout(contact);
    auto makeField = [&](const QString& label, const char* name) {
        auto* field = new QLineEdit(contact);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(label, field);
        return field;
    };
    m_name = makeField(QStringLiteral("Name"), "customerNameField");
    m_phone = makeField(QStringLiteral("Phone"), "customerPhoneField");
    m_email = makeField(QStringLiteral("Email"), "customerEmailField");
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
    m_creditLimitRow = new QWidget(account);
    auto* limitRow = new QHBoxLayout(m_creditLimitRow);
    limitRow->setContentsMargins(0, 0, 0, 0);
    limitRow->addWidget(new QLabel(QStringLiteral("Credit Limit"), m_creditLimitRow));
    limitRow->addWidget(new CaptionLabel(QStringLiteral("(0 = no limit)"), m_creditLimitRow));
    limitRow->addStretch(1);
    m_creditLimit = new QLineEdit(m_creditLimitRow);
    m_creditLimit->setObjectName(QStringLiteral("creditLimitField"));
    m_creditLimit->setFixedWidth(110);
    m_creditLimit->setAlignment(Qt::AlignRight);
    limitRow->addWidget(m_creditLimit);
    accountColumn->addWidget(m_creditLimitRow);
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

    m_error = new MessageLabel(detail);
    m_error->setObjectName(QStringLiteral("customerErrorLabel"));
    column->addWidget(m_error);
    auto* save = new QPushButton(QStringLiteral("Save"), detail);
    save->setObjectName(QStringLiteral("saveCustomerButton"));
    column->addWidget(save);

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
    m_detailStack->addWidget(scroll);

    split->addWidget(listPane);
    split->addWidget(m_detailStack);
    split->setStretchFactor(1, 1);

    connect(m_search, &QLineEdit::textChanged, m_viewModel, &CustomersViewModel::setSearchText);
    connect(newButton, &QPushButton::clicked, m_viewModel, &CustomersViewModel::newCustomer);
    connect(m_name, &QLineEdit::textEdited, m_viewModel, &CustomersViewModel::setName);
    connect(m_phone, &QLineEdit::textEdited, m_viewModel, &CustomersViewModel::setPhone);
    connect(m_email, &QLineEdit::textEdited, m_viewModel, &CustomersViewModel::setEmail);
    connect(m_address, &QLineEdit::textEdited, m_viewModel, &CustomersViewModel::setAddress);
    for (QLineEdit* field : {m_name, m_phone, m_email, m_address})
        connect(field, &QLineEdit::returnPressed, m_viewModel, &CustomersViewModel::save);
    connect(m_allowCredit, &QCheckBox::clicked, m_viewModel, &CustomersViewModel::setAllowCredit);
    connect(m_creditLimit, &QLineEdit::editingFinished, this, [this] {
        if (!m_syncing)
            m_viewModel->commitCreditLimitText(m_creditLimit->text());
    });
    // Return takes the typed limit before saving (editingFinished comes after returnPressed).
    connect(m_creditLimit, &QLineEdit::returnPressed, this, [this] {
        m_viewModel->commitCreditLimitText(m_creditLimit->text());
        m_viewModel->save();
    });
    connect(adjust, &QPushButton::clicked, this, &CustomersView::openAdjustPoints);
    connect(m_receivePayment, &QPushButton::clicked, this, &CustomersView::openPaymentSheet);
    connect(m_statement, &QPushButton::clicked, this, &CustomersView::exportStatement);
    connect(save, &QPushButton::clicked, m_viewModel, &CustomersViewModel::saveAndClose);
    connect(remove, &QPushButton::clicked, this, &CustomersView::confirmDelete);
    connect(m_viewModel, &CustomersViewModel::listChanged, this, &CustomersView::rebuildList);
    connect(m_viewModel, &CustomersViewModel::selectionChanged, this, [this] {
        syncListSelection();
        rebuildDetail();
    });
    connect(m_viewModel, &CustomersViewModel::errorChanged, this, [this] { m_error->setMessage(m_viewModel->errorMessage()); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_syncing || !current.isValid())
            return;
        m_viewModel->select(current.data(CustomerListModel::IdRole).toUuid());
    });
    if (m_environment) {
        // Sales, payments and points entries change what the rows and the detail show.
        const QStringList watched{Customer::entityDescriptor().name, Sale::entityDescriptor().name, Payment::entityDescriptor().name,
                                  CustomerPayment::entityDescriptor().name, LoyaltyEntry::entityDescriptor().name};
        connect(&m_environment->modelContext(), &ModelContext::didChange, this, [this, watched](const QStringList& types) {
            for (const QString& t : types) {
                if (watched.contains(t)) {
                    refresh();
                    return;
                }
            }
        });
    }
    rebuildList();
    rebuildDetail();
}

void CustomersView::refresh() { m_viewModel->refresh(); }

ReceiveAccountPaymentSheet* CustomersView::paymentSheet() const { return m_paymentSheet; }

AdjustPointsSheet* CustomersView::adjustPointsSheet() const { return m_adjustSheet; }

void CustomersView::rebuildList()
{
    std::vector<Customer*> customers = m_viewModel->filtered();
    m_listStack->setCurrentWidget(customers.empty() ? static_cast<QWidget*>(m_noCustomers) : m_list);
    m_syncing = true;
    m_model->setCustomers(std::move(customers));
    m_syncing = false;
    syncListSelection();
}

void CustomersView::syncListSelection()
{
    m_syncing = true;
    const QUuid selected = m_viewModel->selectedCustomerID();
    QModelIndex current;
    for (int row = 0; !selected.isNull() && row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        if (index.data(CustomerListModel::IdRole).toUuid() == selected)
            current = index;
    }
    if (current.isValid())
        m_list->setCurrentIndex(current);
    else
        m_list->clearSelection();
    m_syncing = false;
}

void CustomersView::rebuildDetail()
{
    Customer* c = m_viewModel->selected();
    if (!c) {
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    m_syncing = true;
    customerFieldText(m_name, c->name());
    customerFieldText(m_phone, c->phone());
    customerFieldText(m_email, m_viewModel->emailFieldText());
    customerFieldText(m_address, c->address());
    if (!m_creditLimit->hasFocus())
        customerFieldText(m_creditLimit, m_viewModel->creditLimitText());
    m_allowCredit->setChecked(c->allowCredit());
    m_creditLimitRow->setEnabled(c->allowCredit());

    m_points->setText(m_viewModel->pointsBalanceText());
    m_pointsValue->setText(m_viewModel->pointsValueText());
    m_pointsValue->setVisible(!m_pointsValue->text().isEmpty());
    m_noPoints->setVisible(m_viewModel->showsNoPointsNote());

    m_balance->setText(m_viewModel->balanceText());
    m_balance->setStyleSheet(m_viewModel->balanceIsOwed() ? Palette::textStyle(Palette::warning()) : QString());
    m_receivePayment->setEnabled(m_viewModel->canReceivePayment());
    m_statement->setEnabled(m_viewModel->canExportStatement());

    clearCustomerRows(m_accountRows);
    const std::vector<AccountEntry> ledger = m_viewModel->accountHistory();
    for (const AccountEntry& e : ledger)
        m_accountRows->addWidget(customerHistoryRow("accountRow", e.description(), DateHelpers::abbreviatedDateTime(e.date),
                                                    CustomersViewModel::accountMovementText(e),
                                                    e.charge > 0 ? Palette::warning() : Palette::success(), Currency::format(e.balance), 90));
    m_accountHistory->setVisible(!ledger.empty());

    clearCustomerRows(m_pointsRows);
    const std::vector<LoyaltyEntry*> points = m_viewModel->pointsHistory();
    for (const LoyaltyEntry* e : points)
        m_pointsRows->addWidget(customerHistoryRow("pointsRow", e->description(), DateHelpers::abbreviatedDateTime(e->timestamp()),
                                                   CustomersViewModel::pointsText(*e), e->points() > 0 ? Palette::success() : Palette::warning(),
                                                   QString::number(e->balanceAfter()), 60));
    m_pointsHistory->setVisible(!points.empty());

    clearCustomerRows(m_purchaseRows);
    const std::vector<Sale*> sales = m_viewModel->purchaseHistory();
    if (sales.empty()) {
        auto* none = new QLabel(QStringLiteral("No purchases yet."));
        none->setObjectName(QStringLiteral("noPurchasesNote"));
        none->setForegroundRole(QPalette::PlaceholderText);
        m_purchaseRows->addWidget(none);
    }
    for (const Sale* s : sales)
        m_purchaseRows->addWidget(customerHistoryRow("purchaseRow", s->invoiceNumber(), DateHelpers::abbreviatedDateTime(s->timestamp()),
                                                     Currency::format(s->total()), QColor(), QString(), 0, s->isVoided(),
                                                     s->isVoided() ? QStringLiteral("Voided") : QString()));
    m_error->setMessage(m_viewModel->errorMessage());
    m_syncing = false;
    m_detailStack->setCurrentIndex(1);
}

void CustomersView::confirmDelete()
{
    Customer* c = m_viewModel->selected();
    MessagePresenter* presenter = m_environment ? m_environment->messagePresenter() : nullptr;
    if (!c || !presenter)
        return;
    if (presenter->confirm(QStringLiteral("Delete this customer?"), m_viewModel->deleteMessage(), QStringLiteral("Delete"), true))
        m_viewModel->deleteSelected();
}

void CustomersView::openPaymentSheet()
{
    Customer* c = m_viewModel->selected();
    if (!c || m_paymentSheet || !m_viewModel->canReceivePayment())
        return;
    m_paymentSheet = new ReceiveAccountPaymentSheet(*c, m_viewModel->balance(*c), m_environment, m_session, this);
    m_paymentSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_paymentSheet, &QDialog::finished, this, &CustomersView::rebuildDetail);
    m_paymentSheet->open();
}

void CustomersView::openAdjustPoints()
{
    Customer* c = m_viewModel->selected();
    if (!c || m_adjustSheet)
        return;
    m_adjustSheet = new AdjustPointsSheet(*c, m_environment, m_session, this);
    m_adjustSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_adjustSheet, &QDialog::finished, this, &CustomersView::rebuildDetail);
    m_adjustSheet->open();
}

void CustomersView::exportStatement()
{
    FileDialogs* dialogs = m_environment ? m_environment->fileDialogs() : nullptr;
    if (!dialogs || !m_viewModel->canExportStatement())
        return;
    const std::optional<QString> path =
        dialogs->chooseFileToSave(QStringLiteral("Statement PDF"), m_viewModel->statementFileName() + QStringLiteral(".pdf"), {QStringLiteral("PDF files (*.pdf)")});
    if (path)
        m_viewModel->exportStatement(*path);
}
