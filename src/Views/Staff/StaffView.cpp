/*
 * Builds the staff screen on top of ListDetailView. The base supplies the list, search, empty
 * states, save button and error label from the texts in staffTexts, and this class fills the
 * detail column with the member's fields, a monthly figures box and an upcoming appointments box.
 * Edits flow from each field into StaffViewModel as the user types, clicks or leaves a field.
 * showDetail pulls the selected member back out of the model into the same widgets. Return in the
 * name, phone or notes fields saves, and the delete button is handed to the base's
 * deleteOnConfirm.
 */
#include "Views/Staff/StaffView.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/SubmitOnReturn.h"
#include "Components/SymbolIcons.h"
#include "Models/Quantity.h"
#include "Models/Staff.h"
#include "Utilities/Currency.h"
#include "Utilities/Palette.h"
#include "ViewModels/StaffViewModel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Cap on rows in the upcoming box. With eight upcoming bookings only the first five get rows; with
// three, all three do.
constexpr std::size_t kUpcomingShown = 5;

// Collects the titles, placeholders, symbols and object names that the ListDetailView base uses
// for this screen's list, search field, new button, empty states and detail panel.
ListDetailTexts staffTexts()
{
    ListDetailTexts t;
    t.screenName = QStringLiteral("staffView");
    t.title = QStringLiteral("Staff");
    t.listName = QStringLiteral("staffList");
    t.noRecordsSymbol = QStringLiteral("person.crop.rectangle.stack");
    t.noRecordsName = QStringLiteral("noStaffState");
    t.noRecordsTitle = QStringLiteral("No staff yet");
    t.noRecordsMessage = QStringLiteral("Add the people who do your services. The till then asks who did each service, and the Staff "
                                        "Commission report works out what they've earned.");
    t.searchName = QStringLiteral("staffSearchField");
    t.searchPlaceholder = QStringLiteral("Search staff");
    t.newName = QStringLiteral("newStaffMemberButton");
    t.newTitle = QStringLiteral("New Staff Member");
    t.noSelectionSymbol = QStringLiteral("person.crop.rectangle.stack");
    t.noSelectionName = QStringLiteral("noStaffSelectedState");
    t.noSelectionTitle = QStringLiteral("Select a staff member");
    t.noSelectionMessage = QStringLiteral("Choose someone to edit their details and see what they've earned.");
    t.detailName = QStringLiteral("staffDetail");
    t.errorName = QStringLiteral("staffErrorLabel");
    t.detailMinimumWidth = 420;
    return t;
}

