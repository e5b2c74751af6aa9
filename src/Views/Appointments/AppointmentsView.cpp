/*
 * Builds the appointment book screen: a splitter with the day's bookings and the day and staff
 * controls on the left, and on the right a stack showing either a no-selection placeholder or an
 * editor for the selected booking. Controls only write to the AppointmentBookViewModel. Each
 * change of the view model comes back through its changed signal to sync, which refreshes the date
 * picker, title and staff filter, then the list selection and the editor. m_syncing marks that
 * refresh, so the dateChanged it causes is not fed back into the view model. New bookings are made
 * in a separate dialog, one at a time.
 */
#include "Views/Appointments/AppointmentsView.h"

#include "Components/EmptyStateView.h"
#include "Components/ListPane.h"
#include "Components/WidgetRowDelegate.h"
#include "Components/SymbolIcons.h"
#include "Models/Staff.h"
#include "Services/AppEnvironment.h"
#include "Utilities/Clock.h"
#include "ViewModels/AppointmentBookViewModel.h"
#include "ViewModels/RecordTableModel.h"
#include "Views/Appointments/AppointmentEditorView.h"
#include "Views/Appointments/AppointmentRow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Common setup for the header buttons: an icon from a symbol name (Today passes an empty one), an
// object name to find it by, autoDefault off so a focused button never becomes a dialog's default,
// and a 30 px minimum height.
QPushButton* bookButton(const QString& symbol, const QString& title, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(SymbolIcons::icon(symbol), title, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

} // namespace

AppointmentsView::AppointmentsView(AppEnvironment* environment, std::function<void(Appointment&)> onRingUp, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_onRingUp(std::move(onRingUp)), m_viewModel(new AppointmentBookViewModel(environment, this))
{
    setObjectName(QStringLiteral("appointmentsView"));
    setWindowTitle(QStringLiteral("Appointments"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    auto* noAppointments = new EmptyStateView(QStringLiteral("calendar"), QStringLiteral("No appointments"),
                                              QStringLiteral("Nothing booked for this day. Click New Appointment to book one."));
    noAppointments->setObjectName(QStringLiteral("noAppointmentsState"));
    // The rows change in place, so a save keeps the booking selected and the list where it was.
    m_listPane = new ListPane(m_viewModel->listModel(), noAppointments, QStringLiteral("appointmentList"), split);
    // The delegate's lambda captures the view-model pointer by value instead of this.
    AppointmentBookViewModel* book = m_viewModel;
    // Every visible row is a new AppointmentRow built from the booking at that row and whether it
    // clashes; a row the view model no longer has gives nullptr.
    new WidgetRowDelegate(m_listPane->view(), [book](const QModelIndex& row) -> QWidget* {
        const Appointment* a = book->appointmentAt(row.row());
        return a ? new AppointmentRow(*a, book->clashes(*a)) : nullptr;
    });
    m_listPane->setMinimumWidth(420);
    QBoxLayout* header = m_listPane->addHeaderRow(0);
    auto* previous = bookButton(QStringLiteral("chevron.left"), QString(), "previousDayButton", m_listPane);
    previous->setToolTip(QStringLiteral("Previous day"));
    previous->setAccessibleName(QStringLiteral("Previous day"));
    m_dayPicker = new QDateEdit(m_listPane);
    m_dayPicker->setObjectName(QStringLiteral("bookDayPicker"));
    m_dayPicker->setCalendarPopup(true);
    m_dayPicker->setAccessibleName(QStringLiteral("Day"));
    auto* next = bookButton(QStringLiteral("chevron.right"), QString(), "nextDayButton", m_listPane);
    next->setToolTip(QStringLiteral("Next day"));
    next->setAccessibleName(QStringLiteral("Next day"));
    auto* today = bookButton(QString(), QStringLiteral("Today"), "todayButton", m_listPane);
    auto* newButton = bookButton(QStringLiteral("plus"), QStringLiteral("New Appointment"), "newAppointmentButton", m_listPane);
    header->addWidget(previous);
    header->addWidget(m_dayPicker);
    header->addWidget(next);
    header->addWidget(today);
    header->addStretch(1);
    header->addWidget(newButton);
    QBoxLayout* dayRow = m_listPane->addHeaderRow();
    m_dayTitle = new QLabel(m_listPane);
    m_dayTitle->setObjectName(QStringLiteral("bookDayTitle"));
    QFont dayFont = m_dayTitle->font();
    dayFont.setBold(true);
    // The day title is 1.2 times the base size, e.g. 13 pt becomes 15.6 pt.
    dayFont.setPointSizeF(dayFont.pointSizeF() * 1.2);
    m_dayTitle->setFont(dayFont);
    m_staffFilter = new QComboBox(m_listPane);
    m_staffFilter->setObjectName(QStringLiteral("bookStaffFilter"));
    m_staffFilter->setAccessibleName(QStringLiteral("Staff"));
    m_staffFilter->setFixedWidth(200);
    dayRow->addWidget(m_dayTitle, 1);
    dayRow->addWidget(m_staffFilter);

    m_detailStack = new QStackedWidget(split);
    m_detailStack->setMinimumWidth(440);
    m_noSelection = new EmptyStateView(QStringLiteral("calendar"), QStringLiteral("Select an appointment"),
                                       QStringLiteral("Choose a booking to change it, ring it up, or mark it cancelled or a no-show."), m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noAppointmentSelectedState"));
    m_detailStack->addWidget(m_noSelection);
    split->addWidget(m_listPane);
    split->addWidget(m_detailStack);
    // Extra width on resize goes to the detail pane (index 1); the list keeps its width, at least
    // 420.
    split->setStretchFactor(1, 1);

    AppointmentBookViewModel* vm = m_viewModel;
    // The day buttons only move the view model's day by one either way; the picker and title
    // follow through changed and sync.
    connect(previous, &QPushButton::clicked, vm, [vm] { vm->moveDay(-1); });
    connect(next, &QPushButton::clicked, vm, [vm] { vm->moveDay(1); });
    connect(today, &QPushButton::clicked, vm, &AppointmentBookViewModel::today);
    connect(newButton, &QPushButton::clicked, this, &AppointmentsView::openNewAppointment);
    // dateChanged also fires when sync sets the picker, so those calls return early instead of
    // calling setDay again with the same day.
    connect(m_dayPicker, &QDateEdit::dateChanged, this, [this, vm](const QDate& date) {
        if (m_syncing)
            return;
        // Only the calendar day changes; the time of day stays.
        const QDateTime day = vm->day().toLocalTime();
        vm->setDay(QDateTime(date, day.time(), Qt::LocalTime));
    });
    // activated fires only on a user's choice, not on the setCurrentIndex in sync, so no m_syncing
    // check is needed; empty data (All Staff) clears the filter, and any other entry's text is
    // parsed back into a QUuid.
    connect(m_staffFilter, &QComboBox::activated, this, [this, vm] {
        const QString key = m_staffFilter->currentData().toString();
        vm->setStaffFilter(key.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::fromString(key)));
    });
    // Choosing a row only selects it in the view model; the editor appears when changed brings
    // control back to sync.
    connect(m_listPane, &ListPane::chosen, vm, [vm](const QUuid& id) { vm->select(id); });
    connect(vm, &AppointmentBookViewModel::changed, this, &AppointmentsView::sync);
    // Fills the controls once, before any change signal has arrived.
    sync();
}

void AppointmentsView::sync()
{
    m_syncing = true;
    const QDate day = m_viewModel->day().toLocalTime().date();
    // Setting only a different date avoids a needless dateChanged.
    if (m_dayPicker->date() != day)
        m_dayPicker->setDate(day);
    m_dayTitle->setText(m_viewModel->dayTitle());
    // The filter is rebuilt on every sync: All Staff first with empty data, then each staff member
    // keyed by its id without braces, the same form looked up below.
    m_staffFilter->clear();
    m_staffFilter->addItem(QStringLiteral("All Staff"), QString());
    for (StaffMember* m : m_viewModel->staff())
        m_staffFilter->addItem(m->name(), m->id().toString(QUuid::WithoutBraces));
    const auto filter = m_viewModel->staffFilter();
    // If the filtered member is no longer in staff(), findData gives -1 and the box shows no
    // entry.
    m_staffFilter->setCurrentIndex(filter ? m_staffFilter->findData(filter->toString(QUuid::WithoutBraces)) : 0);
    m_syncing = false;
    showSelection();
    showEditor();
}

void AppointmentsView::showSelection()
{
    // The list pane follows the view model's selection.
    m_listPane->select(m_viewModel->selectedID());
}

void AppointmentsView::showEditor()
{
    Appointment* selected = m_viewModel->selected();
    const std::optional<QUuid> id = selected ? std::optional<QUuid>(selected->id()) : std::nullopt;
    // The editor is kept while its booking stays selected, so a change signal from its own save
    // does not rebuild it.
    if (m_editor && m_editorID == id)
        return;
    if (m_editor) {
        // Taken out of the stack first so the stack stops showing it at once.
        m_detailStack->removeWidget(m_editor);
        // Possibly closing from its own button: gone once that has returned.
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    m_editorID = id;
    if (!selected) {
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    AppointmentBookViewModel* vm = m_viewModel;
    // The new editor gets the booking and the current time; its close callback clears the
    // selection, which comes back through changed and removes this editor, hence the deleteLater
    // above.
    m_editor = new AppointmentEditorView(m_environment, selected, Clock::now(), [vm] { vm->select(std::nullopt); }, m_onRingUp, m_detailStack);
    m_detailStack->addWidget(m_editor);
    m_detailStack->setCurrentWidget(m_editor);
}

void AppointmentsView::openNewAppointment()
{
    // While a sheet is open, further New Appointment clicks do nothing.
    if (m_sheet)
        return;
    m_sheet = new QDialog(this);
    m_sheet->setObjectName(QStringLiteral("newAppointmentSheet"));
    m_sheet->setWindowTitle(QStringLiteral("New Appointment"));
    m_sheet->resize(520, 560);
    auto* layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    QDialog* sheet = m_sheet;
    // The sheet's editor starts with no booking on the book's current day; its close callback
    // accepts the dialog, which ends in finished.
    auto* editor = new AppointmentEditorView(m_environment, nullptr, m_viewModel->day(), [sheet] { sheet->accept(); }, m_onRingUp, sheet);
    layout->addWidget(editor);
    // Accepted or rejected, the sheet is deleted later and the pointer cleared, so another can be
    // opened.
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_sheet->deleteLater();
        m_sheet = nullptr;
    });
    // open() shows the dialog window-modal and returns at once.
    m_sheet->open();
}
