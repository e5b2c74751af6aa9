/*
 * Builds the booking form, sends each change the person makes to AppointmentEditorViewModel, and
 * redraws every widget from the view model in sync() whenever it emits changed. While sync()
 * writes into the widgets, m_syncing is set, so their change signals do not echo values back. The
 * pickers listen to activated and the line edits to textEdited, which fire only on the person's
 * own input. Return saves. Escape cancels a new booking. Delete asks first through the
 * environment's message presenter.
 */
#include "Views/Appointments/AppointmentEditorView.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/SheetFit.h"
#include "Components/SubmitOnReturn.h"
#include "Components/SymbolIcons.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Palette.h"
#include "ViewModels/AppointmentEditorViewModel.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

using EditorChoice = AppointmentEditorViewModel::Choice;

// No id gives an empty key, which pickedID reads back as no id, so an entry for "none" works both
// ways.
QString choiceKey(const std::optional<QUuid>& id) { return id ? id->toString(QUuid::WithoutBraces) : QString(); }

// Refills a picker only when its entries changed (so an open popup is not reset), then shows the
// chosen entry; an id the picker does not offer shows no selection.
void fillEditorPicker(QComboBox* picker, const std::vector<EditorChoice>& choices, const std::optional<QUuid>& current)
{
    // Entries match when the count, each id key and each title are all equal, in the same order.
    bool same = picker->count() == int(choices.size());
    for (int i = 0; same && i < picker->count(); ++i)
        same = picker->itemData(i).toString() == choiceKey(choices[std::size_t(i)].id) && picker->itemText(i) == choices[std::size_t(i)].title;
    if (!same) {
        picker->clear();
        for (const EditorChoice& c : choices)
            picker->addItem(c.title, choiceKey(c.id));
    }
    // findData gives -1 for a key the picker lacks, and index -1 clears the selection.
    picker->setCurrentIndex(picker->findData(choiceKey(current)));
}

std::optional<QUuid> pickedID(const QComboBox* picker)
{
    const QString key = picker->currentData().toString();
    if (key.isEmpty())
        return std::nullopt;
    // A key that is not a valid UUID gives the null QUuid, not nullopt.
    return QUuid::fromString(key);
}

void editorText(QLineEdit* field, const QString& text)
{
    // The text is set only when it differs, so setText does not move the cursor while the person
    // is typing.
    if (field->text() != text)
        field->setText(text);
}

QPushButton* editorButton(const QString& symbol, const QString& title, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(SymbolIcons::icon(symbol), title, parent);
    b->setObjectName(QString::fromLatin1(name));
    // The button is not auto-default, so Return is not taken by a focused button and reaches
    // keyPressEvent.
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    return b;
}

} // namespace