// Makes an empty, right-aligned value label for the monthly figures, named so it can be found by
// object name; showDetail fills in its text.
QLabel* figureLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// Widgets are built first, then the signal connections, and start() is called last, once every
// field and connection exists.
StaffView::StaffView(AppEnvironment* environment, QWidget* parent)
    : ListDetailView(new StaffViewModel(environment), staffTexts(), parent)
{
    QWidget* detail = this->detail();
    QVBoxLayout* column = detailColumn();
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
    // addRow labels the rateRow layout rather than the edit itself, so the title is also set on
    // the edit as its accessible name.
    m_commission->setAccessibleName(StaffViewModel::commissionTitle);
    auto* rateNote = new QLabel(QStringLiteral("% of their services, before tax"), details);
    rateNote->setForegroundRole(QPalette::PlaceholderText);
    rateRow->addStretch(1);
    rateRow->addWidget(m_commission);
    rateRow->addWidget(rateNote);
    form->addRow(StaffViewModel::commissionTitle, rateRow);
    // The message label goes under the row just added, the commission row; refusableField below
    // ties it to the commission field.
    MessageLabel* commissionMessage = MessageLabel::underLastRow(form, QStringLiteral("staffCommissionMessage"));
    m_active = new QCheckBox(QStringLiteral("Active"), details);
    m_active->setObjectName(QStringLiteral("staffActiveToggle"));
    form->addRow(m_active);
    m_notes = new QPlainTextEdit(details);
    m_notes->setObjectName(QStringLiteral("staffNotesField"));
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    m_notes->setTabChangesFocus(true);
    // Notes grow between two and four text lines plus 14 pixels of padding. With a 16-pixel line
    // spacing that is 46 to 78 pixels.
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

    QPushButton* save = saveButton(QStringLiteral("saveStaffButton"));
    save->setMinimumHeight(32);
    column->addWidget(save);
    auto* remove = new QPushButton(SymbolIcons::icon(QStringLiteral("trash"), Palette::error()), QStringLiteral("Delete Staff Member"), detail);
    remove->setObjectName(QStringLiteral("deleteStaffButton"));
    remove->setStyleSheet(Palette::textStyle(Palette::error()));
    column->addWidget(remove, 0, Qt::AlignLeft);
    column->addStretch(1);

    StaffViewModel* vm = &viewModel();
    // textEdited fires only on user input, not when the text is set from code, so these
    // connections need no guard.
    connect(m_name, &QLineEdit::textEdited, vm, &StaffViewModel::setName);
    connect(m_phone, &QLineEdit::textEdited, vm, &StaffViewModel::setPhone);
    saveOnReturn({m_name, m_phone});
    // The commission reaches the model as raw text only when editing finishes, on Return or when
    // focus leaves, not on each keystroke. It is sent only while isShowingDetail() is false.
    connect(m_commission, &QLineEdit::editingFinished, this, [this, vm] {
        if (!isShowingDetail())
            vm->setCommissionText(m_commission->text());
    });
    // clicked fires only on user interaction, not on the setChecked call in showDetail.
    connect(m_active, &QCheckBox::clicked, vm, &StaffViewModel::setActive);
    // QPlainTextEdit has no textEdited signal, and textChanged also fires when the text is set
    // from code, so this lambda forwards only when isShowingDetail() is false.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this, vm] {
        if (!isShowingDetail())
            vm->setNotes(m_notes->toPlainText());
    });
    // The notes edit is not in the saveOnReturn list with the two line edits, so Return here saves
    // through the view model directly.
    new SubmitOnReturn(m_notes, [vm] { vm->save(); });
    deleteOnConfirm(remove, environment);
    refusableField(StaffViewModel::commissionField, m_commission, commissionMessage);
    start();
}

// The cast holds because the constructor hands a StaffViewModel to the ListDetailView base.
StaffViewModel& StaffView::viewModel() const { return static_cast<StaffViewModel&>(listViewModel()); }

void StaffView::showDetail()
{
    // Expects selected() to return a member; its fields, this month's figures and its bookings are
    // copied into the detail widgets.
    StaffMember* m = viewModel().selected();
    keepText(m_name, m->name());
    keepText(m_phone, m->phone());
    keepText(m_commission, viewModel().commissionFieldText());
    m_active->setChecked(m->isActive());
    keepText(m_notes, m->notes());
    // When thisMonth has no figures for the member, services, revenue and commission each show as
    // zero.
    const auto month = viewModel().thisMonth(*m);
    m_services->setText(Quantity::format(month ? month->services : 0));
    m_revenue->setText(Currency::format(month ? month->revenue : 0));
    m_earned->setText(Currency::format(month ? month->commission : 0));
    // Clears the previous member's rows. takeAt(0) returns null once the layout is empty, and both
    // the row widget and its layout item are deleted.
    while (QLayoutItem* old = m_upcomingRows->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    const auto upcoming = viewModel().upcoming(*m);
    // Stops at whichever is shorter, the list or kUpcomingShown.
    for (std::size_t i = 0; i < upcoming.size() && i < kUpcomingShown; ++i) {
        const Appointment& a = *upcoming[i];
        auto* row = new QWidget(m_upcomingBox);
        row->setObjectName(QStringLiteral("staffUpcomingRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* when = new QLabel(StaffViewModel::upcomingWhen(a), row);
        auto* service = new QLabel(a.serviceName(), row);
        // Service and customer names are shown as plain text, so characters in them are never read
        // as markup.
        service->setTextFormat(Qt::PlainText);
        service->setForegroundRole(QPalette::PlaceholderText);
        auto* customer = new QLabel(a.customerName(), row);
        customer->setTextFormat(Qt::PlainText);
        line->addWidget(when);
        line->addWidget(service);
        line->addStretch(1);
        line->addWidget(customer);
        // Screen readers get one name for the row: the time, service and customer texts joined by
        // single spaces.
        row->setAccessibleName(when->text() + QStringLiteral(" ") + service->text() + QStringLiteral(" ") + customer->text());
        m_upcomingRows->addWidget(row);
    }
    // The box is hidden when the member has no upcoming appointments, rather than showing an empty
    // frame.
    m_upcomingBox->setVisible(!upcoming.empty());
}
