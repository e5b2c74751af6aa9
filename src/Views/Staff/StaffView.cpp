#include "Views/Staff/StaffView.h"

#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/ListPane.h"
#include "Components/MessageLabel.h"
#include "Components/SubmitOnReturn.h"
#include "Components/SymbolIcons.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Staff.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Utilities/Currency.h"
#include "Utilities/Palette.h"
#include "ViewModels/StaffViewModel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr std::size_t kUpcomingShown = 5;

void staffFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

QLabel* figureLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

StaffView::StaffView(AppEnvironment* environment, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_viewModel(new StaffViewModel(environment, this))
{
    setObjectName(QStringLiteral("staffView"));
    setWindowTitle(QStringLiteral("Staff"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    auto* noStaff = new EmptyStateView(QStringLiteral("person.crop.rectangle.stack"), QStringLiteral("No staff yet"),
                                       QStringLiteral("Add the people who do your services. The till then asks who did each service, and "
                                                      "the Staff Commission report works out what they've earned."));
    noStaff->setObjectName(QStringLiteral("noStaffState"));
    m_listPane = new ListPane(noStaff, QStringLiteral("staffList"), split);
    m_listPane->setMinimumWidth(340);
    QBoxLayout* bar = m_listPane->addHeaderRow();
    m_search = new QLineEdit(m_listPane);
    m_search->setObjectName(QStringLiteral("staffSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search staff"));
    m_search->setClearButtonEnabled(true);
    auto* newButton = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("New Staff Member"), m_listPane);
    newButton->setObjectName(QStringLiteral("newStaffMemberButton"));
    bar->addWidget(m_search, 1);
    bar->addWidget(newButton);

    m_detailStack = new QStackedWidget(split);
    m_detailStack->setMinimumWidth(420);
    m_noSelection = new EmptyStateView(QStringLiteral("person.crop.rectangle.stack"), QStringLiteral("Select a staff member"),
                                       QStringLiteral("Choose someone to edit their details and see what they've earned."), m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noStaffSelectedState"));
    m_detailStack->addWidget(m_noSelection);

    auto* scroll = new QScrollArea(m_detailStack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* detail = new QWidget(scroll);
    detail->setObjectName(QStringLiteral("staffDetail"));
    scroll->setWidget(detail);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);

    auto* details = new QGroupBox(QStringLiteral("Details"), detail);
    auto* form = new QFormLayout(details);
    m_name = new QLineEdit(details);
    m_name->setObjectName(QStringLiteral("staffNameField"));
    form->addRow(QStringLiteral("Name"), m_name);
    m_phone = new QLineEdit(details);
    m_phone->setObjectName(QStringLiteral("staffPhoneField"));
    form->addRow(QStringLiteral("Phone"), m_phone);
    auto* rateRow = new QHBoxLayout;
    m_commission = new QLineEdit(details);
    m_commission->setObjectName(QStringLiteral("staffCommissionField"));
    m_commission->setFixedWidth(80);
    m_commission->setAlignment(Qt::AlignRight);
    m_commission->setAccessibleName(QStringLiteral("Commission"));
    auto* rateNote = new QLabel(QStringLiteral("% of their services, before tax"), details);
    rateNote->setForegroundRole(QPalette::PlaceholderText);
    rateRow->addStretch(1);
    rateRow->addWidget(m_commission);
    rateRow->addWidget(rateNote);
    form->addRow(QStringLiteral("Commission"), rateRow);
    m_active = new QCheckBox(QStringLiteral("Active"), details);
    m_active->setObjectName(QStringLiteral("staffActiveToggle"));
    form->addRow(m_active);
    m_notes = new QPlainTextEdit(details);
    m_notes->setObjectName(QStringLiteral("staffNotesField"));
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    m_notes->setTabChangesFocus(true);
    const int line = m_notes->fontMetrics().lineSpacing();
    m_notes->setMinimumHeight(2 * line + 14);
    m_notes->setMaximumHeight(4 * line + 14);
    form->addRow(QStringLiteral("Notes"), m_notes);
    column->addWidget(details);

    auto* month = new QGroupBox(QStringLiteral("This Month"), detail);
    auto* monthForm = new QFormLayout(month);
    m_services = figureLabel("staffMonthServices", month);
    m_revenue = figureLabel("staffMonthRevenue", month);
    m_earned = figureLabel("staffMonthCommission", month);
    monthForm->addRow(QStringLiteral("Services"), m_services);
    monthForm->addRow(QStringLiteral("Revenue (ex tax)"), m_revenue);
    monthForm->addRow(QStringLiteral("Commission"), m_earned);
    monthForm->addRow(new CaptionLabel(QStringLiteral("A service's own commission rate (in Products) takes priority over this one. Reports → Staff "
                                                      "Commission covers any dates."),
                                       month));
    column->addWidget(month);

    m_upcomingBox = new QGroupBox(QStringLiteral("Upcoming Appointments"), detail);
    m_upcomingBox->setObjectName(QStringLiteral("staffUpcomingAppointments"));
    m_upcomingRows = new QVBoxLayout(m_upcomingBox);
    column->addWidget(m_upcomingBox);

    m_error = new MessageLabel(detail);
    m_error->setObjectName(QStringLiteral("staffErrorLabel"));
    column->addWidget(m_error);
    auto* save = new QPushButton(QStringLiteral("Save"), detail);
    save->setObjectName(QStringLiteral("saveStaffButton"));
    save->setMinimumHeight(32);
    column->addWidget(save);
    auto* remove = new QPushButton(SymbolIcons::icon(QStringLiteral("trash"), Palette::error()), QStringLiteral("Delete Staff Member"), detail);
    remove->setObjectName(QStringLiteral("deleteStaffButton"));
    remove->setStyleSheet(Palette::textStyle(Palette::error()));
    column->addWidget(remove, 0, Qt::AlignLeft);
    column->addStretch(1);
    m_detailStack->addWidget(scroll);

    split->addWidget(m_listPane);
    split->addWidget(m_detailStack);
    split->setStretchFactor(1, 1);

    StaffViewModel* vm = m_viewModel;
    connect(m_search, &QLineEdit::textChanged, vm, &StaffViewModel::setSearchText);
    connect(newButton, &QPushButton::clicked, vm, &StaffViewModel::newMember);
    connect(m_name, &QLineEdit::textEdited, vm, &StaffViewModel::setName);
    connect(m_phone, &QLineEdit::textEdited, vm, &StaffViewModel::setPhone);
    for (QLineEdit* field : {m_name, m_phone})
        connect(field, &QLineEdit::returnPressed, vm, &StaffViewModel::save);
    connect(m_commission, &QLineEdit::editingFinished, this, [this, vm] {
        if (!m_syncing)
            vm->setCommissionText(m_commission->text());
    });
    connect(m_active, &QCheckBox::clicked, vm, &StaffViewModel::setActive);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this, vm] {
        if (!m_syncing)
            vm->setNotes(m_notes->toPlainText());
    });
    new SubmitOnReturn(m_notes, [vm] { vm->save(); });
    connect(save, &QPushButton::clicked, vm, &StaffViewModel::saveAndClose);
    connect(remove, &QPushButton::clicked, this, &StaffView::confirmDelete);
    connect(vm, &StaffViewModel::listChanged, this, &StaffView::rebuildList);
    connect(vm, &StaffViewModel::selectionChanged, this, [this] {
        m_listPane->select(m_viewModel->selectedID());
        rebuildDetail();
    });
    connect(vm, &StaffViewModel::errorChanged, this, [this] {
        m_error->setMessage(m_viewModel->errorMessage());
        // A failed save put the record back: show what it holds again.
        rebuildDetail();
    });
    connect(m_listPane, &ListPane::chosen, vm, [vm](const QUuid& id) { vm->select(id); });
    if (m_environment) {
        const QStringList watched{StaffMember::entityDescriptor().name, Appointment::entityDescriptor().name};
        const QStringList sales{Sale::entityDescriptor().name, SaleItem::entityDescriptor().name};
        connect(&m_environment->modelContext(), &ModelContext::didChange, vm, [vm, watched, sales](const QStringList& types) {
            // A name typed saves at every key: this month's sales are read again only when they changed.
            const bool salesChanged = std::any_of(types.begin(), types.end(), [&](const QString& t) { return sales.contains(t); });
            if (salesChanged || std::any_of(types.begin(), types.end(), [&](const QString& t) { return watched.contains(t); }))
                vm->refresh(salesChanged);
        });
    }
    rebuildList();
    rebuildDetail();
}

void StaffView::rebuildList()
{
    m_listPane->clear();
    for (StaffMember* m : m_viewModel->filtered()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("staffRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 6, 6, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* name = new QLabel(m->name(), row);
        name->setObjectName(QStringLiteral("staffRowName"));
        name->setTextFormat(Qt::PlainText);
        auto* detail = new CaptionLabel(StaffViewModel::rowDetail(*m), row);
        detail->setObjectName(QStringLiteral("staffRowDetail"));
        detail->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        if (!m->isActive()) {
            auto* inactive = new CaptionLabel(QStringLiteral("Inactive"), row);
            inactive->setObjectName(QStringLiteral("staffRowInactive"));
            line->addWidget(inactive);
        }
        m_listPane->addRow(row, m->id(), m->name());
    }
    m_listPane->finishRows();
    m_listPane->select(m_viewModel->selectedID());
}

void StaffView::rebuildDetail()
{
    StaffMember* m = m_viewModel->selected();
    if (!m) {
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    m_syncing = true;
    staffFieldText(m_name, m->name());
    staffFieldText(m_phone, m->phone());
    staffFieldText(m_commission, StaffViewModel::commissionText(*m));
    m_active->setChecked(m->isActive());
    if (m_notes->toPlainText() != m->notes())
        m_notes->setPlainText(m->notes());
    const auto month = m_viewModel->thisMonth(*m);
    m_services->setText(Quantity::format(month ? month->services : 0));
    m_revenue->setText(Currency::format(month ? month->revenue : 0));
    m_earned->setText(Currency::format(month ? month->commission : 0));
    while (QLayoutItem* old = m_upcomingRows->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    const auto upcoming = m_viewModel->upcoming(*m);
    for (std::size_t i = 0; i < upcoming.size() && i < kUpcomingShown; ++i) {
        const Appointment& a = *upcoming[i];
        auto* row = new QWidget(m_upcomingBox);
        row->setObjectName(QStringLiteral("staffUpcomingRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* when = new QLabel(StaffViewModel::upcomingWhen(a), row);
        auto* service = new QLabel(a.serviceName(), row);
        service->setTextFormat(Qt::PlainText);
        service->setForegroundRole(QPalette::PlaceholderText);
        auto* customer = new QLabel(a.customerName(), row);
        customer->setTextFormat(Qt::PlainText);
        line->addWidget(when);
        line->addWidget(service);
        line->addStretch(1);
        line->addWidget(customer);
        row->setAccessibleName(when->text() + QStringLiteral(" ") + service->text() + QStringLiteral(" ") + customer->text());
        m_upcomingRows->addWidget(row);
    }
    m_upcomingBox->setVisible(!upcoming.empty());
    m_error->setMessage(m_viewModel->errorMessage());
    m_syncing = false;
    m_detailStack->setCurrentIndex(1);
}

void StaffView::confirmDelete()
{
    StaffMember* m = m_viewModel->selected();
    MessagePresenter* presenter = m_environment ? m_environment->messagePresenter() : nullptr;
    if (!m || !presenter)
        return;
    if (presenter->confirm(QStringLiteral("Delete ") + m->name() + QStringLiteral("?"),
                           QStringLiteral("Past sales and appointments keep their name, and commission already earned stays in the reports. To stop "
                                          "someone being chosen but keep them on file, turn off Active instead."),
                           QStringLiteral("Delete"), true))
        m_viewModel->deleteSelected();
}