AppointmentEditorView::AppointmentEditorView(AppEnvironment* environment, Appointment* appointment, const QDateTime& defaultDay,
                                             std::function<void()> onDone, std::function<void(Appointment&)> onRingUp, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_viewModel(new AppointmentEditorViewModel(environment, appointment, defaultDay, this))
{
    setObjectName(QStringLiteral("appointmentEditor"));
    m_viewModel->setOnDone(std::move(onDone));
    m_viewModel->setOnRingUp(std::move(onRingUp));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("appointmentTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    // The title is drawn 1.25 times the label's normal point size; for example, 12 pt becomes 15
    // pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    m_title->setFont(titleFont);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("appointmentStatusLine"));
    m_status->setForegroundRole(QPalette::PlaceholderText);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_status);
    column->addLayout(titleRow);

    auto* when = new QGroupBox(QStringLiteral("When"), this);
    auto* whenForm = new QFormLayout(when);
    m_start = new QDateTimeEdit(when);
    m_start->setObjectName(QStringLiteral("appointmentStartField"));
    m_start->setCalendarPopup(true);
    // Shows the locale's short date and DateHelpers' short time, joined by a space.
    m_start->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" ") + DateHelpers::shortTimePattern());
    whenForm->addRow(QStringLiteral("Date and Time"), m_start);
    m_length = new QComboBox(when);
    m_length->setObjectName(QStringLiteral("appointmentLengthPicker"));
    for (qint64 minutes : AppointmentEditorViewModel::lengthChoices())
        m_length->addItem(AppointmentEditorViewModel::lengthLabel(minutes), minutes);
    whenForm->addRow(QStringLiteral("Length"), m_length);
    column->addWidget(when);

    auto* what = new QGroupBox(QStringLiteral("What and Who"), this);
    auto* whatForm = new QFormLayout(what);
    m_service = new QComboBox(what);
    m_service->setObjectName(QStringLiteral("appointmentServicePicker"));
    whatForm->addRow(QStringLiteral("Service"), m_service);
    m_staff = new QComboBox(what);
    m_staff->setObjectName(QStringLiteral("appointmentStaffPicker"));
    whatForm->addRow(QStringLiteral("Staff"), m_staff);
    m_clash = new QWidget(what);
    auto* clashLine = new QHBoxLayout(m_clash);
    clashLine->setContentsMargins(0, 0, 0, 0);
    auto* clashIcon = new QLabel(m_clash);
    clashIcon->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 14, Palette::warning()));
    m_clashText = new QLabel(m_clash);
    m_clashText->setObjectName(QStringLiteral("appointmentClashWarning"));
    m_clashText->setTextFormat(Qt::PlainText);
    m_clashText->setWordWrap(true);
    m_clashText->setStyleSheet(Palette::textStyle(Palette::warning()));
    clashLine->addWidget(clashIcon, 0, Qt::AlignTop);
    clashLine->addWidget(m_clashText, 1);
    // The warning comes and goes with the staff and the time chosen; its room stays.
    whatForm->addRow(SheetFit::keptRow(m_clash, 2));
    column->addWidget(what);

    auto* customer = new QGroupBox(QStringLiteral("Customer"), this);
    auto* customerColumn = new QVBoxLayout(customer);
    auto* customerForm = new QFormLayout;
    m_customer = new QComboBox(customer);
    m_customer->setObjectName(QStringLiteral("appointmentCustomerPicker"));
    customerForm->addRow(QStringLiteral("Customer"), m_customer);
    customerColumn->addLayout(customerForm);
    m_walkIn = new QWidget(customer);
    auto* walkInForm = new QFormLayout(m_walkIn);
    walkInForm->setContentsMargins(0, 0, 0, 0);
    m_walkInName = new QLineEdit(m_walkIn);
    m_walkInName->setObjectName(QStringLiteral("walkInNameField"));
    m_walkInPhone = new QLineEdit(m_walkIn);
    m_walkInPhone->setObjectName(QStringLiteral("walkInPhoneField"));
    walkInForm->addRow(QStringLiteral("Name"), m_walkInName);
    walkInForm->addRow(QStringLiteral("Phone"), m_walkInPhone);
    // A customer chosen needs no walk-in's name and phone; their room stays, so Notes and the
    // buttons stay where they were.
    SheetFit::keepRoom(m_walkIn);
    customerColumn->addWidget(m_walkIn);
    m_notes = new QPlainTextEdit(customer);
    m_notes->setObjectName(QStringLiteral("appointmentNotesField"));
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    m_notes->setTabChangesFocus(true);
    // The notes field is between one and three text lines tall, plus 14 pixels for its frame and
    // margins.
    const int line = m_notes->fontMetrics().lineSpacing();
    m_notes->setMinimumHeight(line + 14);
    m_notes->setMaximumHeight(3 * line + 14);
    customerColumn->addWidget(m_notes);
    column->addWidget(customer);

    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("appointmentErrorLabel"));
    // Two lines are held for the error, so a message appearing does not push the buttons down.
    m_error->holdLines(2);
    column->addWidget(m_error);

    auto* actions = new QHBoxLayout;
    m_cancelNew = editorButton(QString(), QStringLiteral("Cancel"), "cancelNewAppointmentButton", this);
    m_save = editorButton(QStringLiteral("checkmark"), QString(), "saveAppointmentButton", this);
    m_ringUp = editorButton(QStringLiteral("cart.fill.badge.plus"), QStringLiteral("Ring Up"), "ringUpAppointmentButton", this);
    actions->addWidget(m_cancelNew);
    actions->addWidget(m_save, 1);
    actions->addWidget(m_ringUp, 1);
    column->addLayout(actions);
    m_statusRow = new QWidget(this);
    auto* statusActions = new QHBoxLayout(m_statusRow);
    statusActions->setContentsMargins(0, 0, 0, 0);
    m_noShow = editorButton(QStringLiteral("person.fill.questionmark"), QStringLiteral("No-Show"), "noShowButton", m_statusRow);
    m_cancelBooking = editorButton(QStringLiteral("xmark.circle"), QStringLiteral("Cancel Appointment"), "cancelAppointmentButton", m_statusRow);
    m_cancelBooking->setStyleSheet(Palette::textStyle(Palette::error()));
    m_bookAgain = editorButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Book Again"), "bookAgainButton", m_statusRow);
    m_delete = editorButton(QStringLiteral("trash"), QStringLiteral("Delete"), "deleteAppointmentButton", m_statusRow);
    m_delete->setStyleSheet(Palette::textStyle(Palette::error()));
    statusActions->addWidget(m_noShow);
    statusActions->addWidget(m_cancelBooking);
    statusActions->addWidget(m_bookAgain);
    statusActions->addStretch(1);
    statusActions->addWidget(m_delete);
    column->addWidget(m_statusRow);
    column->addStretch(1);

    // The lambdas capture the view model pointer directly; it is a child of this widget and lives
    // as long as the connections.
    AppointmentEditorViewModel* vm = m_viewModel;
    // Setting the date in sync() emits dateTimeChanged, and the guard keeps that value from being
    // written back into the view model.
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, [this, vm](const QDateTime& t) {
        if (!m_syncing)
            vm->setStart(t);
    });
    // activated fires only on the person's choice, not on sync's setCurrentIndex, so pickers need
    // no m_syncing guard.
    connect(m_length, &QComboBox::activated, this, [this, vm] { vm->setDuration(m_length->currentData().toLongLong()); });
    connect(m_service, &QComboBox::activated, this, [this, vm] { vm->setServiceID(pickedID(m_service)); });
    connect(m_staff, &QComboBox::activated, this, [this, vm] { vm->setStaffID(pickedID(m_staff)); });
    connect(m_customer, &QComboBox::activated, this, [this, vm] { vm->setCustomerID(pickedID(m_customer)); });
    // textEdited ignores setText, so editorText in sync() does not call back into the view model.
    connect(m_walkInName, &QLineEdit::textEdited, vm, &AppointmentEditorViewModel::setWalkInName);
    connect(m_walkInPhone, &QLineEdit::textEdited, vm, &AppointmentEditorViewModel::setWalkInPhone);
    // textChanged also fires on setPlainText, hence the guard.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this, vm] {
        if (!m_syncing)
            vm->setNotes(m_notes->toPlainText());
    });
    // Return in the notes saves instead of starting a new line.
    new SubmitOnReturn(m_notes, [vm] { vm->save(); });
    connect(m_cancelNew, &QPushButton::clicked, vm, &AppointmentEditorViewModel::cancelNew);
    connect(m_save, &QPushButton::clicked, vm, &AppointmentEditorViewModel::save);
    connect(m_ringUp, &QPushButton::clicked, vm, &AppointmentEditorViewModel::ringUp);
    connect(m_noShow, &QPushButton::clicked, vm, &AppointmentEditorViewModel::markNoShow);
    connect(m_cancelBooking, &QPushButton::clicked, vm, &AppointmentEditorViewModel::cancelAppointment);
    connect(m_bookAgain, &QPushButton::clicked, vm, &AppointmentEditorViewModel::bookAgain);
    // Delete goes through confirmDelete, not straight to the view model.
    connect(m_delete, &QPushButton::clicked, this, &AppointmentEditorView::confirmDelete);
    connect(vm, &AppointmentEditorViewModel::changed, this, &AppointmentEditorView::sync);
    // Fills every widget once before the first change arrives.
    sync();
}

