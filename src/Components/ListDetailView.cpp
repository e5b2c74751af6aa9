#include "Components/ListDetailView.h"

#include "Components/EmptyStateView.h"
#include "Components/ListPane.h"
#include "Components/MessageLabel.h"
#include "Components/RecordRowDelegate.h"
#include "Components/RefusedFieldFocus.h"
#include "Components/SymbolIcons.h"
#include "Components/UiLog.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "ViewModels/ListDetailViewModel.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

ListDetailView::ListDetailView(ListDetailViewModel* viewModel, const ListDetailTexts& texts, QWidget* parent)
    : QWidget(parent), m_base(viewModel)
{
    m_base->setParent(this);
    setObjectName(texts.screenName);
    setWindowTitle(texts.title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Above the split, so a failure is seen also while no record is selected (a failed New); its
    // room is kept, so the list and the detail stay where they were as it comes and goes. What a
    // field refused stands under that field instead.
    m_error = new MessageLabel(this);
    m_error->setObjectName(texts.errorName);
    m_error->setContentsMargins(12, 4, 12, 4);
    m_error->holdLines(2);
    outer->addWidget(m_error);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    auto* noRecords = new EmptyStateView(texts.noRecordsSymbol, texts.noRecordsTitle, texts.noRecordsMessage);
    noRecords->setObjectName(texts.noRecordsName);
    m_listPane = new ListPane(m_base->listModel(), noRecords, texts.listName, split);
    m_listPane->setMinimumWidth(340);
    m_listPane->view()->setItemDelegate(new RecordRowDelegate(m_listPane->view()));
    QBoxLayout* bar = m_listPane->addHeaderRow();
    QLineEdit* search = m_listPane->addSearchField(bar, texts.searchName, texts.searchPlaceholder);
    auto* newButton = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), texts.newTitle, m_listPane);
    newButton->setObjectName(texts.newName);
    bar->addWidget(newButton);

    m_detailStack = new QStackedWidget(split);
    m_detailStack->setMinimumWidth(texts.detailMinimumWidth);
    m_noSelection = new EmptyStateView(texts.noSelectionSymbol, texts.noSelectionTitle, texts.noSelectionMessage, m_detailStack);
    m_noSelection->setObjectName(texts.noSelectionName);
    m_detailStack->addWidget(m_noSelection);
    auto* scroll = new QScrollArea(m_detailStack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A scroll bar that came with a longer history would narrow every field.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_detail = new QWidget(scroll);
    m_detail->setObjectName(texts.detailName);
    scroll->setWidget(m_detail);
    m_column = new QVBoxLayout(m_detail);
    m_column->setContentsMargins(20, 16, 20, 16);
    m_column->setSpacing(14);
    m_detailStack->addWidget(scroll);

    split->addWidget(m_listPane);
    split->addWidget(m_detailStack);
    split->setStretchFactor(1, 1);

    ListDetailViewModel* vm = m_base;
    connect(search, &QLineEdit::textChanged, vm, &ListDetailViewModel::setSearchText);
    connect(newButton, &QPushButton::clicked, vm, &ListDetailViewModel::addNew);
    connect(m_listPane, &ListPane::chosen, vm, [vm](const QUuid& id) { vm->select(id); });
    connect(vm, &ListDetailViewModel::selectionChanged, this, [this] {
        m_listPane->select(m_base->selectedID());
        refreshDetail();
    });
    // Only the messages: a failed save or delete refreshes, which redraws the detail, and the
    // detail's own reads may report a failure while it is drawn.
    connect(vm, &ListDetailViewModel::errorChanged, this, &ListDetailView::showMessages);
    connect(vm, &ListDetailViewModel::leaveRefused, this, [this] {
        if (const auto refused = m_base->refusedField())
            RefusedFieldFocus::give(m_refusable.value(refused->name).field);
    });
}

ListDetailView::~ListDetailView()
{
    // Navigation, signing out, switching store and closing the window leave the screen first;
    // this is the last chance to save what was typed while the store is open. The screen is
    // going, so a failure can only be logged.
    const QSignalBlocker quiet(m_base);
    if (!m_base->leave())
        qCWarning(lcUi).noquote() << "What was typed into" << objectName() << "could not be saved:" << m_base->errorMessage();
}

QPushButton* ListDetailView::saveButton(const QString& objectName)
{
    auto* save = new QPushButton(QStringLiteral("Save"), m_detail);
    save->setObjectName(objectName);
    connect(save, &QPushButton::clicked, m_base, &ListDetailViewModel::saveAndClose);
    return save;
}

void ListDetailView::deleteOnConfirm(QPushButton* button, AppEnvironment* environment)
{
    connect(button, &QPushButton::clicked, this, [this, environment] {
        MessagePresenter* presenter = environment ? environment->messagePresenter() : nullptr;
        if (!presenter || !m_base->selectedRecord())
            return;
        if (presenter->confirm(m_base->deleteQuestion(), m_base->deleteMessage(), QStringLiteral("Delete"), true))
            m_base->deleteSelected();
    });
}

void ListDetailView::saveOnReturn(std::initializer_list<QLineEdit*> fields)
{
    for (QLineEdit* field : fields)
        connect(field, &QLineEdit::returnPressed, m_base, &ListDetailViewModel::save);
}

void ListDetailView::refusableField(const QString& name, QWidget* field, MessageLabel* message)
{
    m_refusable.insert(name, {field, message});
}

void ListDetailView::showMessages()
{
    m_error->setMessage(m_base->bandMessage());
    for (auto it = m_refusable.cbegin(); it != m_refusable.cend(); ++it)
        it->message->setMessage(m_base->fieldMessage(it.key()));
}

void ListDetailView::start()
{
    m_listPane->select(m_base->selectedID());
    refreshDetail();
}

void ListDetailView::refreshDetail()
{
    showMessages();
    if (!m_base->selectedRecord()) {
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    {
        const QScopedValueRollback showing(m_showing, true);
        showDetail();
    }
    m_detailStack->setCurrentIndex(1);
}

void ListDetailView::keepText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

void ListDetailView::keepText(QPlainTextEdit* field, const QString& text)
{
    if (field->toPlainText() != text)
        field->setPlainText(text);
}