void AppointmentEditorView::sync()
{
    const AppointmentEditorViewModel& vm = *m_viewModel;
    m_syncing = true;
    m_title->setText(vm.title());
    m_status->setText(vm.statusLine());
    m_status->setVisible(!vm.statusLine().isEmpty());
    // The date is written only when it changed, so an open calendar popup or an edit in progress
    // is left alone.
    if (m_start->dateTime() != vm.start())
        m_start->setDateTime(vm.start());
    // A duration that is not among the choices shows no selection.
    m_length->setCurrentIndex(m_length->findData(vm.duration()));
    fillEditorPicker(m_service, vm.serviceChoices(), vm.serviceID());
    fillEditorPicker(m_staff, vm.staffChoices(), vm.staffID());
    fillEditorPicker(m_customer, vm.customerChoices(), vm.customerID());
    const QString clash = vm.clashText();
    m_clashText->setText(clash);
    m_clash->setVisible(!clash.isEmpty());
    // The walk-in fields are hidden when a customer is chosen; their room is kept by keepRoom.
    m_walkIn->setVisible(vm.asksForWalkIn());
    editorText(m_walkInName, vm.walkInName());
    editorText(m_walkInPhone, vm.walkInPhone());
    if (m_notes->toPlainText() != vm.notes())
        m_notes->setPlainText(vm.notes());
    m_error->setMessage(vm.errorMessage());
    m_cancelNew->setVisible(vm.showsCancel());
    m_save->setText(vm.saveTitle());
    m_ringUp->setVisible(vm.showsRingUp());
    // Ring Up can be visible but disabled; the tooltip tells the person to save first.
    m_ringUp->setEnabled(vm.canRingUp());
    m_ringUp->setToolTip(vm.canRingUp() ? QStringLiteral("Put this service in the POS cart with its staff member and customer")
                                        : QStringLiteral("Save your changes first, so the sale credits what is shown"));
    // A new booking has no status actions at all.
    m_statusRow->setVisible(!vm.isNew());
    m_noShow->setVisible(vm.showsNoShowAndCancel());
    m_cancelBooking->setVisible(vm.showsNoShowAndCancel());
    m_bookAgain->setVisible(vm.showsBookAgain());
    m_delete->setVisible(vm.showsDelete());
    m_syncing = false;
}

void AppointmentEditorView::keyPressEvent(QKeyEvent* event)
{
    // Fields pass Return and Escape on to here. Taken here, a sheet's own default button and
    // Escape handling never see them, so a booking is made once.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        m_viewModel->save();
        return;
    case Qt::Key_Escape:
        // Escape is handled here only while Cancel is shown. Otherwise it goes to QWidget and on
        // to the parent.
        if (m_viewModel->showsCancel()) {
            event->accept();
            m_viewModel->cancelNew();
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void AppointmentEditorView::confirmDelete()
{
    MessagePresenter* presenter = m_environment ? m_environment->messagePresenter() : nullptr;
    // Without an environment or a presenter nothing is deleted. Declining the confirmation also
    // leaves the booking in place.
    if (!presenter
        || !presenter->confirm(QStringLiteral("Delete this appointment?"),
                               QStringLiteral("It's removed from the book. To keep a record, use Cancel Appointment instead."),
                               QStringLiteral("Delete"), true))
        return;
    m_viewModel->deleteAppointment();
}
